#include "app/main_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/batch_host.h"
#include "app/job_buttons.h"
#include "app/main_components.h"
#include "app/publish_button.h"
#include "app/storage_button.h"
#include "app/send_to.h"
#include "app/settings_file.h"
#include "app/step_buttons.h"
#include "app/tools_menu.h"
#include "common/dpi.h"
#include "common/messages.h"
#include "common/ui.h"
#include "console/output_pump.h"
#include "link/link_window.h"

namespace torvane {

namespace {

// The window's outer size on a 96-DPI display; at another DPI its client area is scaled.
constexpr int kOuterWidth = 508;
constexpr int kOuterHeight = 539;
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kIconResource = 1;

MainWindow* g_mainWindow = nullptr;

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
    for (const ComponentRow& row : kMainLayout) {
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
    case kMenu存储设置: OpenStorageFromMenu(*this); break;
    case kMenu上传: OnUploadClicked(*this); break;
    case kMenu关于: ShowAbout(hwnd_); break;
    case kMenu总是转码: alwaysConvert_ = !alwaysConvert_; break;
    case kMenu多码率: ladder_ = !ladder_; break;
    case kMenu批量处理: OpenBatch(*this, {}); break;
    case kMenu发送到: SetSendTo(!SendToHasTorvane()); break;
    default: break;  // IDOK from Enter: there is no default button
    }
}

// Every component at its place for the window's DPI, in a font made for it. The labels share one font, the
// largest in which each of them fits; a button whose caption would not fit gets a smaller one of its own.
void MainWindow::LayOut(bool redraw) {
    fonts_.Reset(dpi_);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Standard()), redraw);
    int labelHeight = fonts_.StandardHeight();
    for (const ComponentRow& row : kMainLayout) {
        PlaceScaled(Part(row.part), row.place, dpi_);
        if (row.kind == Kind::Label)
            labelHeight = std::min(labelHeight, fonts_.FittingHeight(Part(row.part), row.text, row.place.w));
    }
    for (const ComponentRow& row : kMainLayout) {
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

}  // namespace torvane
