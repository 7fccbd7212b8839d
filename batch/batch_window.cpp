/*
 * Shows the batch queue in its own top-level window: a report list with one item per queue row,
 * two rows of buttons below it, and a title that tells the batch's progress. OpenBatchWindow
 * registers the class once, makes at most one window, resumes the queue into it and starts a
 * half-second timer. BatchWindow is the BatchView that BatchRun calls with row and progress
 * changes; it finds a list item by the row id kept in its lParam. OnCreate makes the controls,
 * then the publisher choice, the run and the series' actions, in that order. It also restores the
 * check boxes and the size from the host's settings, which OnPublishChecked and OnDestroy write
 * back.
 */
#include "batch/batch_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "batch/batch_layout.h"
#include "batch/batch_run.h"
#include "batch/github_publisher.h"
#include "batch/publisher_choice.h"
#include "link/cdn_rules.h"
#include "batch/storage_publisher.h"
#include "batch/series_publishing.h"
#include "common/dpi.h"
#include "common/encoding.h"
#include "common/messages.h"
#include "common/ui.h"
#include "jobs/selection.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

// Used both to make the window and to turn client sizes into outer sizes, so sizing and the
// minimum agree.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// The window at 96 DPI when it has no remembered size; the smallest it takes.
constexpr SIZE kDefaultSize{820, 460};
// Also the smallest remembered size OnCreate accepts.
constexpr SIZE kMinimumSize{560, 260};
// At 96 DPI; LayOut scales each with px.
constexpr int kMargin = 8, kButtonHeight = 28, kButtonGap = 6;
// Holds "W,H" at 96 DPI, written in OnDestroy.
constexpr const char* kSizeKey = "批量窗口";
// This key and the next hold "1" or "0" for the two check boxes.
constexpr const char* kPublishKey = "批量发布";
constexpr const char* kUploadKey = "批量上传";
// Set to 500 ms in OpenBatchWindow and killed in OnDestroy.
constexpr UINT_PTR kProgressTimer = 1;

// The part doubles as the control id, so Part() and OnCommand find the control from it.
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
// The parts IsCheckBox names become auto check boxes with the standard font; the rest are push
// buttons.
constexpr ButtonRow kSeriesButtons[] = {
    {BatchPart::发布, "完成后发布到GitHub", 150},
    {BatchPart::上传, "完成后上传到存储桶", 150},
    {BatchPart::发布所选, "发布所选", 80},
    {BatchPart::复制全部链接, "复制全部链接", 100},
    {BatchPart::复制播放代码, "复制播放代码", 100},
    {BatchPart::保存播放页, "保存播放页…", 100},
};

// The order is the subitem order, and must match the cells built in ShowRow.
struct ColumnRow {
    const char* title;
    int width;  // at 96 DPI
};
constexpr ColumnRow kColumns[] = {{"视频", 180}, {"输入", 70}, {"时长", 60}, {"状态", 130},
                                  {"切片", 110}, {"字幕", 180}, {"输出", 180}, {"链接", 260}};

// The one batch window, reused by OpenBatchWindow and cleared in OnDestroy only when it is this
// window.
HWND g_batchWindow = nullptr;

// Made with new in OpenBatchWindow and deleted at WM_NCDESTROY, so it lives exactly as long as its
// window.
class BatchWindow : public BatchView {
public:
    explicit BatchWindow(BatchHost& host) : host_(host) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void AddPaths(const TextList& paths) { run_->AddPaths(paths); }
    void Resume() { run_->Resume(); }

    // BatchView
    void RowAdded(const BatchRow& row) override;
    void RowChanged(const BatchRow& row) override;
    void ProgressChanged() override;
    void StartAwaitsLooks() override;

private:
    // Works because each control's id is its BatchPart value.
    HWND Part(BatchPart part) const { return GetDlgItem(hwnd_, static_cast<int>(part)); }
    void OnCreate();
    void LayOut();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id);
    void OnTimer();
    void OnDropFiles(HDROP drop);
    void OnInfoTip(NMLVGETINFOTIPW* tip);
    bool OnClose();
    void OnDestroy();

    void AddFiles();
    void AddFolder();
    void RemoveSelected();
    void ClearDone();
    void OpenOutput();
    void OnPublishChecked(BatchPart box);
    bool CdnRulesHeard();
    bool IsCheckBox(BatchPart part) const { return part == BatchPart::发布 || part == BatchPart::上传; }
    void ShowRow(const BatchRow& row);
    int ItemOf(int id) const;
    std::vector<int> Selected() const;

    BatchHost& host_;
    HWND hwnd_ = nullptr;
    HWND list_ = nullptr;
    // Replaced by the window's real DPI in OnCreate and on WM_DPICHANGED.
    UINT dpi_ = kLayoutDpi;
    WindowFonts fonts_;
    bool publish_ = false;  // the check box "完成后发布到GitHub"
    bool upload_ = false;   // the check box "完成后上传到存储桶"; one of the two at most
    bool mixed_ = false;    // rows of the queue were cut with different settings: the 输出 column says each one's
    // Made in OnCreate, in this order, and gone in reverse: the run and the series' actions use the publisher.
    std::unique_ptr<PublisherChoice> publisher_;
    std::unique_ptr<BatchRun> run_;
    std::unique_ptr<SeriesPublishing> series_;
};

// Runs from WM_CREATE, when hwnd_ is already set by WM_NCCREATE.
void BatchWindow::OnCreate() {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
    // The 10x10 size is temporary; LayOut places the list.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 10, 10, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(BatchPart::列表)), instance, nullptr);
    // The info tip shows a row's whole reason, which its 状态 cell says in a few words.
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    // Widths here are 96-DPI values; LayOut rescales them.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        // Kept in a local so pszText stays valid through the send.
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
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (IsCheckBox(b.part) ? BS_AUTOCHECKBOX : BS_PUSHBUTTON),
                        0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.part)), instance, nullptr);
    // The one place the batch's way of publishing is chosen.
    publisher_ = std::make_unique<PublisherChoice>(MakeGitHubPublisher(host_, hwnd_), MakeStoragePublisher(host_, hwnd_));
    // The run gets this window as its view, so its calls land in RowAdded, RowChanged and
    // ProgressChanged.
    run_ = std::make_unique<BatchRun>(host_, *this, *publisher_, hwnd_);
    series_ = std::make_unique<SeriesPublishing>(host_, *run_, *publisher_, hwnd_);
    // When both settings say "1", upload wins and publish_ stays false, keeping at most one box
    // checked.
    upload_ = host_.Setting(kUploadKey) == "1";
    publish_ = !upload_ && host_.Setting(kPublishKey) == "1";
    publisher_->UseStorage(upload_);
    SendMessageA(Part(BatchPart::发布), BM_SETCHECK, publish_ ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(Part(BatchPart::上传), BM_SETCHECK, upload_ ? BST_CHECKED : BST_UNCHECKED, 0);
    // Read before sizing so SizeAndCentre and LayOut scale to the monitor the window opened on.
    dpi_ = DpiOf(hwnd_);
    // The remembered size, "W,H" at 96 DPI.
    SIZE size = kDefaultSize;
    // For example "900,500" gives 900 by 500; "300,500" fails the 560 minimum and garbage reads as
    // 0, so both keep the default.
    Text remembered = host_.Setting(kSizeKey);
    size_t comma = remembered.find(',');
    if (comma != Text::npos) {
        int w = std::atoi(remembered.substr(0, comma).c_str()), h = std::atoi(remembered.substr(comma + 1).c_str());
        if (w >= kMinimumSize.cx && h >= kMinimumSize.cy && w < 10000 && h < 10000) size = {w, h};
    }
    SizeAndCentre(hwnd_, size, kStyle, dpi_);
    LayOut();
    // Sets the title and the 开始/停止 enabling before any batch has run.
    ProgressChanged();
}
// The list takes the room; the buttons stand in a row below it.
void BatchWindow::LayOut() {
    // New fonts for this DPI; the old ones are released only at the end, after every control has
    // switched.
    fonts_.Reset(dpi_);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Scales a 96-DPI value: at 144 DPI, px(8) = MulDiv(8, 144, 96) = 12.
    auto px = [&](int v) { return MulDiv(v, static_cast<int>(dpi_), kLayoutDpi); };
    // With a 460-pixel client at 96 DPI: seriesTop = 460 − 36 = 424, buttonTop = 424 − 34 = 390,
    // and the list gets 390 − 16 = 374 pixels of height.
    int seriesTop = client.bottom - px(kMargin + kButtonHeight);
    int buttonTop = seriesTop - px(kButtonGap + kButtonHeight);
    MoveWindow(list_, px(kMargin), px(kMargin), client.right - 2 * px(kMargin), buttonTop - 2 * px(kMargin), TRUE);
    // Places one row left to right, each button a scaled width plus gap after the last.
    auto place = [&](const ButtonRow* rows, size_t count, int top) {
        int x = px(kMargin);
        for (size_t i = 0; i < count; ++i) {
            HWND button = Part(rows[i].part);
            MoveWindow(button, x, top, px(rows[i].width), px(kButtonHeight), TRUE);
            // Push buttons get a font picked from their text and 96-DPI width; check boxes keep
            // the standard one.
            HFONT font = IsCheckBox(rows[i].part) ? fonts_.Standard()
                                                         : fonts_.ButtonFont(button, rows[i].text, rows[i].width);
            SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            x += px(rows[i].width + kButtonGap);
        }
    };
    place(kButtons, std::size(kButtons), buttonTop);
    place(kSeriesButtons, std::size(kSeriesButtons), seriesTop);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Standard()), TRUE);
    // Runs on every WM_SIZE, so column widths return to their scaled defaults.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, px(kColumns[i].width));
    fonts_.ReleaseOld();
}

void BatchWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // Set before LayOut and before the next WM_GETMINMAXINFO, which both scale with it.
    dpi_ = dpi;
    TakeSuggestedRect(hwnd_, suggested);
    LayOut();
}

// Searches from the start (-1) for the item whose lParam is the row id; -1 when no item has it.
int BatchWindow::ItemOf(int id) const {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = id;
    return static_cast<int>(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// Appended at the end with only the id; ShowRow then fills its cells by finding it through that
// id.
void BatchWindow::RowAdded(const BatchRow& row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    item.lParam = row.id;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ShowRow(row);
}

void BatchWindow::ShowRow(const BatchRow& row) {
    int index = ItemOf(row.id);
    // A row whose item was already deleted is not shown.
    if (index < 0) return;
    // Only a running row gets the host's run percent.
    std::optional<int> percent = row.state == RowState::Running ? host_.RunPercent() : std::nullopt;
    // The first cell is the file name alone, cut from the path at FileNameStart.
    Text cells[] = {Text(std::string_view(row.mp4).substr(FileNameStart(row.mp4))),
                    InputCell(row.input),
                    DurationCell(row.duration),
                    StateCell(row, percent, publish_ || upload_),
                    SegmentsCell(row),
                    SubtitlesCell(row),
                    OutputCell(row, mixed_),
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

// LVM_GETNEXTITEM from -1 starts at the first item and returns -1 after the last, so ids come in
// list order.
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

// A row changed; when that changes whether the queue mixes settings, every row's 输出 says it again.
void BatchWindow::RowChanged(const BatchRow& row) {
    // For example, when all rows shared settings and this one now differs, mixed turns true and
    // every row's 输出 is redrawn.
    bool mixed = run_->queue().MixedSettings();
    if (mixed == mixed_) {
        ShowRow(row);
        return;
    }
    mixed_ = mixed;
    for (const BatchRow& r : run_->queue().rows()) ShowRow(r);
}

// The title tells the batch's progress: which video of how many, the percent by duration, the time left.
void BatchWindow::ProgressChanged() {
    // Progress has a value only while a video runs; otherwise the plain title stays and the host's
    // box is cleared.
    std::wstring title = Own(kBatchWindowTitle);
    if (auto progress = run_->Progress()) {
        title += L" - " + Wide(progress->label);
        host_.ShowBatchProgress(progress->label, progress->percent);
    } else {
        host_.ShowBatchProgress("", std::nullopt);
    }
    // Running rows are redrawn so their 状态 percent moves with the title.
    for (const BatchRow& r : run_->queue().rows())
        if (r.state == RowState::Running) ShowRow(r);
    ShowWindowText(hwnd_, title);
    // 开始 and 停止 are enabled opposite each other, by whether the run goes on.
    EnableWindow(Part(BatchPart::开始), !run_->Running());
    EnableWindow(Part(BatchPart::停止), run_->Running());
}

// The title stays this way until the run's next ProgressChanged rewrites it.
void BatchWindow::StartAwaitsLooks() { ShowWindowText(hwnd_, Own("批量处理（正在读取视频信息，读完后开始）")); }

void BatchWindow::OnTimer() {
    // Twice a second, only while running: title, host progress and the running row.
    if (run_->Running()) ProgressChanged();
}

// Files and folders dropped on the queue join it, as when dropped on the main window.
void BatchWindow::OnDropFiles(HDROP drop) {
    TextList names;
    // Index 0xFFFFFFFF asks for the number of dropped names.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length query leaves out the terminator, so one more is allocated, and the resize to
        // the copied length drops it.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        names.push_back(Utf8(path));
    }
    // The drop handle is released once every name has been copied out.
    DragFinish(drop);
    AddPaths(names);
}

// The row's whole reason (git's advice with how to follow it), where its 状态 cell has a few words of it.
void BatchWindow::OnInfoTip(NMLVGETINFOTIPW* tip) {
    // Without a buffer to write into, the list's own tip stands.
    if (!tip->pszText || tip->cchTextMax <= 0) return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = tip->iItem;
    SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The row may be gone from the queue; then no tip is written.
    const BatchRow* row = run_->queue().Find(static_cast<int>(item.lParam));
    std::wstring details = row ? Wide(RowDetails(*row)) : std::wstring();
    if (details.empty()) return;
    // The list has put the cell's text there when it is cut short; the reason takes its place.
    lstrcpynW(tip->pszText, details.c_str(), tip->cchTextMax);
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
    // An empty answer is a cancelled browse, and nothing is added.
    if (!folder.empty()) AddPaths({folder});
}

// Items of running or unknown rows stay in the list, while the run gets every selected id and
// decides for itself.
void BatchWindow::RemoveSelected() {
    std::vector<int> ids = Selected();
    for (int id : ids) {
        const BatchRow* row = run_->queue().Find(id);
        if (!row || row->state == RowState::Running) continue;
        int index = ItemOf(id);
        if (index >= 0) SendMessageW(list_, LVM_DELETEITEM, index, 0);
    }
    run_->Remove(ids);
}

void BatchWindow::ClearDone() {
    // Read from the queue before run_->ClearDone removes those rows.
    for (const BatchRow& r : run_->queue().rows())
        if (r.state == RowState::Done) SendMessageW(list_, LVM_DELETEITEM, ItemOf(r.id), 0);
    run_->ClearDone();
}

// Only the first selected row's folder is opened.
void BatchWindow::OpenOutput() {
    std::vector<int> ids = Selected();
    if (ids.empty()) return;
    const BatchRow* row = run_->queue().Find(ids.front());
    if (!row) return;
    // The folder is made only when that row's output is written, so a missing one gets a notice
    // instead.
    if (!IsFolder(row->outputFolder)) {
        ShowInfoBox(Own("输出目录还不存在：") + Wide(row->outputFolder));
        return;
    }
    ShellExecuteW(hwnd_, L"open", WidePath(row->outputFolder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// A series through GitHub: the CDN's rules, unless the user has said not to. 改用存储桶 checks the other box and
// goes on with it. False: nothing is to be published now.
bool BatchWindow::CdnRulesHeard() {
    // "1" means the user asked not to be asked again.
    if (host_.Setting(kCdnRulesKey) == "1") return true;
    bool dontAskAgain = false;
    CdnRulesAnswer answer = AskAboutCdnRules(hwnd_, dontAskAgain);
    // Remembered whatever the answer, even Cancel.
    if (dontAskAgain) host_.Remember(kCdnRulesKey, "1");
    // BM_SETCHECK sends no WM_COMMAND, so OnPublishChecked is called by hand to uncheck 发布 and
    // switch the publisher to storage.
    if (answer == CdnRulesAnswer::UseStorage) {
        SendMessageA(Part(BatchPart::上传), BM_SETCHECK, BST_CHECKED, 0);
        OnPublishChecked(BatchPart::上传);
    }
    return answer != CdnRulesAnswer::Cancel;
}

// Checking one way of publishing clears the other; 发布所选 and the links follow the one checked.
void BatchWindow::OnPublishChecked(BatchPart box) {
    // The auto check box has already toggled by the time its WM_COMMAND arrives.
    bool checked = SendMessageA(Part(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    BatchPart other = box == BatchPart::发布 ? BatchPart::上传 : BatchPart::发布;
    if (checked) SendMessageA(Part(other), BM_SETCHECK, BST_UNCHECKED, 0);
    publish_ = SendMessageA(Part(BatchPart::发布), BM_GETCHECK, 0, 0) == BST_CHECKED;
    upload_ = SendMessageA(Part(BatchPart::上传), BM_GETCHECK, 0, 0) == BST_CHECKED;
    host_.Remember(kPublishKey, publish_ ? "1" : "0");
    host_.Remember(kUploadKey, upload_ ? "1" : "0");
    publisher_->UseStorage(upload_);
    // Every row is redrawn because StateCell depends on whether either box is checked.
    for (const BatchRow& r : run_->queue().rows()) ShowRow(r);
}

void BatchWindow::OnCommand(int id) {
    switch (static_cast<BatchPart>(id)) {
    case BatchPart::添加文件: AddFiles(); break;
    case BatchPart::添加文件夹: AddFolder(); break;
    case BatchPart::移除: RemoveSelected(); break;
    case BatchPart::清除已完成: ClearDone(); break;
    case BatchPart::开始:
        // The CDN question comes only for GitHub; Start is told to publish when either box is
        // checked.
        if (publish_ && !CdnRulesHeard()) break;
        run_->Start(publish_ || upload_);
        break;
    case BatchPart::停止: run_->Stop(); break;
    case BatchPart::打开输出目录: OpenOutput(); break;
    case BatchPart::发布:
    case BatchPart::上传: OnPublishChecked(static_cast<BatchPart>(id)); break;
    case BatchPart::发布所选:
        // Unless 上传 is checked, the publisher is GitHub's, so the CDN question comes first even
        // with neither box checked.
        if (!upload_ && !CdnRulesHeard()) break;
        series_->PublishSelected(Selected());
        break;
    case BatchPart::复制全部链接: series_->CopyAllLinks(); break;
    case BatchPart::复制播放代码: series_->CopyPlayerCode(Selected(), Part(BatchPart::复制播放代码)); break;
    case BatchPart::保存播放页: series_->SavePage(); break;
    default: break;
    }
}

// Closing while a video runs stops it, after a question; the queue stays in its file for the next time.
bool BatchWindow::OnClose() {
    // Returning false keeps the window open.
    if (run_->Running()) {
        if (MessageBoxA(hwnd_, "批量处理正在运行，关闭窗口将停止当前视频。确定关闭吗？", "Torvane",
                        MB_YESNO | MB_TASKMODAL) != IDYES)
            return false;
        run_->Stop();
    }
    return true;
}

void BatchWindow::OnDestroy() {
    // The timer stops first, so no ProgressChanged runs while the run is being closed.
    KillTimer(hwnd_, kProgressTimer);
    publisher_->Cancel();
    // The size to open with next time, at 96 DPI.
    RECT r;
    // A minimised window's rect is not saved; at 144 DPI, a width of 1230 is stored as 820.
    if (!IsIconic(hwnd_) && GetWindowRect(hwnd_, &r))
        host_.Remember(kSizeKey, std::to_string(MulDiv(r.right - r.left, kLayoutDpi, static_cast<int>(dpi_))) + "," +
                                     std::to_string(MulDiv(r.bottom - r.top, kLayoutDpi, static_cast<int>(dpi_))));
    // Closed last, after the publisher is cancelled and the size is saved.
    run_->Close();
    if (g_batchWindow == hwnd_) g_batchWindow = nullptr;
}

LRESULT CALLBACK BatchWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Once a fatal error is raised, the window gets default handling only.
    if (FatalErrorRaised()) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // WM_GETMINMAXINFO arrives before WM_NCCREATE, which is why the null check below sends it to
    // DefWindowProcW.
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
        // The scaled minimum client size, turned into the outer size for this style and DPI.
        SIZE least = OuterSize({MulDiv(kMinimumSize.cx, static_cast<int>(w->dpi_), kLayoutDpi),
                                MulDiv(kMinimumSize.cy, static_cast<int>(w->dpi_), kLayoutDpi)},
                               kStyle, 0, w->dpi_);
        info->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    // The high word of wParam is the new DPI and lParam the suggested rect.
    case WM_DPICHANGED: w->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    // The low word is the control id, check boxes included.
    case WM_COMMAND: w->OnCommand(LOWORD(wParam)); return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Only info tips from the list are handled.
        if (header->hwndFrom == w->list_ && header->code == LVN_GETINFOTIPW)
            w->OnInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
        return 0;
    }
    case WM_TIMER: w->OnTimer(); return 0;
    case WM_APP_CAPTURE_ENDED: w->run_->OnCaptureEnded(reinterpret_cast<CaptureRun*>(lParam)); return 0;
    case WM_DROPFILES: w->OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CLOSE:
        // DestroyWindow only when OnClose agrees; returning 0 keeps DefWindowProc from destroying
        // the window anyway.
        if (w->OnClose()) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: w->OnDestroy(); return 0;
    case WM_NCDESTROY:
        // Cleared before the delete so any later message sees no object.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete w;
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

static bool RegisterBatchWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BatchWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The system-colour index plus one, as a class background brush expects.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    std::wstring name = Own(kBatchWindowClass);
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

void OpenBatchWindow(BatchHost& host, const TextList& paths) {
    // Registered when first needed: start-up registers only the main window's class, on the way to its first paint.
    static const bool registered = RegisterBatchWindowClass(GetModuleHandleW(nullptr));
    if (!registered) return;
    if (!g_batchWindow) {
        // Owned by the program's hidden owner, like the link window: no taskbar button of its own, gone at exit.
        auto* w = new BatchWindow(host);
        HWND hwnd = CreateWindowExW(0, Own(kBatchWindowClass).c_str(), Own(kBatchWindowTitle).c_str(), kStyle,
                                    CW_USEDEFAULT, CW_USEDEFAULT, kDefaultSize.cx, kDefaultSize.cy, host.Owner(),
                                    nullptr, GetModuleHandleW(nullptr), w);
        if (!hwnd) return;  // WM_NCDESTROY has freed w
        // Set only after creation succeeds.
        g_batchWindow = hwnd;
        AdoptWindowKeys(hwnd);
        DragAcceptFiles(hwnd, TRUE);
        // 500 ms: the twice-a-second refresh of OnTimer.
        SetTimer(hwnd, kProgressTimer, 500, nullptr);
        // After creation, so the resumed rows reach a list that exists.
        w->Resume();
        ShowWindow(hwnd, SW_SHOW);
    }
    // A window already open is restored or shown and brought forward.
    ShowWindow(g_batchWindow, IsIconic(g_batchWindow) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(g_batchWindow);
    // Read back from the window, since the object made above is out of scope; paths join after any
    // resumed rows.
    auto* w = reinterpret_cast<BatchWindow*>(GetWindowLongPtrA(g_batchWindow, GWLP_USERDATA));
    if (w && !paths.empty()) w->AddPaths(paths);
}

}  // namespace torvane
