/*
 * Checks whether a control shows a given text in full by comparing pixels. The control's screen
 * rectangle is captured, and its commonest colour is taken as the background. The text is then
 * drawn off-screen with the stock GUI font, at several heights and in each candidate colour. Each
 * drawing's ink pattern is slid across the capture, and the text counts as shown if at most two
 * pixels disagree. Both the capture and the drawings pass through Read, which turns a 32-bit
 * top-down DIB into COLORREFs.
 */
#include "tests/e2e/screen_text.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "common/scale.h"

namespace e2e {

namespace {

// Row-major grid: rgb holds w*h colours, with pixel (x, y) at index y*w+x. at checks no bounds, so
// callers keep x in [0,w) and y in [0,h).
struct Pixels {
    int w = 0, h = 0;
    std::vector<COLORREF> rgb;
    COLORREF at(int x, int y) const { return rgb[static_cast<size_t>(y * w + x)]; }
};

// Asks GetDIBits for 32 bits per pixel with a negative height, so row 0 is the top row and matches
// the indexing in Pixels.
Pixels Read(HDC dc, HBITMAP bitmap, int w, int h) {
    Pixels p;
    p.w = w;
    p.h = h;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> raw(static_cast<size_t>(w * h));
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), raw.data(), &info, DIB_RGB_COLORS);
    // Each DWORD holds blue in its low byte, then green, then red, so the channels are reordered:
    // 0x00FF8000 becomes RGB(255,128,0).
    for (DWORD v : raw) p.rgb.push_back(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
    return p;
}

// Copies the screen area under r, given in screen coordinates, into a memory bitmap of the same
// size. The bitmap is deselected from the DC before Read, because GetDIBits needs a bitmap that is
// not selected into a DC.
Pixels CaptureScreen(const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    Pixels p = Read(mem, bitmap, w, h);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return p;
}

// The colour most of the rectangle has.
COLORREF Background(const Pixels& p) {
    // Counts each exact colour. Only a strictly larger count replaces best, and the map iterates
    // in key order, so a tie goes to the lowest COLORREF. An empty grid gives white.
    std::map<COLORREF, int> counts;
    for (COLORREF c : p.rgb) ++counts[c];
    COLORREF best = RGB(255, 255, 255);
    int most = -1;
    for (auto& [c, n] : counts)
        if (n > most) best = c, most = n;
    return best;
}

// The text drawn by the driver in the program's font face at `height` pixels, on `background`.
Pixels Draw(const std::string& text, int height, COLORREF color, COLORREF background) {
    // Starts from the stock GUI font's LOGFONT and changes only its size. A negative lfHeight asks
    // for that character height in pixels, and lfWidth 0 lets the width follow from it.
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -height;
    lf.lfWidth = 0;
    HFONT font = CreateFontIndirectA(&lf);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = SelectObject(mem, font);
    SIZE size{};
    GetTextExtentPoint32A(mem, text.c_str(), static_cast<int>(text.size()), &size);
    // The bitmap is the text's extent plus 2 pixels on every side, and the text is drawn at (2,2),
    // so glyphs that reach the extent's edge are not clipped.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx + 4, size.cy + 4);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    RECT all{0, 0, size.cx + 4, size.cy + 4};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    // Transparent mode leaves the fill untouched under the glyphs. Every non-glyph pixel is
    // therefore exactly background, which Appears relies on when it sorts pixels into ink and
    // non-ink.
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, color);
    TextOutA(mem, 2, 2, text.c_str(), static_cast<int>(text.size()));
    SelectObject(mem, oldBitmap);
    Pixels p = Read(mem, bitmap, size.cx + 4, size.cy + 4);
    SelectObject(mem, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return p;
}

// Two colours differ when the sum of their per-channel distances exceeds 96. Black against white
// gives 765 and differs; RGB(100,100,100) against RGB(130,130,130) gives 90 and does not.
bool Differs(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b)) >
           96;
}

// Whether the drawn text's ink (its pixels unlike the background) appears in the screen's pixels at some place,
// pixel for pixel but for two.
bool Appears(const Pixels& screen, const Pixels& drawn, COLORREF background) {
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x)
            if (Differs(drawn.at(x, y), background)) ink.push_back({x, y});
    // A drawing with no ink at all counts as shown.
    if (ink.empty()) return true;
    int left = drawn.w, top = drawn.h, right = 0, bottom = 0;
    for (auto [x, y] : ink) left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
                             bottom = std::max(bottom, y);
    // Tries every offset that keeps the ink's bounding box inside the capture. dy starts at -top,
    // so the box's top row lands on screen row 0, and stops before its bottom row would pass the
    // last row. The whole box is compared, not only the ink, so stray screen ink inside the box
    // also counts as a miss. The inner loops stop once misses exceed 2.
    for (int dy = -top; dy + bottom < screen.h; ++dy) {
        for (int dx = -left; dx + right < screen.w; ++dx) {
            int misses = 0;
            for (int y = top; y <= bottom && misses <= 2; ++y)
                for (int x = left; x <= right && misses <= 2; ++x)
                    misses += Differs(drawn.at(x, y), background) != Differs(screen.at(x + dx, y + dy), background);
            if (misses <= 2) return true;
        }
    }
    // Also reached when the capture is narrower or shorter than the ink's box, because then no
    // offset fits.
    return false;
}

}  // namespace

UINT DisplayDpi() {
    HDC screen = GetDC(nullptr);
    UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool ShowsWholeText(HWND control, const std::string& text, UINT dpi, bool disabled) {
    if (text.empty()) return true;
    RECT r{};
    GetWindowRect(control, &r);
    Pixels screen = CaptureScreen(r);
    COLORREF background = Background(screen);
    // A disabled caption is drawn in gray, as the system's colours say: in one or the other.
    std::vector<COLORREF> colors{RGB(0, 0, 0)};
    if (disabled) colors = {GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_3DSHADOW)};
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // The GUI font's pixel height is rescaled by 96 over the display's DPI, and the result is
    // passed to ScaleToDpi with the caller's dpi.
    int standard = torvane::ScaleToDpi(MulDiv(std::abs(lf.lfHeight), 96, static_cast<int>(DisplayDpi())), dpi);
    // Tries the tallest height first, down to four fifths of it: a standard of 15 tries 15, 14, 13
    // and 12, each in every colour, and returns on the first match.
    for (int height = standard; height >= standard * 4 / 5; --height)
        for (COLORREF color : colors)
            if (Appears(screen, Draw(text, height, color, background), background)) return true;
    return false;
}

}  // namespace e2e
