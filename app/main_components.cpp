#include "app/main_components.h"

#include "common/encoding.h"

namespace torvane {

HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

namespace {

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

}  // namespace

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

}  // namespace torvane
