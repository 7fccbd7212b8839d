#include "jobs/tone_lut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace torvane;

namespace {

// What the generator prints for a table: 16-bit RGB, little-endian, a pixel per point.
std::string Hald(size_t points) {
    std::string raw;
    for (size_t i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c) {
            unsigned value = static_cast<unsigned>((i * 7 + static_cast<size_t>(c) * 13000) % 65536);
            raw += static_cast<char>(value & 0xFF);
            raw += static_cast<char>(value >> 8);
        }
    return raw;
}

constexpr size_t kPoints = 36 * 36 * 36;

// What the generator prints when the chain makes each colour's red, green and blue into out(red), out(green) and
// out(blue).
std::string HaldOf(double (*out)(double)) {
    std::string raw;
    for (size_t i = 0; i < kPoints; ++i)
        for (size_t at : {i % 36, i / 36 % 36, i / 1296}) {
            unsigned value = static_cast<unsigned>(std::lround(out(static_cast<double>(at) / 35) * 65535));
            raw += static_cast<char>(value & 0xFF);
            raw += static_cast<char>(value >> 8);
        }
    return raw;
}

// A data line of a table as three numbers, and the numbers as 8-bit code values before lut3d's truncation.
std::vector<double> CodesAt(const Text& cube, size_t point) {
    size_t at = cube.find("LUT_3D_SIZE 36\n");
    EXPECT_NE(at, Text::npos);
    at = cube.find('\n', at) + 1;
    for (size_t i = 0; i < point; ++i) at = cube.find('\n', at) + 1;
    double v[3] = {};
    EXPECT_EQ(std::sscanf(cube.c_str() + at, "%lf %lf %lf", &v[0], &v[1], &v[2]), 3);
    return {v[0] * 255 - 0.5, v[1] * 255 - 0.5, v[2] * 255 - 0.5};
}

}  // namespace

namespace {

// Where a data line in the middle of a table starts.
size_t MiddleLineAt(const Text& cube) { return cube.find('\n', cube.find("LUT_3D_SIZE 36\n") + 5000) + 1; }

}  // namespace

// The table is made for one kind and checked whole: a file cut short, changed, or made for the other kind is
// not used; what the generator printed must be exactly one Hald image of the level.
TEST(ToneLut, MadeCheckedAndRefusedWhenDamaged) {
    auto cube = CubeFromHald(Hald(kPoints), HdrKind::Hlg);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->rfind("# Torvane tone map hlg level 6 planes\n# grey ", 0), 0u) << cube->substr(0, 100);
    EXPECT_TRUE(CubeIntact(*cube, HdrKind::Hlg));
    EXPECT_FALSE(CubeIntact(*cube, HdrKind::Pq));
    Text changed = *cube;
    size_t digit = cube->find_first_of("123456789", cube->find("LUT_3D_SIZE 36\n") + 16);
    changed[digit] = changed[digit] == '1' ? '2' : '1';
    size_t line = MiddleLineAt(*cube);
    Text unchecked = cube->substr(0, cube->rfind("# check"));
    struct Damaged {
        const char* name;
        Text text;
    } damaged[] = {
        {"empty", ""},
        {"cut short", cube->substr(0, cube->size() / 2)},
        {"its last byte gone", cube->substr(0, cube->size() - 1)},
        {"a digit changed", changed},
        {"no check", unchecked},
        {"a line dropped", unchecked.substr(0, line) + unchecked.substr(unchecked.find('\n', line) + 1)},
        {"a table of before, the chain's own RGB", Text("# Torvane tone map hlg level 6\n") +
                                                      unchecked.substr(unchecked.find("LUT_3D_SIZE"))},
    };
    for (const Damaged& d : damaged) EXPECT_FALSE(CubeIntact(d.text, HdrKind::Hlg)) << d.name;
    EXPECT_TRUE(CubeIntact(*CubeFromHald(Hald(kPoints), HdrKind::Pq), HdrKind::Pq));

    EXPECT_EQ(CubeFromHald(Hald(kPoints - 1), HdrKind::Hlg), std::nullopt);
    EXPECT_EQ(CubeFromHald(Hald(kPoints) + "x", HdrKind::Hlg), std::nullopt);
    EXPECT_EQ(CubeFromHald("[error] Unknown filter\r\n", HdrKind::Hlg), std::nullopt);
    EXPECT_EQ(CubeFromHald(Hald(kPoints), HdrKind::None), std::nullopt);
}

// The generator runs the chain of the conversion on the identity image, the transfer given as the video's tags
// would give it.
TEST(ToneLut, GeneratorFollowsTheChainForEachKind) {
    Text hlg = ToneLutGeneratorArguments(HdrKind::Hlg), pq = ToneLutGeneratorArguments(HdrKind::Pq);
    EXPECT_NE(hlg.find("haldclutsrc=level=6 "), Text::npos);
    EXPECT_NE(hlg.find("zscale=tin=arib-std-b67:pin=bt2020:rin=full:t=linear:p=bt2020:npl=100,format=gbrpf32le,"
                       "zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:r=full,format=rgb48le"),
              Text::npos)
        << hlg;
    EXPECT_NE(pq.find("zscale=tin=smpte2084:"), Text::npos) << pq;
    EXPECT_NE(hlg.find(" -frames:v 1 -f rawvideo -pix_fmt rgb48le -"), Text::npos);
}

// A path in the filter graph: escaped once for the filter's options and once for the graph, forward slashes;
// refused where cmd.exe or the command line would take it apart.
TEST(ToneLut, FilterGraphPaths) {
    struct Case {
        const char* path;
        std::optional<Text> graph;
    } cases[] = {
        {"C:\\Torvane\\cache\\tonemap-hlg.cube", Text("C\\\\:/Torvane/cache/tonemap-hlg.cube")},
        {"D:\\my tools\\a&b\\x.cube", Text("D\\\\:/my tools/a&b/x.cube")},
        {"D:\\it's\\x.cube", Text("D\\\\:/it\\\\\\'s/x.cube")},
        {"D:\\a,b [c];d\\x.cube", Text("D\\\\:/a\\,b \\[c\\]\\;d/x.cube")},
        {u8"E:\\工具🎬\\x.cube", std::nullopt},
        {"D:\\%TEMP%\\x.cube", std::nullopt},
        {"D:\\a\"b\\x.cube", std::nullopt},
        {"D:\\a\tb\\x.cube", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterGraphPath(c.path), c.graph) << c.path;
}

namespace {

// The curve's value at x (0 to 1), as lutyuv computes it for a luma code value there: the terms after the head are
// "a+b*ld(0)" and then "+c*max(ld(0)-k,0)" for each hinge.
double Evaluate(const Text& curve, double x) {
    const Text head = "st(0,clip((val-minval)/(maxval-minval),0,1));minval+(maxval-minval)*(";
    EXPECT_EQ(curve.rfind(head, 0), 0u) << curve;
    const char* p = curve.c_str() + head.size();
    char* end = nullptr;
    double value = std::strtod(p, &end);
    double slope = std::strtod(end, &end);
    EXPECT_EQ(Text(end, 6), "*ld(0)") << curve;
    value += slope * x;
    p = end + 6;  // past "*ld(0)"
    while (*p == '+' || *p == '-') {
        double change = std::strtod(p, &end);
        double at = std::strtod(end + std::strlen("*max(ld(0)"), &end);  // "-k" reads as -k
        value += change * std::max(x + at, 0.0);
        p = end + 3;  // past ",0)"
    }
    EXPECT_EQ(Text(p), ")") << curve;
    return value;
}

}  // namespace

// Each line holds what the graph's planes need of the chain's output for that colour: Cr in the red place, the luma
// beyond the grey curve around 128 in the green, Cb in the blue, as 8-bit BT.709 limited-range code values.
TEST(ToneLut, TheTableHoldsThePlanesOfTheChainsOutput) {
    struct Case {
        const char* name;
        double (*out)(double);
        size_t point;
        double cr, beyond, cb;
    } cases[] = {
        // A chain that changes nothing: greys stay grey, on the curve.
        {"black", [](double v) { return v; }, 0, 128, 128, 128},
        {"grey", [](double v) { return v; }, 17 + 17 * 36 + 17 * 1296, 128, 128, 128},
        {"white", [](double v) { return v; }, kPoints - 1, 128, 128, 128},
        // Pure red: BT.709's Cr and Cb of (1, 0, 0); its luma in BT.709's weights (0.2126) is below the curve at
        // its luma in BT.2020's (0.2627).
        {"red", [](double v) { return v; }, 35, 128 + 224 * (1 - 0.2126) / 1.5748, 128 + 219 * (0.2126 - 0.2627),
         128 + 224 * -0.2126 / 1.8556},
        {"blue", [](double v) { return v; }, 35 * 1296, 128 + 224 * -0.0722 / 1.5748, 128 + 219 * (0.0722 - 0.0593),
         128 + 224 * (1 - 0.0722) / 1.8556},
        // A chain that halves everything: a grey is still on the (halved) curve; the colours halve around 128.
        {"grey, halved", [](double v) { return v / 2; }, 20 + 20 * 36 + 20 * 1296, 128, 128, 128},
        {"red, halved", [](double v) { return v / 2; }, 35, 128 + 112 * (1 - 0.2126) / 1.5748,
         128 + 219 * (0.2126 - 0.2627) / 2, 128 + 112 * -0.2126 / 1.8556},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cube = CubeFromHald(HaldOf(c.out), HdrKind::Pq);
        ASSERT_TRUE(cube);
        std::vector<double> codes = CodesAt(*cube, c.point);
        EXPECT_NEAR(codes[0], c.cr, 0.01);
        EXPECT_NEAR(codes[1], c.beyond, 0.01);
        EXPECT_NEAR(codes[2], c.cb, 0.01);
    }
    // What lies beyond a code value is clipped to it.
    auto cube = CubeFromHald(HaldOf([](double v) { return v < 0.5 ? 0.0 : 1.0; }), HdrKind::Hlg);
    ASSERT_TRUE(cube);
    for (size_t point : {size_t{0}, size_t{35}, kPoints - 1})
        for (double code : CodesAt(*cube, point)) {
            EXPECT_GE(code, -0.5);
            EXPECT_LE(code, 254.5);
        }
}

// The curve is what the chain does to a grey: it goes through the luma of the greys and is straight between them; a
// table that is not whole gives none.
TEST(ToneLut, LumaCurveFromTheGreyPoints) {
    struct Case {
        const char* name;
        double (*out)(double);
    } cases[] = {
        {"straight", [](double v) { return v; }},
        {"a knee at the middle", [](double v) { return v < 18.0 / 35 ? v : 18.0 / 35; }},
        {"a gamma", [](double v) { return std::pow(v, 1 / 2.4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cube = CubeFromHald(HaldOf(c.out), HdrKind::Hlg);
        ASSERT_TRUE(cube);
        auto curve = LumaCurve(*cube);
        ASSERT_TRUE(curve);
        for (int i = 0; i < 36; ++i) EXPECT_NEAR(Evaluate(*curve, i / 35.0), c.out(i / 35.0), 2e-4) << i;
        // Between two points, on the line that joins them.
        double mid = 17.5 / 35;
        EXPECT_NEAR(Evaluate(*curve, mid), (c.out(17 / 35.0) + c.out(18 / 35.0)) / 2, 2e-4);
        // The table's luma beyond the curve agrees: none for a grey between two points either.
        EXPECT_NEAR(CodesAt(*cube, 20 + 20 * 36 + 20 * 1296)[1], 128, 0.01);
    }
    auto whole = CubeFromHald(HaldOf([](double v) { return v; }), HdrKind::Hlg);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(LumaCurve(""));
    EXPECT_FALSE(LumaCurve(whole->substr(0, whole->size() / 2)));
    Text noGrey = *whole;
    noGrey.replace(noGrey.find("# grey"), 6, "# gray");
    EXPECT_FALSE(LumaCurve(noGrey));
}

// The graph: the table at half size for the colour planes and the luma's correction, the curve at full size for the
// luma with the correction added back, merged into 8-bit 4:2:0; its labels its own, its ends open, so that it stands
// in a chain.
TEST(ToneLut, TheGraphRunsTheTableAtHalfSize) {
    Text graph = ToneMapLutGraph("C\\\\:/t/tonemap-pq.cube", "CURVE");
    EXPECT_EQ(graph,
              "split[tmfull][tmhalf];"
              "[tmfull]lutyuv=y='CURVE',extractplanes=y,format=gray[tmy];"
              "[tmhalf]scale=iw/2:ih/2,format=yuv444p16le,zscale=r=full,format=gbrp,"
              "lut3d=file=C\\\\:/t/tonemap-pq.cube:interp=tetrahedral,extractplanes=r+g+b[tmv][tmd][tmu];"
              "[tmd]scale=iw*2:ih*2:flags=bilinear:in_range=pc:out_range=pc[tmdiff];"
              "[tmy][tmdiff]blend=all_mode=grainmerge[tmluma];"
              "[tmluma][tmu][tmv]mergeplanes=0x001020:yuv420p");
    // Inside single quotes the graph's separators are the expression's own; the path carries no quote.
    auto cube = CubeFromHald(HaldOf([](double v) { return v * v; }), HdrKind::Hlg);
    ASSERT_TRUE(cube);
    auto curve = LumaCurve(*cube);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->find_first_of("'\":[]"), Text::npos) << *curve;
}
