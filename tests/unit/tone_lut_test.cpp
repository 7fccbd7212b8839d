#include "jobs/tone_lut.h"

#include <gtest/gtest.h>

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
