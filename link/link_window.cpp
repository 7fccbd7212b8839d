#include "link/link_window.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/dpi.h"
#include "common/messages.h"
#include "common/ui.h"
#include "link/cdn_link.h"
#include "link/link_check.h"
#include "link/player_code.h"
#include "jobs/player_page.h"
#include "link/link_layout.h"

namespace torvane {

namespace {

// The window's outer size on a 96-DPI display; at another DPI its client area is scaled.
constexpr int kOuterWidth = 380;
constexpr int kOuterHeight = 370;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The CDN box's list opens below it, this high.
constexpr int kComboListHeight = 150;

enum class Kind { Caption, Edit, Button, Status, Combo };

struct ComponentRow {
    LinkPart part;
    Kind kind;
    LayoutRect place;  // in the client area, in 96-DPI pixels
    const char* text;
};

// In the order of creation, which is the order of the tab stops: the link's pieces, then what is done with it.
// What came with the version, the CDN and the check lies below the status line.
constexpr ComponentRow kLayout[] = {
    {LinkPart::透明标签1, Kind::Caption, {8, 16, 88, 24}, "GitHub用户名："},
    {LinkPart::编辑框1, Kind::Edit, {104, 16, 232, 32}, ""},
    {LinkPart::透明标签2, Kind::Caption, {8, 56, 88, 24}, "GitHub库名："},
    {LinkPart::编辑框2, Kind::Edit, {104, 56, 232, 32}, ""},
    {LinkPart::透明标签3, Kind::Caption, {8, 96, 88, 24}, "文件目录："},
    {LinkPart::编辑框3, Kind::Edit, {104, 96, 232, 32}, ""},
    {LinkPart::透明标签5, Kind::Caption, {8, 212, 88, 24}, "版本："},
    {LinkPart::编辑框4, Kind::Edit, {104, 212, 232, 32}, ""},
    {LinkPart::透明标签6, Kind::Caption, {8, 252, 88, 24}, "CDN地址："},
    {LinkPart::组合框1, Kind::Combo, {104, 252, 232, 32}, ""},
    {LinkPart::按钮1, Kind::Button, {104, 141, 232, 32}, "生成并复制"},
    {LinkPart::透明标签4, Kind::Status, {104, 176, 240, 24}, ""},
    {LinkPart::按钮2, Kind::Button, {104, 294, 112, 32}, "检查链接"},
    {LinkPart::按钮3, Kind::Button, {224, 294, 112, 32}, "复制播放代码"},
};
static_assert(sizeof kLayout / sizeof kLayout[0] == kLinkPartCount, "one row per component");

// The open link window, one at a time, and the hidden window that owns it.
HWND g_linkWindow = nullptr;
HWND g_owner = nullptr;

const ComponentRow& RowOf(LinkPart part) {
    return *std::find_if(std::begin(kLayout), std::end(kLayout), [&](const ComponentRow& r) { return r.part == part; });
}

class LinkWindow {
public:
    explicit LinkWindow(const LinkWindowStart& start) : start_(start) {}

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND Part(LinkPart part) const { return GetDlgItem(hwnd_, static_cast<int>(part)); }
    void Fill();

private:
    void OnCreate();
    void LayOut(bool redraw);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id, int code);
    void CopyCdnLink();
    void CheckLink();
    void CopyPlayer();
    void OnCheckProgress(int done, int total);
    void OnCheckEnded(LinkCheck* check);
    void SetStatus(const Text& text);
    // The link of the boxes, its base in `base`; none when the user or repository box is empty (silently, as
    // for the first link window) or the CDN box holds no base (the status line says so).
    std::optional<Text> Link(Text& base);

    HWND hwnd_ = nullptr;
    UINT dpi_ = kLayoutDpi;
    WindowFonts fonts_;
    LinkWindowStart start_;
    std::unique_ptr<LinkCheck> check_;
};

bool IsOtherWindow(HWND hwnd) { return hwnd != g_linkWindow && hwnd != g_owner; }

// A box's text (code page 936) as the UTF-8 a URL carries.

void LinkWindow::OnCreate() {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
    for (const ComponentRow& row : kLayout) {
        const char* cls = "STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (row.kind) {
        case Kind::Caption: style |= SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX; break;
        // A long answer ends in "..." rather than being cut in the middle of a character.
        case Kind::Status: style |= SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS; break;
        case Kind::Edit:
            cls = "EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case Kind::Combo:
            cls = "COMBOBOX";
            style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
            break;
        case Kind::Button:
            cls = "BUTTON";
            style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP;
            break;
        }
        // The boxes are Unicode windows: a folder's name shows whole, whatever the code page holds.
        int height = row.kind == Kind::Combo ? kComboListHeight : row.place.h;
        auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.part));
        HWND hwnd = row.kind == Kind::Edit ? CreateWindowExW(exStyle, L"EDIT", Own(row.text).c_str(), style, row.place.x,
                                                             row.place.y, row.place.w, height, hwnd_, menu, instance, nullptr)
                                           : CreateWindowExA(exStyle, cls, row.text, style, row.place.x, row.place.y,
                                                             row.place.w, height, hwnd_, menu, instance, nullptr);
        if (row.kind == Kind::Edit) SendMessageA(hwnd, EM_LIMITTEXT, 0, 0);
        if (row.kind == Kind::Combo)
            for (const char* host : kCdnHosts) SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(host));
    }
    dpi_ = DpiOf(hwnd_);
    LayOut(false);
    SizeAndCentre(hwnd_, {kOuterWidth, kOuterHeight}, kWindowStyle, dpi_);
}

// As the main window does: the layout at the window's DPI, the captions in one font in which each fits, a
// button's caption made smaller where it would not fit.
void LinkWindow::LayOut(bool redraw) { LayOutForm(hwnd_, kLayout, fonts_, dpi_, kComboListHeight, redraw); }

void LinkWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    TakeSuggestedRect(hwnd_, suggested);
    LayOut(true);
    SetStatus(ReadWindowText(Part(LinkPart::透明标签4)));
}

void LinkWindow::Fill() {
    WriteName(Part(LinkPart::编辑框1), start_.user);
    WriteName(Part(LinkPart::编辑框2), start_.repository);
    WriteName(Part(LinkPart::编辑框3), start_.directory);
    WriteName(Part(LinkPart::编辑框4), start_.version);
    WriteWindowText(Part(LinkPart::组合框1), CdnBoxText(start_.cdnBase.empty() ? kDefaultCdnBase : start_.cdnBase));
}

void LinkWindow::SetStatus(const Text& text) {
    HWND status = Part(LinkPart::透明标签4);
    HFONT font = fonts_.Get(fonts_.FittingHeight(status, text, RowOf(LinkPart::透明标签4).place.w));
    SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    WriteWindowText(status, text);
}

std::optional<Text> LinkWindow::Link(Text& base) {
    for (LinkPart box : {LinkPart::编辑框1, LinkPart::编辑框2})
        if (ReadName(Part(box)).empty()) return std::nullopt;
    auto typed = CdnBase(ReadWindowText(Part(LinkPart::组合框1)));
    if (!typed) {
        SetStatus("CDN地址无效");
        return std::nullopt;
    }
    base = *typed;
    if (start_.remember)
        start_.remember({ReadName(Part(LinkPart::编辑框1)), ReadName(Part(LinkPart::编辑框2)), base});
    CdnLinkParts parts{ReadName(Part(LinkPart::编辑框1)), ReadName(Part(LinkPart::编辑框2)),
                       ReadName(Part(LinkPart::编辑框4)), ReadName(Part(LinkPart::编辑框3)),
                       PlaylistFile(start_.playlistName)};
    return ComposeCdnLink(base, parts);
}

void LinkWindow::CopyCdnLink() {
    Text base;
    auto link = Link(base);
    if (!link) return;
    CopyToClipboard(*link);
    SetStatus("生成链接并复制成功");
}

void LinkWindow::CheckLink() {
    Text base;
    auto link = Link(base);
    if (!link) return;
    check_ = LinkCheck::Start(*link, hwnd_);
    SetStatus(CheckProgress(0, -1));
}

void LinkWindow::CopyPlayer() {
    Text base;
    auto link = Link(base);
    if (!link) return;
    auto kind = AskPlayerCode(hwnd_, Part(LinkPart::按钮3));
    if (!kind) return;
    if (*kind == PlayerCode::Iframe) {
        CopyToClipboard(IframeCode(PageUrl(*link), u8"视频"));
        SetStatus("嵌入代码已复制");
        return;
    }
    CopyToClipboard(PlayerFragment(base, *link));
    SetStatus("播放代码已复制");
}

void LinkWindow::OnCheckProgress(int done, int total) {
    if (check_) SetStatus(CheckProgress(done, total));
}

void LinkWindow::OnCheckEnded(LinkCheck* check) {
    if (!check_ || check != check_.get()) return;  // an earlier check, ended by a newer one
    SetStatus(CheckStatus(check_->Result()));
    check_.reset();
}

void LinkWindow::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    switch (static_cast<LinkPart>(id)) {
    case LinkPart::按钮1: CopyCdnLink(); break;
    case LinkPart::按钮2: CheckLink(); break;
    case LinkPart::按钮3: CopyPlayer(); break;
    default: break;
    }
}

// The windows the link window disabled while it is open; it is modal for the whole program.
std::vector<NotedWindow> g_disabled;

// Runs before the link window goes away, so that the system hands the activation back to the main window.
void RestoreOthers() { RestoreWindows(g_disabled); }

LRESULT CALLBACK LinkWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (FatalErrorRaised()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<LinkWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        w->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<LinkWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: w->OnCreate(); return 0;
    case WM_COMMAND: w->OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_APP_CHECK_PROGRESS: w->OnCheckProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_APP_CHECK_ENDED: w->OnCheckEnded(reinterpret_cast<LinkCheck*>(lParam)); return 0;
    case WM_DPICHANGED: w->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        if (msg == WM_CTLCOLORSTATIC) SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_CLOSE:
        RestoreOthers();
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Closing the window ends a check under way.
        w->check_.reset();
        RestoreOthers();
        if (hwnd == g_linkWindow) g_linkWindow = nullptr;
        return 0;
    case WM_NCDESTROY: SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

static bool RegisterLinkWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LinkWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kLinkWindowClass;
    return RegisterClassExA(&wc) != 0;
}

void OpenLinkWindow(const LinkWindowStart& start) {
    // Registered when first needed: start-up registers only the main window's class, on the way to its first paint.
    static const bool registered = RegisterLinkWindowClass(GetModuleHandleW(nullptr));
    if (!registered) return;
    if (g_linkWindow) {
        ShowWindow(g_linkWindow, IsIconic(g_linkWindow) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(g_linkWindow);
        return;
    }
    // Owned by the caller's frame: the window object outlives the window, which the loop below waits for.
    LinkWindow window(start);
    // WM_CREATE sizes it for its DPI and centres it.
    HWND hwnd = CreateWindowExA(0, kLinkWindowClass, kLinkWindowTitle, kWindowStyle, 0, 0, kOuterWidth, kOuterHeight,
                                start.owner, nullptr, GetModuleHandleA(nullptr), &window);
    if (!hwnd) return;
    g_linkWindow = hwnd;
    g_owner = start.owner;
    window.Fill();
    g_disabled = DisableTopLevelWindows(IsOtherWindow);
    AdoptWindowKeys(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(window.Part(LinkPart::编辑框1));

    MSG msg;
    while (IsWindow(hwnd)) {
        int got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
            break;
        }
        if (HandleWindowKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace torvane
