// Places and sizes at a display's DPI. Pure.
//
// Every layout table is written in the pixels of a 96-DPI display; a window shows it at its own DPI by scaling
// each edge by DPI / 96, so that neighbouring components stay neighbours whatever the rounding.
#pragma once

#include <functional>

namespace torvane {

inline constexpr unsigned kLayoutDpi = 96;

// value × dpi / 96, rounded to the nearest pixel (halves away from zero).
int ScaleToDpi(int value, unsigned dpi);

// A component's place and size in its parent.
struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle whose edges are the scaled edges of `r`.
LayoutRect ScaleToDpi(const LayoutRect& r, unsigned dpi);

// The largest font height, from `standard` down to `smallest` (pixels), at which a text `widthAt(height)` pixels
// wide fits in `available` pixels; `smallest` when none does.
int FittingHeight(int standard, int smallest, int available, const std::function<int(int)>& widthAt);

}  // namespace torvane
