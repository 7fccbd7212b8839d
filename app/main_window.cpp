#include "app/main_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/batch_host.h"
#include "app/job_buttons.h"
#include "app/publish_button.h"
#include "app/settings_file.h"
#include "app/step_buttons.h"
#include "common/dpi.h"
#include "common/messages.h"
#include "common/ui.h"
#include "console/output_pump.h"
#include "jobs/job_run.h"
#include "link/link_window.h"

namespace torvane {

namespace {

// The window's outer size on a 96-DPI display; at another DPI its client area is scaled.
constexpr int kOuterWidth = 508;
constexpr int kOuterHeight = 539;
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kIconResource = 1;

enum class Kind { GroupBox, Label, Edit, Button, RunBox };

constexpr DWORD kPathBox = ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kNameBox = ES_CENTER | ES_AUTOHSCROLL;
// Written by the program only; the user reads, selects and copies.
constexpr DWORD kRunBox = ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_VSCROLL;

struct ComponentRow {
    MainPart part;
    Kind kind;
    int inside;  // the enclosing group box's control id, 0 for the window
    LayoutRect place;  // in the enclosing box's client area, in 96-DPI pixels
    const char* text;
    DWORD style;  // the kind's own styles, on top of those every component of the kind has
};

constexpr int In(MainPart p) { return static_cast<int>(p); }

// In layout order, which is also the order of creation and so of the tab stops.
constexpr ComponentRow kLayout[] = {
    {MainPart::分组框1, Kind::GroupBox, 0, {8, 8, 488, 64}, "第一步：加载ffmpeg", 0},
    {MainPart::程序目录, Kind::Edit, In(MainPart::分组框1), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::加载, Kind::Button, In(MainPart::分组框1), {401, 20, 80, 30}, "加载", 0},
    {MainPart::分组框2, Kind::GroupBox, 0, {8, 76, 488, 64}, "第二步：打开MP4文件", 0},
    {MainPart::视频目录, Kind::Edit, In(MainPart::分组框2), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::打开文件, Kind::Button, In(MainPart::分组框2), {401, 20, 80, 30}, "打开文件", 0},
    {MainPart::分组框4, Kind::GroupBox, 0, {8, 145, 488, 64}, "第三步：选择保存目录", 0},
    {MainPart::保存目录, Kind::Edit, In(MainPart::分组框4), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::选择目录, Kind::Button, In(MainPart::分组框4), {401, 20, 80, 30}, "选择保存目录", 0},
    {MainPart::分组框3, Kind::GroupBox, 0, {8, 215, 488, 64}, "第四步：生成", 0},
    // The labels take the room between the boxes, so that their texts fit (the boxes keep their places).
    {MainPart::透明标签2, Kind::Label, In(MainPart::分组框3), {4, 21, 59, 30}, "m3u8名称：", 0},
    {MainPart::m3u8名称, Kind::Edit, In(MainPart::分组框3), {63, 21, 64, 30}, "playlist", kNameBox},
    {MainPart::透明标签3, Kind::Label, In(MainPart::分组框3), {129, 21, 62, 30}, "视频名称：", 0},
    {MainPart::视频名称, Kind::Edit, In(MainPart::分组框3), {191, 21, 63, 30}, "", kNameBox},
    {MainPart::透明标签1, Kind::Label, In(MainPart::分组框3), {255, 21, 56, 30}, "切片间隔：", 0},
    {MainPart::切片时间, Kind::Edit, In(MainPart::分组框3), {311, 21, 40, 30}, "10", kNameBox},
    {MainPart::生成TS, Kind::Button, In(MainPart::分组框3), {360, 21, 57, 30}, "1.TS", 0},
    {MainPart::生成切片, Kind::Button, In(MainPart::分组框3), {424, 21, 59, 30}, "2.切片", 0},
    {MainPart::分组框5, Kind::GroupBox, 0, {8, 288, 488, 216}, "运行框", 0},
    // Above the run box, in the caption row, so that Tab reaches it before the box (which keeps Tab).
    {MainPart::停止, Kind::Button, In(MainPart::分组框5), {420, 0, 59, 16}, "停止", WS_DISABLED},
    {MainPart::运行命令框, Kind::RunBox, In(MainPart::分组框5), {7, 16, 472, 192}, "", kRunBox},
};
static_assert(sizeof kLayout / sizeof kLayout[0] == kMainPartCount, "one row per component");

struct MenuItem {
    const char* text;
    int command;
    bool visible;
    // WhileBusy: enabled only while a command runs; WhileIdle: grayed while one does.
    enum class Use { Always, WhileBusy, WhileIdle, Toggle } use;
};

// The items of the hidden top-level menu "工具".
constexpr MenuItem kToolsMenu[] = {
    {"生成jsd", kMenu生成jsd, true, MenuItem::Use::Always},
    {"发布到GitHub", kMenu发布, true, MenuItem::Use::WhileIdle},
    {"停止运行", kMenu停止运行, true, MenuItem::Use::WhileBusy},
    {"批量处理…", kMenu批量处理, true, MenuItem::Use::Always},
    {"总是转码为H.264", kMenu总是转码, true, MenuItem::Use::Toggle},
};

constexpr const char* kOutputTag = "73387040";
constexpr long long kOutputTagValue = 73387040;

MainWindow* g_mainWindow = nullptr;
HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

constexpr const char* kPreviousProc = "Torvane.PreviousProc";

LRESULT CallPrevious(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPreviousProc));
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

void Subclass(HWND hwnd, WNDPROC proc) {
    SetPropA(hwnd, kPreviousProc, reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// A group box is the parent of the components inside it; what they tell their parent belongs to the window.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_DROPFILES:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
    case WM_ERASEBKGND: {
        // A group box erases nothing of its own; as a parent it must, or its inside shows garbage.
        RECT inside;
        GetClientRect(hwnd, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, WhiteBrush());
        return 1;
    }
    case WM_NCDESTROY:
        RemovePropA(hwnd, kPreviousProc);
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// 切片时间 takes typed digits and minus signs only. Control characters (Backspace, Ctrl+V and the like) pass,
// so pasted text is not filtered.
LRESULT CALLBACK SegmentLengthProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR && wParam >= 32 && !((wParam >= '0' && wParam <= '9') || wParam == '-')) return 0;
    if (msg == WM_NCDESTROY) {
        LRESULT r = CallPrevious(hwnd, msg, wParam, lParam);
        RemovePropA(hwnd, kPreviousProc);
        return r;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// Created at its 96-DPI place; the window places every component at its own DPI afterwards.
HWND CreateComponent(HWND window, HWND parent, const ComponentRow& row) {
    const char* cls = "BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | row.style;
    DWORD exStyle = 0;
    switch (row.kind) {
    case Kind::GroupBox:
        style |= BS_GROUPBOX | WS_CLIPCHILDREN;
        exStyle = WS_EX_CONTROLPARENT;  // Tab walks into the components inside
        break;
    case Kind::Button:
        style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP;
        break;
    case Kind::Label:
        cls = "STATIC";
        // SS_NOTIFY makes the label take mouse input, so a right click on it does not reach the window.
        style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY;
        break;
    case Kind::Edit:
    case Kind::RunBox:
        cls = "EDIT";
        style |= WS_TABSTOP;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.part));
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    // The boxes are Unicode windows: a name (and the run's output) shows with its own characters even where
    // the ANSI code page has none for them.
    HWND hwnd = row.kind == Kind::RunBox || row.kind == Kind::Edit
                    ? CreateWindowExW(exStyle, L"EDIT", Own(row.text).c_str(), style, row.place.x, row.place.y,
                                      row.place.w, row.place.h, parent, menu, instance, nullptr)
                    : CreateWindowExA(exStyle, cls, row.text, style, row.place.x, row.place.y, row.place.w,
                                      row.place.h, parent, menu, instance, nullptr);
    if (!hwnd) return nullptr;
    if (row.kind == Kind::Edit || row.kind == Kind::RunBox) SendMessageA(hwnd, EM_LIMITTEXT, 0, 0);
    if (row.kind == Kind::GroupBox) Subclass(hwnd, GroupBoxProc);
    if (row.part == MainPart::切片时间) Subclass(hwnd, SegmentLengthProc);
    return hwnd;
}

}  // namespace

MainWindow::MainWindow() = default;
MainWindow::~MainWindow() = default;

MainWindow* TheMainWindow() { return g_mainWindow; }

HWND MainWindow::Part(MainPart part) const { return parts_[static_cast<size_t>(In(part) - kFirstMainPart)]; }

Text MainWindow::ReadText(MainPart part) const { return ReadName(Part(part)); }

void MainWindow::WriteText(MainPart part, std::string_view utf8) { WriteName(Part(part), utf8); }

void MainWindow::SetTag(MainPart part, Text tag) { tags_[static_cast<size_t>(In(part) - kFirstMainPart + 1)] = tag; }

std::optional<int> MainWindow::FindUnitByTag(long long value) const {
    for (size_t i = 0; i < tags_.size(); ++i)
        if (ParseDecimalTag(tags_[i]) == value) return static_cast<int>(i);
    return std::nullopt;
}

HWND MainWindow::Unit(int index) const { return index == 0 ? hwnd_ : parts_[static_cast<size_t>(index - 1)]; }

LRESULT MainWindow::OnCreate() {
    for (const ComponentRow& row : kLayout) {
        HWND parent = row.inside ? Part(static_cast<MainPart>(row.inside)) : hwnd_;
        HWND hwnd = CreateComponent(hwnd_, parent, row);
        if (!hwnd) return -1;
        parts_[static_cast<size_t>(In(row.part) - kFirstMainPart)] = hwnd;
    }
    dpi_ = DpiOf(hwnd_);
    LayOut(false);
    SizeAndCentre(hwnd_, {kOuterWidth, kOuterHeight}, kWindowStyle, dpi_);
    DragAcceptFiles(hwnd_, TRUE);
    console_ = std::make_unique<ConsoleView>(hwnd_);
    taskbar_ = std::make_unique<TaskbarProgress>(hwnd_);
    g_mainWindow = this;
    LoadSettings(*this);
    return 0;
}

void MainWindow::OnDropFiles(HDROP drop) {
    POINT at{};
    DragQueryPoint(drop, &at);
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    TextList names;
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        names.push_back(Utf8(path));
    }
    DragFinish(drop);
    // The point is in the window's client area; a group box's place says which folder a dropped folder sets.
    std::optional<MainPart> group;
    for (MainPart g : {MainPart::分组框1, MainPart::分组框4}) {
        RECT r;
        GetWindowRect(Part(g), &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        if (PtInRect(&r, at)) group = g;
    }
    OnDropped(*this, names, group);
}

// The box a run writes to, found by the tag just given to it.
HWND MainWindow::FindOutputBox() const {
    auto unit = FindUnitByTag(kOutputTagValue);
    if (!unit) ReportFatalError({false, 0, "未找到指定标记的组件", kUnitConsole, 1});
    HWND box = Unit(*unit);
    char cls[16] = {};
    GetClassNameA(box, cls, sizeof cls);
    if (lstrcmpiA(cls, "EDIT") != 0) ReportFatalError({true, 5, "数据或数组类型不匹配", kUnitConsole, 2});
    return box;
}

void MainWindow::OnCommand(int id) {
    switch (id) {
    case In(MainPart::加载): OnLoadClicked(*this); break;
    case In(MainPart::打开文件): OnOpenFileClicked(*this); break;
    case In(MainPart::选择目录): OnChooseOutputClicked(*this); break;
    case In(MainPart::生成TS): OnTsClicked(*this); break;
    case In(MainPart::生成切片): OnSegmentClicked(*this); break;
    case In(MainPart::停止):
    case kMenu停止运行: StopRun(); break;
    case kMenu生成jsd: OpenLinkFromMenu(*this); break;
    case kMenu发布: OnPublishClicked(*this); break;
    case kMenu总是转码: alwaysConvert_ = !alwaysConvert_; break;
    case kMenu批量处理: OpenBatch(*this, {}); break;
    default: break;  // IDOK from Enter: there is no default button
    }
}

// Every component at its place for the window's DPI, in a font made for it. The labels share one font, the
// largest in which each of them fits; a button whose caption would not fit gets a smaller one of its own.
void MainWindow::LayOut(bool redraw) {
    fonts_.Reset(dpi_);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Standard()), redraw);
    int labelHeight = fonts_.StandardHeight();
    for (const ComponentRow& row : kLayout) {
        PlaceScaled(Part(row.part), row.place, dpi_);
        if (row.kind == Kind::Label)
            labelHeight = std::min(labelHeight, fonts_.FittingHeight(Part(row.part), row.text, row.place.w));
    }
    for (const ComponentRow& row : kLayout) {
        HWND part = Part(row.part);
        HFONT font = fonts_.Standard();
        if (row.kind == Kind::Label) font = fonts_.Get(labelHeight);
        if (row.kind == Kind::Button) font = fonts_.ButtonFont(part, row.text, row.place.w);
        SendMessageA(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
    fonts_.ReleaseOld();
}

// The window moved to a monitor with another DPI (or the DPI changed): it takes the place the system suggests
// and lays itself out again.
void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    TakeSuggestedRect(hwnd_, suggested);
    LayOut(true);
}

// Like a dialog, the window gives the focus back to the component that had it when it was deactivated.
void MainWindow::OnActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    } else if (!HIWORD(wParam)) {
        SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : Part(MainPart::程序目录));
    }
}

LRESULT MainWindow::OnCtlColor(HDC dc, HWND control, bool edit) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // Labels draw on the white of the group box behind them.
    if (!edit && GetParent(control) != hwnd_) SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(WhiteBrush());
}

// Closing while a command runs would leave its output half-written: the user decides, and Yes stops it first.
void MainWindow::OnClose() {
    if (Running()) {
        int answer = MessageBoxA(hwnd_, "命令仍在运行，退出将停止它。确定退出吗？", "Torvane", MB_YESNO | MB_TASKMODAL);
        if (answer != IDYES) return;
        StopRun();
    }
    DestroyWindow(hwnd_);
}

void MainWindow::StartJob(Job job, JobDone then) {
    AppState& app = App();
    app.lastCommand = job.command;
    SetTag(MainPart::运行命令框, kOutputTag);
    job.outputs.started = FileTimeNow();
    RemoveStaleOutputs(job.outputs);
    RunRequest request{job.command,
                       job.steps,
                       job.workingFolder,
                       Join({ProgramFolder(), "\\logs"}),
                       job.logKind,
                       ToUtf16(job.preface, CP_ACP),
                       job.environment};
    HWND box = FindOutputBox();
    run_.reset();  // the last run has ended; its threads are done
    std::shared_ptr<OutputSink> sink;
    run_ = ConsoleRun::Start(request, hwnd_, sink);
    console_->Show(box, sink);
    job_ = std::move(job);
    afterJob_ = std::move(then);
    percent_.reset();
    phase_ = run_ ? RunPhase::Running : RunPhase::Failed;
    ShowRunState();
    CopyToClipboard(app.lastCommand);
    // A run that could not start has ended too: whoever waits for it (a batch) goes on.
    if (!run_ && afterJob_) {
        JobDone failed = std::move(afterJob_);
        afterJob_ = nullptr;
        JobVerdict verdict;
        verdict.phase = RunPhase::Failed;
        failed(*this, verdict);
    }
}

void MainWindow::StartCapture(const CaptureRequest& request, const Text& caption, CaptureDone then) {
    captureCaption_ = caption;
    afterCapture_ = std::move(then);
    capture_ = CaptureRun::Start(request, hwnd_);
    ShowRunState();
}

void MainWindow::StopRun() {
    if (capture_) {
        capture_.reset();
        afterCapture_ = nullptr;
        ShowRunState();
        return;
    }
    if (!Running()) return;
    run_->Stop();
    phase_ = RunPhase::Stopped;
    RemovePartialOutputs(job_.outputs);
    ShowRunState();
    JobDone then = std::move(afterJob_);
    afterJob_ = nullptr;
    JobVerdict stopped;
    stopped.phase = RunPhase::Stopped;
    if (then) then(*this, stopped);
}

void MainWindow::OnOutput(WPARAM msg, LPARAM sink) {
    if (msg == WM_APP_OUTPUT_READY)
        console_->OnReady(reinterpret_cast<OutputSink*>(sink));
    else
        console_->OnFlush();
    if (!Running()) return;
    auto percent = console_->Percent();
    if (percent != percent_) {
        percent_ = percent;
        ShowRunState();
    }
}

void MainWindow::OnRunEnded(ConsoleRun* run) {
    if (run != run_.get() || !Running()) return;  // a stopped run has been dealt with already
    JobVerdict verdict = JudgeJob(job_, run_->Outcome(), console_->Times(), console_->Text());
    phase_ = verdict.phase;
    exitCode_ = verdict.exitCode;
    for (const std::u16string& note : verdict.notes) console_->AddNote(note);
    if (verdict.removeOutputs) RemovePartialOutputs(job_.outputs);
    // Between a batch's videos the window goes on showing the batch, until the batch says it is over.
    if (batchLabel_.empty()) ShowRunState();
    if (verdict.notice && !job_.noticeToCaller) ShowInfoBox(*verdict.notice);
    JobDone then = std::move(afterJob_);
    afterJob_ = nullptr;
    if (then) then(*this, verdict);
}

void MainWindow::AddRunNote(const std::u16string& line) { console_->AddNote(line); }

void MainWindow::OnCaptureEnded(CaptureRun* capture) {
    if (capture != capture_.get() || !capture_) return;  // stopped: nothing follows
    std::unique_ptr<CaptureRun> ended = std::move(capture_);
    CaptureDone then = std::move(afterCapture_);
    afterCapture_ = nullptr;
    // "停止" is of no use between the look and the job that follows it, so it gives up the focus; the user who
    // tabbed to it during the look finds it there again once that job runs.
    bool stopHadFocus = GetFocus() == Part(MainPart::停止);
    ShowRunState();
    if (then) then(*this, ended->Result());
    if (stopHadFocus && Busy()) SetFocus(Part(MainPart::停止));
}

void MainWindow::SetBatchProgress(Text label, std::optional<int> percent) {
    batchLabel_ = std::move(label);
    batchPercent_ = percent;
    ShowRunState();
}

void MainWindow::ShowRunState() {
    Text caption = capture_ ? captureCaption_ : RunCaption(phase_, percent_, exitCode_);
    Text title = WindowTitle(phase_, percent_);
    std::optional<int> taskbarPercent = percent_;
    // A batch tells where the whole of it is, rather than where the video of the moment is.
    if (!batchLabel_.empty() && Running()) {
        Text label = Recode(batchLabel_, CP_UTF8, CP_ACP);
        caption = Join({"运行框（批量运行中：", label, "）"});
        title = Join({"批量 ", label, " - Torvane"});
        taskbarPercent = batchPercent_;
    }
    ShowWindowText(Part(MainPart::分组框5), caption);
    ShowWindowText(hwnd_, title);
    taskbar_->Show(phase_, taskbarPercent);
    bool busy = Busy();
    // A button that loses its use also loses the focus, to the next tab stop, so the keyboard is not stranded.
    HWND focus = GetFocus();
    for (MainPart button : {MainPart::生成TS, MainPart::生成切片, MainPart::停止}) {
        bool enable = (button == MainPart::停止) == busy;
        if (!enable && focus == Part(button)) SetFocus(GetNextDlgTabItem(hwnd_, focus, FALSE));
        EnableWindow(Part(button), enable);
    }
}

void MainWindow::OnDestroy() {
    if (!console_) return;  // creation failed half-way: nothing was shown, so nothing is saved
    SaveSettings(*this);
    // From here on nothing reaches the run box: the components go away with the window. A run still going
    // (the window was destroyed without being asked to close) ends with it.
    console_->Detach();
    capture_.reset();
    run_.reset();
    g_mainWindow = nullptr;
    PostQuitMessage(0);
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (FatalErrorRaised()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        w->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: return w->OnCreate();
    case WM_COMMAND: w->OnCommand(LOWORD(wParam)); return 0;
    case WM_CLOSE: w->OnClose(); return 0;
    case WM_DROPFILES: w->OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_RBUTTONDOWN: ShowToolsMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
    case WM_ACTIVATE: w->OnActivate(wParam); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return w->OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), false);
    case WM_CTLCOLOREDIT: return w->OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
    case WM_APP_OUTPUT_READY:
    case WM_APP_OUTPUT_FLUSH: w->OnOutput(msg, lParam); return 0;
    case WM_APP_RUN_ENDED: w->OnRunEnded(reinterpret_cast<ConsoleRun*>(lParam)); return 0;
    case WM_APP_CAPTURE_ENDED: w->OnCaptureEnded(reinterpret_cast<CaptureRun*>(lParam)); return 0;
    case WM_DPICHANGED: w->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_DESTROY: w->OnDestroy(); return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete w;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON, 32, 32, 0));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = WhiteBrush();
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExA(&wc) != 0;
}

MainWindow* MainWindow::Open() {
    auto* w = new MainWindow();
    // WM_CREATE sizes it for its DPI and centres it.
    HWND hwnd = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, kWindowStyle, 0, 0, kOuterWidth, kOuterHeight,
                                nullptr, nullptr, GetModuleHandleA(nullptr), w);
    if (!hwnd) return nullptr;  // WM_NCDESTROY has freed w
    AdoptWindowKeys(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    return w;
}

void ShowToolsMenu(int, int, WPARAM) {
    MainWindow* w = TheMainWindow();
    if (!w) return;
    HMENU popup = CreatePopupMenu();
    for (const MenuItem& item : kToolsMenu) {
        if (!item.visible) continue;
        bool enabled = (item.use != MenuItem::Use::WhileBusy || w->Busy()) &&
                       (item.use != MenuItem::Use::WhileIdle || !w->Busy());
        bool checked = item.use == MenuItem::Use::Toggle && w->AlwaysConvert();
        UINT flags = MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? MF_CHECKED : 0);
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(item.command), item.text);
    }
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x + 3, at.y + 3, 0, w->hwnd(), nullptr);
    DestroyMenu(popup);
}

}  // namespace torvane
