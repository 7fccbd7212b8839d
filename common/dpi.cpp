/*
 * Resolves user32's per-DPI functions at run time, falling back to the screen's device caps or the
 * classic calls when they are absent, and uses them to size windows and controls laid out at
 * kLayoutDpi. WindowFonts caches fonts by pixel height, built from the stock GUI font. Reset must
 * run before Get or FittingHeight, since it sets the DPI, base font and standard height. Fonts
 * replaced by a Reset are deleted only at the following Reset or Clear.
 */
#include "common/dpi.h"

#include <cstdlib>

namespace torvane {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// GetProcAddress gives null when the export is absent, so every caller checks the pointer before
// use.
template <typename Fn>
Fn User32(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    // A zero answer falls back to kLayoutDpi, so Reset never divides by zero in MulDiv.
    return dpi ? dpi : kLayoutDpi;
}

// The DPI the system's stock fonts were made for.
UINT SystemDpi() {
    // Static, so the lookup happens once per process.
    static auto getDpiForSystem = User32<GetDpiForSystemFn>("GetDpiForSystem");
    return getDpiForSystem ? getDpiForSystem() : ScreenDpi();
}

int TextWidth(HWND control, HFONT font, const Text& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

}  // namespace

UINT DpiOf(HWND window) {
    static auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    // A zero from GetDpiForWindow, as for a bad handle, also falls back to the screen DPI.
    UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi ? dpi : ScreenDpi();
}

SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
    static auto adjustForDpi = User32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, client.cx, client.cy};
    // If the DPI-aware call is missing or fails, the frame is measured by the classic call without
    // the dpi argument.
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

void PlaceScaled(HWND control, const LayoutRect& r, UINT dpi) {
    LayoutRect s = ScaleToDpi(r, dpi);
    SetWindowPos(control, nullptr, s.x, s.y, s.w, s.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeAndCentre(HWND window, SIZE outer96, DWORD style, UINT dpi) {
    // Only the client part is scaled: the frame at layout DPI is taken off, and OuterSize adds the
    // frame back at the target DPI.
    SIZE frame96 = OuterSize({0, 0}, style, 0, kLayoutDpi);
    SIZE outer = OuterSize({ScaleToDpi(outer96.cx - frame96.cx, dpi), ScaleToDpi(outer96.cy - frame96.cy, dpi)}, style,
                           0, dpi);
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TakeSuggestedRect(HWND window, const RECT& suggested) {
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowFonts::ReleaseOld() {
    for (auto& f : retired_)
        if (f.second != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(f.second);
    retired_.clear();
}

void WindowFonts::Reset(UINT dpi) {
    ReleaseOld();
    dpi_ = dpi;
    retired_ = std::move(fonts_);
    fonts_.clear();
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof base_, &base_);
    // The stock height is in pixels at the system DPI; it is brought back to layout DPI before
    // scaling to this window's DPI.
    int height96 = MulDiv(std::abs(base_.lfHeight), kLayoutDpi, SystemDpi());
    standardHeight_ = ScaleToDpi(height96, dpi);
}

HFONT WindowFonts::Get(int height) {
    auto found = fonts_.find(height);
    if (found != fonts_.end()) return found->second;
    LOGFONTA lf = base_;
    // Negative: the height of the characters themselves, as the stock font gives it.
    lf.lfHeight = -height;
    lf.lfWidth = 0;
    HFONT font = CreateFontIndirectA(&lf);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));  // a stock font is never deleted
    // The fallback is cached too, so a failed creation is not retried.
    fonts_[height] = font;
    return font;
}

int WindowFonts::FittingHeight(HWND control, const Text& text, int width96) {
    // The bounds are the standard height and four fifths of it, for example 15 and 12 by integer
    // division; each probed height creates and caches a font.
    return torvane::FittingHeight(standardHeight_, standardHeight_ * 4 / 5, ScaleToDpi(width96, dpi_),
                                  [&](int h) { return TextWidth(control, Get(h), text); });
}

HFONT WindowFonts::ButtonFont(HWND button, const Text& caption, int width96) {
    // A button's frame takes a few pixels on each side.
    return Get(FittingHeight(button, caption, width96 - 8));
}

void WindowFonts::Clear() {
    ReleaseOld();
    // The swap puts the live fonts where the second ReleaseOld deletes them, leaving both maps
    // empty.
    retired_.swap(fonts_);
    ReleaseOld();
}

}  // namespace torvane
