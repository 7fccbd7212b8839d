// A window's DPI and the fonts made for it. Win32.
//
// The program is per-monitor DPI aware (its manifest says so): every window lays its table out at its own DPI
// and again when it moves to a monitor with another one (WM_DPICHANGED). The functions that tell a window's DPI
// arrived with Windows 10; on older systems the screen's DPI stands in.
#pragma once

#include <windows.h>

#include <map>

#include "common/scale.h"
#include "common/text.h"

namespace torvane {

UINT DpiOf(HWND window);

// The outer size of a window whose client area is `client` pixels, at `dpi`.
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

// Moves `control` to `r` (in 96-DPI units of its parent's client area) scaled to `dpi`.
void PlaceScaled(HWND control, const LayoutRect& r, UINT dpi);

// Sizes a top-level window whose outer size on a 96-DPI display is `outer96`: its client area scaled to `dpi`,
// its frame as the system makes it there, and centres it on the screen.
void SizeAndCentre(HWND window, SIZE outer96, DWORD style, UINT dpi);

// A window moved to a monitor with another DPI takes the rectangle the system suggests (WM_DPICHANGED).
void TakeSuggestedRect(HWND window, const RECT& suggested);

// The fonts of one window at one DPI: the system's GUI font (DEFAULT_GUI_FONT, as it would be at 96 DPI) scaled
// to the DPI, and smaller ones of the same face for captions that would not fit otherwise. It deletes them
// when it is reset for another DPI or destroyed; the controls must have been given other fonts by then.
class WindowFonts {
public:
    WindowFonts() = default;
    ~WindowFonts() { Clear(); }
    WindowFonts(const WindowFonts&) = delete;
    WindowFonts& operator=(const WindowFonts&) = delete;

    // Makes the fonts for `dpi`; what was made for another DPI stays alive until ReleaseOld, so that the
    // controls can be given the new ones first.
    void Reset(UINT dpi);
    // Deletes the fonts made before the last Reset, which no control uses any more.
    void ReleaseOld();
    int StandardHeight() const { return standardHeight_; }
    HFONT Standard() { return Get(standardHeight_); }
    // The font of that height (pixels), made once.
    HFONT Get(int height);
    // The height for a caption of `text` in `control`, whose room for it is `width96` pixels wide at 96 DPI: the
    // standard one, or the largest smaller one (down to four fifths of it) in which the text fits at the DPI.
    int FittingHeight(HWND control, const Text& text, int width96);
    // The font for a button of `width96` (at 96 DPI) with that caption: the standard one, or a smaller one in
    // which the caption fits between the button's frame.
    HFONT ButtonFont(HWND button, const Text& caption, int width96);

private:
    void Clear();

    LOGFONTA base_{};
    UINT dpi_ = kLayoutDpi;
    int standardHeight_ = 0;
    std::map<int, HFONT> fonts_, retired_;
};

// A small window laid out as data, as the link and storage windows are: rows of {part, kind, place, text}, kind an
// enumeration with Caption, Button and Combo among its values, each row's component the window's child of that id.
// Every component at its place for `dpi` (a combo box `comboList` high with its list open, its closed box as high as
// its row), the captions in one font in which each fits, a button's caption made smaller where it would not fit.
template <typename Row, size_t N>
void LayOutForm(HWND window, const Row (&rows)[N], WindowFonts& fonts, UINT dpi, int comboList, bool redraw) {
    using Kind = decltype(rows[0].kind);
    auto part = [&](const Row& row) { return GetDlgItem(window, static_cast<int>(row.part)); };
    fonts.Reset(dpi);
    int captionHeight = fonts.StandardHeight();
    for (const Row& row : rows) {
        LayoutRect place = row.place;
        if (row.kind == Kind::Combo) place.h = comboList;
        PlaceScaled(part(row), place, dpi);
        if (row.kind == Kind::Caption) {
            int fitting = fonts.FittingHeight(part(row), row.text, row.place.w);
            if (fitting < captionHeight) captionHeight = fitting;
        }
    }
    for (const Row& row : rows) {
        HFONT font = fonts.Standard();
        if (row.kind == Kind::Caption) font = fonts.Get(captionHeight);
        if (row.kind == Kind::Button) font = fonts.ButtonFont(part(row), row.text, row.place.w);
        SendMessageA(part(row), WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
        // The closed box as high as the edit boxes; its border takes 3 pixels above and below.
        if (row.kind == Kind::Combo)
            SendMessageA(part(row), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ScaleToDpi(row.place.h, dpi) - 6);
    }
    fonts.ReleaseOld();
}

}  // namespace torvane
