#include "common/scale.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(ScaleToDpi, ValuesAndRectangles) {
    struct Case {
        int value;
        unsigned dpi;
        int scaled;
    } cases[] = {{508, 96, 508}, {508, 144, 762}, {508, 192, 1016}, {7, 120, 9},  {5, 144, 8},
                 {3, 120, 4},    {1, 144, 2},     {0, 144, 0},      {-3, 144, -5}, {30, 168, 53}};
    for (const Case& c : cases) EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;

    // Components side by side stay side by side: the right edge of one is the left edge of the next.
    LayoutRect label{135, 21, 56, 30}, box{191, 21, 63, 30};
    for (unsigned dpi : {96u, 120u, 144u, 168u, 192u, 216u}) {
        LayoutRect a = ScaleToDpi(label, dpi), b = ScaleToDpi(box, dpi);
        EXPECT_EQ(a.x + a.w, b.x) << dpi;
        EXPECT_EQ(a.y, b.y) << dpi;
        EXPECT_EQ(a.h, b.h) << dpi;
    }
    LayoutRect r = ScaleToDpi(LayoutRect{7, 21, 56, 30}, 120);
    EXPECT_EQ(r.x, 9);
    EXPECT_EQ(r.y, 26);
    EXPECT_EQ(r.w, 79 - 9);  // the right edge, 63, scales to 78.75
    EXPECT_EQ(r.h, 64 - 26);
}

TEST(FittingHeight, TheLargestThatFits) {
    auto fiveGlyphs = [](int height) { return 5 * height; };
    EXPECT_EQ(FittingHeight(12, 9, 60, fiveGlyphs), 12);
    EXPECT_EQ(FittingHeight(12, 9, 59, fiveGlyphs), 11);
    EXPECT_EQ(FittingHeight(18, 13, 84, fiveGlyphs), 16);
    EXPECT_EQ(FittingHeight(12, 9, 10, fiveGlyphs), 9);  // nothing fits: the smallest
    EXPECT_EQ(FittingHeight(12, 12, 10, fiveGlyphs), 12);
}
