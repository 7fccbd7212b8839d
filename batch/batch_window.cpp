#include "batch/batch_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "batch/batch_layout.h"
#include "batch/batch_queue.h"
#include "batch/series.h"
#include "common/dpi.h"
#include "common/encoding.h"
#include "common/handle.h"
#include "common/messages.h"
#include "common/ui.h"
#include "console/capture_run.h"
#include "jobs/ffmpeg_advice.h"
#include "jobs/job_commands.h"
#include "jobs/media_probe.h"
#include "jobs/publish.h"
#include "jobs/run_status.h"
#include "jobs/segment_job.h"
#include "jobs/segment_report.h"
#include "jobs/selection.h"
#include "jobs/ts_path.h"
#include "jobs/ts_plan.h"
#include "link/cdn_link.h"

namespace torvane {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// The window at 96 DPI when it has no remembered size; the smallest it takes.
constexpr SIZE kDefaultSize{820, 460};
constexpr SIZE kMinimumSize{560, 260};
constexpr int kMargin = 8, kButtonHeight = 28, kButtonGap = 6;
constexpr const char* kSizeKey = "批量窗口";
constexpr const char* kPublishKey = "批量发布";
// What the link window remembers: the links of the published videos use its CDN host, and its user and
// repository compose the links of the rest.
constexpr const char* kUserKey = "用户名";
constexpr const char* kRepositoryKey = "仓库";
constexpr const char* kCdnKey = "CDN地址";
constexpr DWORD kGitTimeoutMs = 20000;
constexpr UINT_PTR kProgressTimer = 1;
constexpr DWORD kLookTimeoutMs = 20000;

struct ButtonRow {
    BatchPart part;
    const char* text;
    int width;  // at 96 DPI
};
// Two rows of them: the queue's, then the series' (the check box first).
constexpr ButtonRow kButtons[] = {
    {BatchPart::添加文件, "添加文件", 80},     {BatchPart::添加文件夹, "添加文件夹", 86},
    {BatchPart::移除, "移除", 56},             {BatchPart::清除已完成, "清除已完成", 86},
    {BatchPart::开始, "开始", 64},             {BatchPart::停止, "停止", 64},
    {BatchPart::打开输出目录, "打开输出目录", 100},
};
constexpr ButtonRow kSeriesButtons[] = {
    {BatchPart::发布, "完成后发布到GitHub", 150},
    {BatchPart::发布所选, "发布所选", 80},
    {BatchPart::复制全部链接, "复制全部链接", 100},
    {BatchPart::保存播放页, "保存播放页…", 100},
};

struct ColumnRow {
    const char* title;
    int width;  // at 96 DPI
};
constexpr ColumnRow kColumns[] = {{"视频", 180}, {"输入", 70}, {"时长", 60}, {"状态", 130},
                                  {"切片", 110}, {"输出", 180}, {"链接", 260}};

HWND g_batchWindow = nullptr;

Text PlaylistFileOf(const Text& name) { return Join({name, ".m3u8"}); }

// What one video's look found, kept for planning its run.
struct Look {
    MediaInfo media;
    bool readable = false;
    Text why;  // when not readable
};

class BatchWindow {
public:
    explicit BatchWindow(BatchHost& host) : host_(host) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd() const { return hwnd_; }
    void AddPaths(const TextList& paths);
    void LoadQueue();

private:
    HWND Part(BatchPart part) const { return GetDlgItem(hwnd_, static_cast<int>(part)); }
    void OnCreate();
    void LayOut();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id);
    void OnTimer();
    void OnLookEnded(CaptureRun* capture);
    void OnDropFiles(HDROP drop);
    bool OnClose();
    void OnDestroy();

    void AddFiles();
    void AddFolder();
    void RemoveSelected();
    void ClearDone();
    void Start();
    void Stop();
    void OpenOutput();

    void AddFile(const Text& mp4, const Text& addedFolder, int& skippedSame);
    void CheckGit(std::function<void()> then);
    void GitQuery(const Text& folder, const char* arguments, std::function<void(const CaptureResult&)> then);
    void OnGitEnded(CaptureRun* capture);
    void PublishRow(int id, std::function<void()> next);
    void PublishSelected();
    void PublishNextSelected();
    void CopyAllLinks();
    void SavePage();
    void ContinueStart();
    LinkDefaults Defaults();
    void LookNext();
    void RunNext();
    void OnVideoEnded(int id, const JobVerdict& verdict);
    void Fail(BatchRow& row, const Text& reason);
    void Save();
    void ShowRow(const BatchRow& row);
    void InsertRow(const BatchRow& row);
    int ItemOf(int id) const;
    std::vector<int> Selected() const;
    void ShowProgress();

    BatchHost& host_;
    HWND hwnd_ = nullptr;
    HWND list_ = nullptr;
    UINT dpi_ = kLayoutDpi;
    WindowFonts fonts_;
    BatchQueue queue_;
    std::map<int, Look> looks_;
    std::vector<int> toLook_;
    struct Looking {
        int id;  // the row looked at; 0: the filters
        std::unique_ptr<CaptureRun> run;
    };
    std::vector<Looking> looking_;
    std::optional<bool> toneMapFilters_;
    // Publishing: the check box, whether this batch still publishes (a failed push ends it), what the checks
    // found, and the look at git under way.
    bool publish_ = false;
    bool publishing_ = false;
    Text git_;
    GitHubRepository repository_;
    std::optional<bool> oversizeAllowed_;
    std::unique_ptr<CaptureRun> gitLook_;
    std::function<void(const CaptureResult&)> afterGit_;
    std::vector<int> toPublish_;
    bool running_ = false;  // the batch goes on from video to video
    bool startWhenLooked_ = false;  // 开始 was pressed while videos were being looked at
    bool overwrite_ = false;
    std::set<int> convertSkipped_;
    std::optional<int> current_;
    DWORD startedTick_ = 0;
    double doneSeconds_ = 0;
    long long doneHundredths_ = 0;
};

void BatchWindow::OnCreate() {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 10, 10, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(BatchPart::列表)), instance, nullptr);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        std::wstring title = Own(kColumns[i].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = title.data();
        column.cx = kColumns[i].width;
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (const ButtonRow& b : kButtons)
        CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10, hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.part)), instance, nullptr);
    for (const ButtonRow& b : kSeriesButtons)
        CreateWindowExA(0, "BUTTON", b.text,
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.part == BatchPart::发布 ? BS_AUTOCHECKBOX : BS_PUSHBUTTON),
                        0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.part)), instance, nullptr);
    publish_ = host_.Setting(kPublishKey) == "1";
    SendMessageA(Part(BatchPart::发布), BM_SETCHECK, publish_ ? BST_CHECKED : BST_UNCHECKED, 0);
    dpi_ = DpiOf(hwnd_);
    // The remembered size, "W,H" at 96 DPI.
    SIZE size = kDefaultSize;
    Text remembered = host_.Setting(kSizeKey);
    size_t comma = remembered.find(',');
    if (comma != Text::npos) {
        int w = std::atoi(remembered.substr(0, comma).c_str()), h = std::atoi(remembered.substr(comma + 1).c_str());
        if (w >= kMinimumSize.cx && h >= kMinimumSize.cy && w < 10000 && h < 10000) size = {w, h};
    }
    SizeAndCentre(hwnd_, size, kStyle, dpi_);
    LayOut();
    ShowProgress();
}

// The list takes the room; the buttons stand in a row below it.
void BatchWindow::LayOut() {
    fonts_.Reset(dpi_);
    RECT client;
    GetClientRect(hwnd_, &client);
    auto px = [&](int v) { return MulDiv(v, static_cast<int>(dpi_), kLayoutDpi); };
    int seriesTop = client.bottom - px(kMargin + kButtonHeight);
    int buttonTop = seriesTop - px(kButtonGap + kButtonHeight);
    MoveWindow(list_, px(kMargin), px(kMargin), client.right - 2 * px(kMargin), buttonTop - 2 * px(kMargin), TRUE);
    auto place = [&](const ButtonRow* rows, size_t count, int top) {
        int x = px(kMargin);
        for (size_t i = 0; i < count; ++i) {
            HWND button = Part(rows[i].part);
            MoveWindow(button, x, top, px(rows[i].width), px(kButtonHeight), TRUE);
            HFONT font = rows[i].part == BatchPart::发布 ? fonts_.Standard()
                                                         : fonts_.ButtonFont(button, rows[i].text, rows[i].width);
            SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            x += px(rows[i].width + kButtonGap);
        }
    };
    place(kButtons, std::size(kButtons), buttonTop);
    place(kSeriesButtons, std::size(kSeriesButtons), seriesTop);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Standard()), TRUE);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, px(kColumns[i].width));
    fonts_.ReleaseOld();
}

void BatchWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    TakeSuggestedRect(hwnd_, suggested);
    LayOut();
}

int BatchWindow::ItemOf(int id) const {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = id;
    return static_cast<int>(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

void BatchWindow::InsertRow(const BatchRow& row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    item.lParam = row.id;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ShowRow(row);
}

void BatchWindow::ShowRow(const BatchRow& row) {
    int index = ItemOf(row.id);
    if (index < 0) return;
    std::optional<int> percent = row.state == RowState::Running ? host_.RunPercent() : std::nullopt;
    Text cells[] = {Text(std::string_view(row.mp4).substr(FileNameStart(row.mp4))),
                    InputCell(row.input),
                    DurationCell(row.duration),
                    StateCell(row, percent, publish_),
                    SegmentsCell(row),
                    row.outputFolder,
                    row.link};
    // Only the cells that changed: each write repaints its row, and the running row is shown again twice a second.
    std::vector<wchar_t> shown(32768);
    for (int i = 0; i < static_cast<int>(std::size(cells)); ++i) {
        std::wstring text = Wide(cells[i]);
        LVITEMW item{};
        item.iSubItem = i;
        item.pszText = shown.data();
        item.cchTextMax = static_cast<int>(shown.size());
        SendMessageW(list_, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
        if (text == shown.data()) continue;
        item.pszText = text.data();
        SendMessageW(list_, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    }
}

std::vector<int> BatchWindow::Selected() const {
    std::vector<int> ids;
    int index = -1;
    while ((index = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, index, LVNI_SELECTED))) >= 0) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ids.push_back(static_cast<int>(item.lParam));
    }
    return ids;
}

// The title tells the batch's progress: which video of how many, the percent by duration, the time left.
void BatchWindow::ShowProgress() {
    std::wstring title = Own(kBatchWindowTitle);
    if (running_ && current_) {
        int total = 0, at = 0;
        for (const BatchRow& r : queue_.rows()) {
            if (r.state == RowState::Done || r.state == RowState::Running || r.state == RowState::Waiting) ++total;
            if (r.state == RowState::Done || r.state == RowState::Running) ++at;
        }
        std::optional<int> current = host_.RunPercent();
        std::optional<int> percent = queue_.Percent(current);
        Text progress = Join({u8"第 ", std::to_string(at), "/", std::to_string(total), u8" 个，共 ",
                              std::to_string(percent.value_or(0)), "%"});
        if (auto left = BatchQueue::SecondsLeft(doneSeconds_, doneHundredths_, queue_.HundredthsLeft(current)))
            progress += Join({u8"，剩余约 ", ClockText(*left * 100)});
        title += L" - " + Wide(progress);
        host_.ShowBatchProgress(progress, percent);
        if (const BatchRow* row = queue_.Find(*current_)) ShowRow(*row);
    } else {
        host_.ShowBatchProgress("", std::nullopt);
    }
    ShowWindowText(hwnd_, title);
    EnableWindow(Part(BatchPart::开始), !running_);
    EnableWindow(Part(BatchPart::停止), running_);
}

void BatchWindow::OnTimer() {
    if (running_) ShowProgress();
}

void BatchWindow::Save() {
    Text file = host_.QueueFile();
    Text text = WriteQueueFile(queue_);
    Text temporary = Join({file, ".tmp"});
    // Written whole beside it, then put in its place: a crash never leaves half a queue.
    HANDLE h = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size() &&
              FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok || !PutInPlace(temporary, file))
        DeleteFileW(WidePath(temporary).c_str());
}

Text ReadWholeFile(const Text& path, bool& found) {
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    found = h != INVALID_HANDLE_VALUE;
    Text text;
    if (!found) return text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(h);
    return text;
}

// The queue of the last session: done stays done; what was running waits again, its partial output removed; a
// file gone since fails. A damaged file is kept aside and the queue starts empty.
void BatchWindow::LoadQueue() {
    Text file = host_.QueueFile();
    bool found = false;
    Text text = ReadWholeFile(file, found);
    if (!found) return;
    auto queue = ReadQueueFile(text);
    if (!queue) {
        Text aside = Join({file, ".damaged"});
        MoveFileExW(WidePath(file).c_str(), WidePath(aside).c_str(), MOVEFILE_REPLACE_EXISTING);
        ShowInfoBox(Own("批量队列文件已损坏，已另存为 ") + Wide(aside) + Own("，队列从空开始"));
        return;
    }
    queue_ = std::move(*queue);
    for (const BatchRow& r : queue_.rows()) {
        BatchRow& row = *queue_.Find(r.id);
        if (row.state == RowState::Running) {
            JobOutputs outputs;
            outputs.kind = JobOutputs::Kind::Segments;
            outputs.folder = row.outputFolder;
            outputs.videoName = row.videoName;
            outputs.playlistPath = Join({row.outputFolder, "\\", PlaylistFileOf(host_.ReadBoxes().playlist)});
            outputs.started = row.started;
            RemovePartialOutputs(outputs);
        }
    }
    queue_.ResetRunning();
    for (const BatchRow& r : queue_.rows()) {
        BatchRow& row = *queue_.Find(r.id);
        if (row.state != RowState::Done && !IsFile(row.mp4)) Fail(row, u8"文件不存在");
        InsertRow(row);
        if (row.state == RowState::Waiting || row.state == RowState::Stopped) {
            row.state = RowState::Waiting;
            toLook_.push_back(row.id);
        }
    }
    Save();
    LookNext();
}

void BatchWindow::AddFile(const Text& mp4, const Text& addedFolder, int& skippedSame) {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    int id = 0;
    switch (queue_.Add(mp4, BatchOutputFolder(boxes.saveFolder, addedFolder, mp4), BatchVideoName(mp4), &id)) {
    case AddResult::Added:
        InsertRow(*queue_.Find(id));
        toLook_.push_back(id);
        break;
    case AddResult::AlreadyQueued: break;
    case AddResult::SameOutput: ++skippedSame; break;
    }
}

// Every MP4 in a folder and its subfolders; a junction or a symbolic link is not followed, so a link that loops
// back ends nowhere. Counts what else it met.
void Walk(const Text& folder, TextList& mp4s, int& others) {
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\*"})).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return;
    TextList folders;
    do {
        Text name = Utf8(data.cFileName);
        if (name == "." || name == "..") continue;
        Text path = Join({folder, "\\", name});
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(path);
        else if (IsMp4Name(name))
            mp4s.push_back(path);
        else
            ++others;
    } while (FindNextFileW(found, &data));
    FindClose(found);
    std::sort(mp4s.begin(), mp4s.end());
    std::sort(folders.begin(), folders.end());
    for (const Text& f : folders) Walk(f, mp4s, others);
}

void BatchWindow::AddPaths(const TextList& paths) {
    // Where each video goes is settled as it is added, under 保存目录.
    if (!paths.empty() && host_.ReadBoxes().saveFolder.empty()) {
        ShowInfoBox("请先在主窗口第三步选择保存目录");
        return;
    }
    int others = 0, same = 0;
    for (const Text& path : paths) {
        if (IsFolder(path)) {
            TextList mp4s;
            Text folder = WithoutTrailingSlash(path);
            Walk(folder, mp4s, others);
            for (const Text& mp4 : mp4s) AddFile(mp4, folder, same);
        } else if (IsMp4Name(path) && IsFile(path)) {
            AddFile(path, "", same);
        } else {
            ++others;
        }
    }
    Save();
    LookNext();
    if (others > 0 || same > 0) {
        Text line;
        if (others > 0) line += Join({u8"已跳过 ", std::to_string(others), u8" 个不是MP4的文件"});
        if (same > 0)
            line += Join({line.empty() ? "" : u8"；", u8"有 ", std::to_string(same), u8" 个视频与队列中的视频输出到同一目录，未添加"});
        ShowInfoBox(Wide(line));
    }
}

// The looks go two at a time, each in its own job object, and report back through WM_APP_CAPTURE_ENDED: the
// window answers meanwhile, however many wait. Most of a look is ffmpeg starting, which a second core does
// beside the first.
void BatchWindow::LookNext() {
    constexpr size_t kLooksAtOnce = 2;
    while (looking_.size() < kLooksAtOnce) {
        BatchHost::Boxes boxes = host_.ReadBoxes();
        CaptureRequest request;
        request.program = FfmpegExe(boxes.ffmpegFolder);
        request.workingFolder = IsFolder(boxes.ffmpegFolder) ? boxes.ffmpegFolder : "";
        request.timeoutMs = kLookTimeoutMs;
        int id = 0;
        bool filtersLooked = std::any_of(looking_.begin(), looking_.end(), [](const Looking& l) { return l.id == 0; });
        if (!toneMapFilters_ && !filtersLooked) {
            request.arguments = "-hide_banner -filters";
        } else {
            while (!toLook_.empty() && !queue_.Find(toLook_.front())) toLook_.erase(toLook_.begin());
            if (toLook_.empty()) return;
            id = toLook_.front();
            toLook_.erase(toLook_.begin());
            request.arguments =
                Join({"-hide_banner -i ", CommandArgument({{queue_.Find(id)->mp4, true}}).value_or(Text("\"\""))});
        }
        looking_.push_back({id, CaptureRun::Start(request, hwnd_)});
    }
}

void BatchWindow::OnLookEnded(CaptureRun* capture) {
    auto at = std::find_if(looking_.begin(), looking_.end(), [capture](const Looking& l) { return l.run.get() == capture; });
    if (at == looking_.end()) return;
    int lookedAt = at->id;
    std::unique_ptr<CaptureRun> ended = std::move(at->run);
    looking_.erase(at);
    const CaptureResult& result = ended->Result();
    if (lookedAt == 0) {
        toneMapFilters_ = result.started && !result.timedOut && HasToneMapFilters(result.output);
    } else if (BatchRow* row = queue_.Find(lookedAt)) {
        Look look;
        if (!result.started) {
            look.why = Join({u8"无法运行ffmpeg.exe"});
        } else if (result.timedOut) {
            look.why = u8"读取超时";
        } else {
            look.media = ParseProbe(result.output);
            look.readable = Readable(look.media);
            if (!look.readable) look.why = look.media.errorLine.empty() ? Text(u8"没有视频或音频流") : look.media.errorLine;
        }
        row->duration = look.media.duration;
        if (!look.readable) {
            row->input = InputKind::Unreadable;
        } else {
            TsPlan plan = PlanTs(look.media, host_.ReadBoxes().alwaysConvert, host_.ReadBoxes().interval);
            row->input = ConvertsVideo(plan)                  ? InputKind::ConvertVideo
                         : plan.audio == StreamAction::Convert ? InputKind::ConvertAudio
                                                               : InputKind::Direct;
        }
        looks_[row->id] = look;
        ShowRow(*row);
    }
    LookNext();
    // Kept once the looks are through, not after each: every save is flushed to the disk, and what a look
    // found is found again after a restart anyway.
    if (looking_.empty()) Save();
    if (looking_.empty() && startWhenLooked_) Start();
}

// Files and folders dropped on the queue join it, as when dropped on the main window.
void BatchWindow::OnDropFiles(HDROP drop) {
    TextList names;
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        names.push_back(Utf8(path));
    }
    DragFinish(drop);
    AddPaths(names);
}

void BatchWindow::Fail(BatchRow& row, const Text& reason) {
    row.state = RowState::Failed;
    row.reason = reason;
    ShowRow(row);
}

void BatchWindow::Start() {
    if (running_) return;
    if (host_.Busy()) {
        ShowInfoBox("主窗口正在运行任务，请等它结束后再开始");
        return;
    }
    // What is still being looked at is waited for: the batch starts once every video has been read.
    if (!looking_.empty() || !toLook_.empty()) {
        startWhenLooked_ = true;
        ShowWindowText(hwnd_, Own("批量处理（正在读取视频信息，读完后开始）"));
        return;
    }
    startWhenLooked_ = false;
    BatchHost::Boxes boxes = host_.ReadBoxes();
    if (!HoldsFfmpeg(boxes.ffmpegFolder)) {
        ShowInfoBox("找不到ffmpeg.exe，请在第一步选择ffmpeg所在目录");
        return;
    }
    if (boxes.playlist.empty() || boxes.interval.empty()) {
        ShowInfoBox(boxes.playlist.empty() ? "m3u8引导文件名称为空" : "切片间隔时间未设置");
        return;
    }
    publishing_ = false;
    if (!publish_) {
        ContinueStart();
        return;
    }
    // What publishing needs whatever the video is checked first, so that a batch does not cut for an hour and
    // then fail to publish; and the repository's size with what the batch will add to it.
    CheckGit([this] {
        Text save = host_.ReadBoxes().saveFolder;
        GitQuery(save, "count-objects -v", [this, save](const CaptureResult& result) {
            uint64_t total = RepositoryBytes(result.output).value_or(0);
            BatchHost::Boxes boxes = host_.ReadBoxes();
            int cap = MaxVideoRateKbps(KeyframeSeconds(boxes.interval));
            for (const BatchRow& r : queue_.rows()) {
                if (r.state != RowState::Waiting && r.state != RowState::Stopped) continue;
                WIN32_FILE_ATTRIBUTE_DATA data{};
                uint64_t bytes = GetFileAttributesExW(WidePath(r.mp4).c_str(), GetFileExInfoStandard, &data)
                                     ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow
                                     : 0;
                total += EstimatedOutputBytes(r.input, r.duration, bytes, cap);
            }
            if (total > kRepositoryAdviceBytes) {
                Text question = "发布后仓库预计约 " + MegaBytes(total) +
                                " MB。GitHub 建议仓库小于 1 GB，最多不超过 5 GB，过大的仓库可能被要求缩减。仍要继续吗？";
                if (MessageBoxW(hwnd_, Own(question).c_str(), L"Torvane", MB_YESNO | MB_TASKMODAL) != IDYES) return;
            }
            publishing_ = true;
            oversizeAllowed_.reset();
            ContinueStart();
        });
    });
}

void BatchWindow::ContinueStart() {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    // Rows whose folder holds a playlist already, and rows whose video must be converted: asked about once each.
    Text playlistFile = PlaylistFileOf(boxes.playlist);
    int existing = 0, converting = 0;
    std::set<Text> reasons;
    for (const BatchRow& r : queue_.rows()) {
        if (r.state != RowState::Waiting && r.state != RowState::Stopped) continue;
        if (EntryExists(Join({r.outputFolder, "\\", playlistFile}))) ++existing;
        auto look = looks_.find(r.id);
        if (look != looks_.end() && look->second.readable) {
            TsPlan plan = PlanTs(look->second.media, boxes.alwaysConvert, boxes.interval);
            if (ConvertsVideo(plan)) {
                ++converting;
                reasons.insert(plan.videoReason);
            }
        }
    }
    overwrite_ = false;
    std::set<int> skipExisting;
    if (existing > 0) {
        Text question = "有 " + std::to_string(existing) +
                        " 个视频的输出目录中已有播放列表。\r\n是：覆盖它们\r\n否：跳过这些视频\r\n取消：不开始";
        int answer = MessageBoxW(hwnd_, Own(question).c_str(), L"Torvane", MB_YESNOCANCEL | MB_TASKMODAL);
        if (answer == IDCANCEL) return;
        overwrite_ = answer == IDYES;
        if (!overwrite_)
            for (const BatchRow& r : queue_.rows())
                if ((r.state == RowState::Waiting || r.state == RowState::Stopped) &&
                    EntryExists(Join({r.outputFolder, "\\", playlistFile})))
                    skipExisting.insert(r.id);
    }
    convertSkipped_.clear();
    if (converting > 0) {
        Text why;
        for (const Text& r : reasons) why += why.empty() ? r : Join({"、", r});
        Text pale = toneMapFilters_ == false ? "（这个 ffmpeg 没有 zscale 和 tonemap 滤镜，HDR 视频转码后颜色会偏淡）" : "";
        Text question = "有 " + std::to_string(converting) + " 个视频需要转码为 H.264 才能在浏览器中播放（原因：" + why +
                        "）" + pale + "。转码较慢。\r\n是：转码\r\n否：跳过这些视频\r\n取消：不开始";
        int answer = MessageBoxW(hwnd_, Own(question).c_str(), L"Torvane", MB_YESNOCANCEL | MB_TASKMODAL);
        if (answer == IDCANCEL) return;
        if (answer == IDNO)
            for (const BatchRow& r : queue_.rows()) {
                auto look = looks_.find(r.id);
                if (look != looks_.end() && look->second.readable &&
                    ConvertsVideo(PlanTs(look->second.media, boxes.alwaysConvert, boxes.interval)))
                    convertSkipped_.insert(r.id);
            }
    }
    for (const BatchRow& r : queue_.rows()) {
        BatchRow& row = *queue_.Find(r.id);
        if (row.state == RowState::Stopped) row.state = RowState::Waiting;
        if (row.state == RowState::Waiting && (skipExisting.count(row.id) || convertSkipped_.count(row.id)))
            row.state = RowState::Skipped;
        ShowRow(row);
    }
    running_ = true;
    doneSeconds_ = 0;
    doneHundredths_ = 0;
    Save();
    RunNext();
}

void BatchWindow::RunNext() {
    current_.reset();
    while (running_) {
        std::optional<int> next = queue_.Next();
        if (!next) {
            running_ = false;
            ShowProgress();
            Save();
            ShowInfoBox(Wide(BatchSummary(queue_)));
            return;
        }
        BatchRow& row = *queue_.Find(*next);
        BatchHost::Boxes boxes = host_.ReadBoxes();
        auto look = looks_.find(row.id);
        if (!IsFile(row.mp4)) {
            Fail(row, u8"文件不存在");
            continue;
        }
        if (look == looks_.end() || !look->second.readable) {
            Fail(row, u8"无法读取视频");
            continue;
        }
        TsPlan plan = PlanTs(look->second.media, boxes.alwaysConvert, boxes.interval);
        plan.toneMap = plan.toneMap && toneMapFilters_.value_or(false);
        auto command = ComposeOnePassCommand(row.mp4, row.outputFolder, boxes.playlist, boxes.interval, row.videoName, plan);
        if (auto notice = CommandNotice(HoldsFfmpeg(boxes.ffmpegFolder), command, CmdVariableDefined)) {
            Fail(row, OwnUtf8(*notice));
            continue;
        }
        int made = SHCreateDirectoryExW(nullptr, WidePath(row.outputFolder).c_str(), nullptr);
        if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
            Fail(row, Join({u8"无法创建输出目录", StartErrorReason(static_cast<DWORD>(made), "")}));
            continue;
        }
        Text playlistFile = PlaylistFileOf(boxes.playlist);
        if (overwrite_)
            for (const Text& old : OldSegmentOutputs(row.outputFolder, playlistFile, row.videoName))
                DeleteFileW(WidePath(Join({row.outputFolder, "\\", old})).c_str());
        SegmentBoxes segment{row.mp4, row.outputFolder, boxes.interval, boxes.ffmpegFolder, boxes.playlist,
                             row.videoName};
        Job job = SegmentJob(*command, segment);
        // ffmpeg runs as itself, not through an interpreter: one process less to start for every video.
        if (auto step = FfmpegStep(boxes.ffmpegFolder, *command)) job.steps = {*step};
        job.outputs.mp4Duration = row.duration;
        job.logKind = "batch";
        job.noticeToCaller = true;
        job.preface = DescribeInput(look->second.media, plan);
        row.state = RowState::Running;
        row.started = FileTimeNow();
        current_ = row.id;
        startedTick_ = GetTickCount();
        Save();
        int id = row.id;
        HWND self = hwnd_;
        // Started before the row and the titles are shown, so that ffmpeg starts while they are drawn.
        host_.RunJob(std::move(job), [self, id](const JobVerdict& verdict) {
            // The window may have gone meanwhile (closed with a question that stopped the run).
            if (g_batchWindow != self) return;
            auto* w = reinterpret_cast<BatchWindow*>(GetWindowLongPtrA(self, GWLP_USERDATA));
            if (w) w->OnVideoEnded(id, verdict);
        });
        if (current_ == id) ShowProgress();  // the running row with it
        return;
    }
}

void BatchWindow::OnVideoEnded(int id, const JobVerdict& verdict) {
    BatchRow* row = queue_.Find(id);
    if (!row) return;
    current_.reset();
    if (verdict.phase == RunPhase::Stopped) {
        // What it wrote is gone with the stop; it waits for the next 开始, and the queue holds.
        row->state = RowState::Waiting;
        running_ = false;
    } else if (verdict.phase == RunPhase::Done) {
        row->state = RowState::Done;
        BatchHost::Boxes boxes = host_.ReadBoxes();
        if (auto sizes = CompleteSegments(row->outputFolder, PlaylistFileOf(boxes.playlist))) {
            row->segments = static_cast<int>(sizes->size());
            row->largest = sizes->empty() ? 0 : *std::max_element(sizes->begin(), sizes->end());
        }
        doneSeconds_ += (GetTickCount() - startedTick_) / 1000.0;
        doneHundredths_ += row->duration.value_or(0);
        if (publishing_ && running_) {
            ShowRow(*row);
            Save();
            // Its own step of the batch: committed and pushed before the next video is cut.
            PublishRow(id, [this] {
                ShowProgress();
                if (running_) RunNext();
            });
            return;
        }
    } else {
        Text reason;
        for (const std::u16string& note : verdict.notes) {
            Text line = FromUtf16(note, CP_UTF8);
            if (StartsWith(line, OwnUtf8("输入文件不完整"))) reason = OwnUtf8("输入文件不完整");
        }
        if (reason.empty() && verdict.phase == RunPhase::ExitCode)
            reason = Join({u8"ffmpeg 退出码 ", std::to_string(verdict.exitCode)});
        if (reason.empty()) reason = u8"结果不完整";
        bool diskFull = false;
        for (const std::u16string& note : verdict.notes) {
            Text line = FromUtf16(note, CP_UTF8);
            if (StartsWith(line, OwnUtf8("磁盘空间不足"))) diskFull = true;
            if (!StartsWith(line, OwnUtf8("输入文件不完整"))) reason += Join({u8"；", line});
        }
        Fail(*row, reason);
        // The next video would fill the same disk: the rest wait.
        if (diskFull) running_ = false;
    }
    ShowRow(*row);
    // The next video's start keeps the queue (with this one's end) as it is written, and shows the progress; only
    // a held queue is kept and shown here.
    if (running_) {
        RunNext();
        return;
    }
    Save();
    ShowProgress();
}

void BatchWindow::Stop() {
    if (!running_) return;
    running_ = false;
    if (current_) host_.StopRun();
    ShowProgress();
}

void BatchWindow::AddFiles() {
    FileDialog dialog;
    dialog.owner = hwnd_;
    dialog.filter = "mp4文件（*.mp4）|*.mp4";
    dialog.several = true;
    AddPaths(RunFileDialog(dialog));
}

void BatchWindow::AddFolder() {
    Text folder = BrowseForFolder("选择要批量处理的文件夹");
    if (!folder.empty()) AddPaths({folder});
}

void BatchWindow::RemoveSelected() {
    std::vector<int> ids = Selected();
    for (int id : ids) {
        const BatchRow* row = queue_.Find(id);
        if (!row || row->state == RowState::Running) continue;
        int index = ItemOf(id);
        if (index >= 0) SendMessageW(list_, LVM_DELETEITEM, index, 0);
    }
    queue_.Remove(ids);
    Save();
}

void BatchWindow::ClearDone() {
    for (const BatchRow& r : queue_.rows())
        if (r.state == RowState::Done) SendMessageW(list_, LVM_DELETEITEM, ItemOf(r.id), 0);
    queue_.ClearDone();
    Save();
}

void BatchWindow::OpenOutput() {
    std::vector<int> ids = Selected();
    if (ids.empty()) return;
    const BatchRow* row = queue_.Find(ids.front());
    if (!row) return;
    if (!IsFolder(row->outputFolder)) {
        ShowInfoBox(Own("输出目录还不存在：") + Wide(row->outputFolder));
        return;
    }
    ShellExecuteW(hwnd_, L"open", WidePath(row->outputFolder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LinkDefaults BatchWindow::Defaults() {
    return {host_.Setting(kUserKey), host_.Setting(kRepositoryKey), host_.Setting(kCdnKey)};
}

// git run directly in `folder` for a look, one at a time; `then` gets what it said.
void BatchWindow::GitQuery(const Text& folder, const char* arguments, std::function<void(const CaptureResult&)> then) {
    CaptureRequest request;
    request.program = git_;
    request.arguments = arguments;
    request.workingFolder = folder;
    request.environment = GitEnvironment();
    request.timeoutMs = kGitTimeoutMs;
    afterGit_ = std::move(then);
    gitLook_ = CaptureRun::Start(request, hwnd_);
}

void BatchWindow::OnGitEnded(CaptureRun* capture) {
    if (!gitLook_ || capture != gitLook_.get()) return;
    std::unique_ptr<CaptureRun> ended = std::move(gitLook_);
    auto then = std::move(afterGit_);
    afterGit_ = nullptr;
    const CaptureResult& result = ended->Result();
    if (!result.started) {
        ShowInfoBox(Own("无法运行Git：") + Wide(Join({git_, StartErrorReason(result.startError, git_)})));
        return;
    }
    if (result.timedOut) {
        ShowInfoBox("Git 在 20 秒内没有回答，请稍后再试");
        return;
    }
    if (then) then(result);
}

// The checks of 发布到GitHub that do not depend on the video, on 保存目录: git found, a clone, its origin on
// GitHub, a branch. A notice for the first that fails; `then` when all pass.
void BatchWindow::CheckGit(std::function<void()> then) {
    git_ = FindGit();
    if (git_.empty()) {
        ShowInfoBox("找不到Git，请先安装 Git for Windows 或 GitHub Desktop");
        return;
    }
    Text save = host_.ReadBoxes().saveFolder;
    GitQuery(save, "rev-parse --is-inside-work-tree --show-prefix", [this, save, then](const CaptureResult& r) {
        if (r.exitCode != 0 || !WorkTreeDirectory(r.output)) {
            ShowInfoBox("保存目录不在Git仓库中，请把它选在克隆到本地的GitHub仓库里");
            return;
        }
        GitQuery(save, "config --get remote.origin.url", [this, save, then](const CaptureResult& r) {
            Text url = r.output.substr(0, r.output.find_first_of("\r\n"));
            auto repository = r.exitCode == 0 ? ParseGitHubRemote(url) : std::nullopt;
            if (!repository) {
                ShowInfoBox(Own("远程仓库origin不是GitHub：") + (url.empty() ? Own("（没有origin）") : Wide(url)));
                return;
            }
            repository_ = *repository;
            GitQuery(save, "symbolic-ref -q --short HEAD", [then](const CaptureResult& r) {
                if (r.exitCode != 0) {
                    ShowInfoBox("Git仓库当前不在任何分支上，请先切换到一个分支（如 git switch main）");
                    return;
                }
                then();
            });
        });
    });
}

// One video published as 发布到GitHub publishes one: its segments' sizes checked, exactly its playlist and
// segments committed as "发布 <视频名称>" and pushed, in the run box; its link pinned to that commit. A push that
// fails (its advice in the run box) ends publishing for the batch. `next` follows either way.
void BatchWindow::PublishRow(int id, std::function<void()> next) {
    BatchRow* row = queue_.Find(id);
    BatchHost::Boxes boxes = host_.ReadBoxes();
    Text playlistFile = PlaylistFileOf(boxes.playlist);
    auto sizes = row ? CompleteSegments(row->outputFolder, playlistFile) : std::nullopt;
    if (!row || !sizes) {
        next();
        return;
    }
    switch (CheckSizes(*sizes)) {
    case SizeCheck::OverGitHubLimit:
        row->reason = u8"有切片超过100 MB，GitHub会拒绝推送";
        ShowRow(*row);
        next();
        return;
    case SizeCheck::OverCdnLimit:
        if (!oversizeAllowed_)
            oversizeAllowed_ = MessageBoxA(hwnd_, "有切片超过20 MB，jsDelivr不会分发它们。本批仍要发布这些视频吗？",
                                           "Torvane", MB_YESNO | MB_TASKMODAL) == IDYES;
        if (!*oversizeAllowed_) {
            next();
            return;
        }
        break;
    case SizeCheck::Fine: break;
    }
    auto steps = PublishSteps(git_, row->outputFolder, playlistFile, row->videoName);
    bool refused = !steps;
    for (const RunStep& step : steps.value_or(std::vector<RunStep>{}))
        refused = refused || ExpandsVariable(step.arguments, CmdVariableDefined);
    if (refused) {
        row->reason = u8"名称不能用于Git命令，未发布";
        ShowRow(*row);
        next();
        return;
    }
    HWND self = hwnd_;
    host_.RunJob(PublishJob(std::move(*steps), row->outputFolder, row->videoName),
                 [this, self, id, next, playlistFile](const JobVerdict& verdict) {
                     if (g_batchWindow != self) return;
                     BatchRow* row = queue_.Find(id);
                     if (!row) return;
                     if (verdict.phase != RunPhase::Done) {
                         // Not signed in, the remote moved on, no identity: the rest would fail alike. The advice
                         // stays in the row, as the next video's run takes the run box.
                         row->reason = verdict.notes.empty() ? Text(u8"发布失败")
                                                             : FromUtf16(verdict.notes.back(), CP_UTF8);
                         publishing_ = false;
                         toPublish_.clear();
                         for (const BatchRow& r : queue_.rows()) ShowRow(r);
                         next();
                         return;
                     }
                     GitQuery(row->outputFolder, "rev-parse --show-prefix HEAD",
                              [this, id, next, playlistFile](const CaptureResult& r) {
                                  BatchRow* row = queue_.Find(id);
                                  std::vector<std::string_view> lines = SplitLines(r.output);
                                  if (row && r.exitCode == 0 && lines.size() >= 2 && lines[1].size() == 40) {
                                      Text directory(lines[0]);
                                      while (!directory.empty() && directory.back() == '/') directory.pop_back();
                                      Text base = CdnBase(host_.Setting(kCdnKey)).value_or(Text(kDefaultCdnBase));
                                      row->link = ComposeCdnLink(base, {repository_.user, repository_.repository,
                                                                        Text(lines[1]), directory, playlistFile});
                                      row->published = true;
                                      ShowRow(*row);
                                      Save();
                                  }
                                  next();
                              });
                 });
}

// The selected videos that are done but not published, in the queue's order, one commit and push each.
void BatchWindow::PublishSelected() {
    if (running_ || host_.Busy() || gitLook_) {
        ShowInfoBox("正在运行任务，请等它结束后再发布");
        return;
    }
    std::vector<int> selected = Selected();
    toPublish_.clear();
    for (const BatchRow& r : queue_.rows())
        if (r.state == RowState::Done && !r.published &&
            std::find(selected.begin(), selected.end(), r.id) != selected.end())
            toPublish_.push_back(r.id);
    if (toPublish_.empty()) {
        ShowInfoBox("请选择已完成但未发布的视频");
        return;
    }
    CheckGit([this] {
        oversizeAllowed_.reset();
        PublishNextSelected();
    });
}

void BatchWindow::PublishNextSelected() {
    if (toPublish_.empty()) return;
    int id = toPublish_.front();
    toPublish_.erase(toPublish_.begin());
    PublishRow(id, [this] { PublishNextSelected(); });
}

void BatchWindow::CopyAllLinks() {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    std::vector<SeriesEntry> entries;
    for (const BatchRow& r : queue_.rows())
        if (r.state == RowState::Done)
            entries.push_back({r.videoName, RowLink(r, Defaults(), boxes.saveFolder, PlaylistFileOf(boxes.playlist))});
    if (entries.empty()) {
        ShowInfoBox("还没有完成的视频");
        return;
    }
    CopyToClipboard(AllLinks(entries));
}

// The page of the published videos, where the user chooses (index.html in 保存目录 first); it says after saving
// how to put it online.
void BatchWindow::SavePage() {
    std::vector<SeriesEntry> entries;
    for (const BatchRow& r : queue_.rows())
        if (r.state == RowState::Done && r.published && !r.link.empty()) entries.push_back({r.videoName, r.link});
    if (entries.empty()) {
        ShowInfoBox("还没有已发布的视频，请先发布");
        return;
    }
    Text save = host_.ReadBoxes().saveFolder;
    FileDialog dialog;
    dialog.owner = hwnd_;
    dialog.filter = "网页（*.html）|*.html";
    dialog.folder = save;
    dialog.name = "index.html";
    dialog.save = true;
    dialog.extension = L"html";
    TextList chosen = RunFileDialog(dialog);
    if (chosen.empty()) return;
    Text path = chosen.front();
    Text base = CdnBase(host_.Setting(kCdnKey)).value_or(Text(kDefaultCdnBase));
    Text title = LastFolderName(save);
    Text page = SeriesPage(title.empty() ? Text(u8"视频") : title, base, entries);
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, page.data(), static_cast<DWORD>(page.size()), &written, nullptr) &&
              written == page.size();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
        ShowInfoBox(Own("无法保存播放页：") + Wide(path));
        return;
    }
    ShowInfoBox(Own("播放页已保存：") + Wide(path) +
                Own("\r\n它引用的是已发布的链接，直接打开即可播放；要放到网上，把它放进仓库后提交并推送（git add、commit、"
                    "push），或上传到任何网站。"));
}

void BatchWindow::OnCommand(int id) {
    switch (static_cast<BatchPart>(id)) {
    case BatchPart::添加文件: AddFiles(); break;
    case BatchPart::添加文件夹: AddFolder(); break;
    case BatchPart::移除: RemoveSelected(); break;
    case BatchPart::清除已完成: ClearDone(); break;
    case BatchPart::开始: Start(); break;
    case BatchPart::停止: Stop(); break;
    case BatchPart::打开输出目录: OpenOutput(); break;
    case BatchPart::发布:
        publish_ = SendMessageA(Part(BatchPart::发布), BM_GETCHECK, 0, 0) == BST_CHECKED;
        host_.Remember(kPublishKey, publish_ ? "1" : "0");
        for (const BatchRow& r : queue_.rows()) ShowRow(r);
        break;
    case BatchPart::发布所选: PublishSelected(); break;
    case BatchPart::复制全部链接: CopyAllLinks(); break;
    case BatchPart::保存播放页: SavePage(); break;
    default: break;
    }
}

// Closing while a video runs stops it, after a question; the queue stays in its file for the next time.
bool BatchWindow::OnClose() {
    if (running_) {
        if (MessageBoxA(hwnd_, "批量处理正在运行，关闭窗口将停止当前视频。确定关闭吗？", "Torvane",
                        MB_YESNO | MB_TASKMODAL) != IDYES)
            return false;
        Stop();
    }
    return true;
}

void BatchWindow::OnDestroy() {
    KillTimer(hwnd_, kProgressTimer);
    looking_.clear();
    gitLook_.reset();
    // The size to open with next time, at 96 DPI.
    RECT r;
    if (!IsIconic(hwnd_) && GetWindowRect(hwnd_, &r))
        host_.Remember(kSizeKey, std::to_string(MulDiv(r.right - r.left, kLayoutDpi, static_cast<int>(dpi_))) + "," +
                                     std::to_string(MulDiv(r.bottom - r.top, kLayoutDpi, static_cast<int>(dpi_))));
    Save();
    if (g_batchWindow == hwnd_) g_batchWindow = nullptr;
}

LRESULT CALLBACK BatchWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (FatalErrorRaised()) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<BatchWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        w->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<BatchWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: w->OnCreate(); return 0;
    case WM_SIZE: w->LayOut(); return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        SIZE least = OuterSize({MulDiv(kMinimumSize.cx, static_cast<int>(w->dpi_), kLayoutDpi),
                                MulDiv(kMinimumSize.cy, static_cast<int>(w->dpi_), kLayoutDpi)},
                               kStyle, 0, w->dpi_);
        info->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    case WM_DPICHANGED: w->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_COMMAND: w->OnCommand(LOWORD(wParam)); return 0;
    case WM_TIMER: w->OnTimer(); return 0;
    case WM_APP_CAPTURE_ENDED:
        w->OnLookEnded(reinterpret_cast<CaptureRun*>(lParam));
        w->OnGitEnded(reinterpret_cast<CaptureRun*>(lParam));
        return 0;
    case WM_DROPFILES: w->OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CLOSE:
        if (w->OnClose()) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: w->OnDestroy(); return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete w;
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

bool RegisterBatchWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BatchWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    std::wstring name = Own(kBatchWindowClass);
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

void OpenBatchWindow(BatchHost& host, const TextList& paths) {
    if (!g_batchWindow) {
        // Owned by the program's hidden owner, like the link window: no taskbar button of its own, gone at exit.
        auto* w = new BatchWindow(host);
        HWND hwnd = CreateWindowExW(0, Own(kBatchWindowClass).c_str(), Own(kBatchWindowTitle).c_str(), kStyle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, kDefaultSize.cx, kDefaultSize.cy, host.Owner(),
                                    nullptr, GetModuleHandleW(nullptr), w);
        if (!hwnd) return;  // WM_NCDESTROY has freed w
        g_batchWindow = hwnd;
        AdoptWindowKeys(hwnd);
        DragAcceptFiles(hwnd, TRUE);
        SetTimer(hwnd, kProgressTimer, 500, nullptr);
        w->LoadQueue();
        ShowWindow(hwnd, SW_SHOW);
    }
    ShowWindow(g_batchWindow, IsIconic(g_batchWindow) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(g_batchWindow);
    auto* w = reinterpret_cast<BatchWindow*>(GetWindowLongPtrA(g_batchWindow, GWLP_USERDATA));
    if (w && !paths.empty()) w->AddPaths(paths);
}

bool QueueHasWork(const Text& queueFile) {
    bool found = false;
    auto queue = ReadQueueFile(ReadWholeFile(queueFile, found));
    if (!found || !queue) return false;
    return std::any_of(queue->rows().begin(), queue->rows().end(), [](const BatchRow& r) {
        return r.state == RowState::Waiting || r.state == RowState::Running || r.state == RowState::Stopped;
    });
}

}  // namespace torvane
