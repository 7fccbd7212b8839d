#include "jobs/tone_lut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

}  // namespace

// The table is made for one kind and checked whole: a file cut short, changed, or made for the other kind is
// not used; what the generator printed must be exactly one Hald image of the level.
TEST(ToneLut, MadeCheckedAndRefusedWhenDamaged) {
    auto cube = CubeFromHald(Hald(kPoints), HdrKind::Hlg);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->rfind("# Torvane tone map hlg level 6\nLUT_3D_SIZE 36\n0.00000 0.19837 0.39673\n", 0), 0u);
    EXPECT_TRUE(CubeIntact(*cube, HdrKind::Hlg));
    EXPECT_FALSE(CubeIntact(*cube, HdrKind::Pq));
    Text changed = *cube;
    changed[100] = changed[100] == '1' ? '2' : '1';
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
        {"a line dropped", unchecked.substr(0, 48) + unchecked.substr(unchecked.find('\n', 48) + 1)},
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

// A table from a function of the colour: each point's red, green and blue, as CubeFromHald writes them.
Text CubeOf(double (*out)(double)) {
    Text cube = "# Torvane tone map hlg level 6\nLUT_3D_SIZE 36\n";
    char line[48];
    for (size_t i = 0; i < kPoints; ++i) {
        double r = static_cast<double>(i % 36) / 35, g = static_cast<double>(i / 36 % 36) / 35,
               b = static_cast<double>(i / 1296) / 35;
        std::snprintf(line, sizeof line, "%.5f %.5f %.5f\n", out(r), out(g), out(b));
        cube += line;
    }
    return cube + "# check 0\n";
}

}  // namespace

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

// The curve is what the table does to a grey: it goes through the table's grey points (its luma) and is straight
// between them; a table that is not whole gives none.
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
        auto curve = LumaCurve(CubeOf(c.out));
        ASSERT_TRUE(curve);
        for (int i = 0; i < 36; ++i) EXPECT_NEAR(Evaluate(*curve, i / 35.0), c.out(i / 35.0), 2e-4) << i;
        // Between two points, on the line that joins them.
        double mid = 17.5 / 35;
        EXPECT_NEAR(Evaluate(*curve, mid), (c.out(17 / 35.0) + c.out(18 / 35.0)) / 2, 2e-4);
    }
    EXPECT_FALSE(LumaCurve(""));
    Text cut = CubeOf([](double v) { return v; });
    EXPECT_FALSE(LumaCurve(cut.substr(0, cut.size() / 2)));
}

// The graph: the table at half size for the colour planes, the curve at full size for the luma with the table's
// correction added back, merged into 8-bit 4:2:0; its labels its own, its ends open, so that it stands in a chain.
TEST(ToneLut, TheGraphRunsTheTableAtHalfSize) {
    Text graph = ToneMapLutGraph("C\\\\:/t/tonemap-pq.cube", "CURVE");
    EXPECT_EQ(graph,
              "split[tmfull][tmhalf];"
              "[tmfull]lutyuv=y='CURVE',format=yuv420p,extractplanes=y[tmy];"
              "[tmhalf]scale=iw/2:ih/2,format=yuv444p16le,split[tmlut][tmgrey];"
              "[tmlut]zscale=r=full,format=gbrp,lut3d=file=C\\\\:/t/tonemap-pq.cube:interp=tetrahedral,"
              "zscale=m=bt709:r=tv,format=yuv444p,extractplanes=y+u+v[tmly][tmu][tmv];"
              "[tmgrey]lutyuv=y='CURVE',format=yuv420p,extractplanes=y[tmlg];"
              "[tmly][tmlg]blend=all_mode=grainextract,scale=iw*2:ih*2:flags=bilinear[tmdiff];"
              "[tmy][tmdiff]blend=all_mode=grainmerge[tmluma];"
              "[tmluma][tmu][tmv]mergeplanes=0x001020:yuv420p");
    // Inside single quotes the graph's separators are the expression's own; the path carries no quote.
    auto curve = LumaCurve(CubeOf([](double v) { return v * v; }));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->find_first_of("'\":[]"), Text::npos) << *curve;
}
