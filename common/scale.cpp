/*
 * Scales 96-DPI layout values to a display's DPI using integer rounding, and searches downward
 * through font heights for one at which a text fits.
 */
#include "common/scale.h"

namespace torvane {

int ScaleToDpi(int value, unsigned dpi) {
    long long scaled = static_cast<long long>(value) * dpi;
    long long half = kLayoutDpi / 2;
    // For example, 5 at 144 DPI gives (720 + 48) / 96 = 8, so 7.5 rounds up; −5 gives −8, because
    // the magnitude is rounded and then negated.
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kLayoutDpi : -((-scaled + half) / kLayoutDpi));
}

LayoutRect ScaleToDpi(const LayoutRect& r, unsigned dpi) {
    int left = ScaleToDpi(r.x, dpi), top = ScaleToDpi(r.y, dpi);
    return {left, top, ScaleToDpi(r.x + r.w, dpi) - left, ScaleToDpi(r.y + r.h, dpi) - top};
}

int FittingHeight(int standard, int smallest, int available, const std::function<int(int)>& widthAt) {
    for (int height = standard; height > smallest; --height)
        if (widthAt(height) <= available) return height;
    return smallest;
}

}  // namespace torvane
