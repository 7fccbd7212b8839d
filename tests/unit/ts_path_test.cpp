#include "jobs/ts_path.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct OpenCase {
    const char* mp4;
    const char* ts;
    TextList pieces;
};

// The chosen file, the TS path beside it, and the pieces of the TS file name.
const OpenCase kOpenCases[] = {
    {"D:\\v\\movie.mp4", "D:\\v\\movie.ts", {"movie", "ts"}},
    {"D:\\v\\a.b.mp4", "D:\\v\\a.b.ts", {"a", "b", "ts"}},
    {"D:\\mp4\\clip.mp4", "D:\\mp4\\clip.ts", {"clip", "ts"}},  // the folder is kept
    {"D:\\v\\mp4demo.mp4", "D:\\v\\tsdemo.ts", {"tsdemo", "ts"}},
    {"D:\\v\\X.MP4", "D:\\v\\X.ts", {"X", "ts"}},               // never the input itself
    {"D:\\v\\X.Mp4", "D:\\v\\X.ts", {"X", "ts"}},
    {"D:\\v\\mp4.MP4", "D:\\v\\ts.MP4", {"ts", "MP4"}},         // a lower-case mp4 is replaced, not the extension
    {"D:\\v\\my film.mp4", "D:\\v\\my film.ts", {"my film", "ts"}},
    {"D:\\v\\.mp4", "D:\\v\\.ts", {"", "ts"}},
    {"D:\\v\\mp4", "D:\\v\\ts", {"ts"}},
    {"D:\\v\\movie.avi", "D:\\v\\movie.avi", {"movie", "avi"}},
    {"D:\\v\\name.", "D:\\v\\name.", {"name"}},
    {"", "", {}},
    // Names are UTF-8, whatever the system's code page holds: CJK, an emoji (a surrogate pair in UTF-16), Hangul,
    // and the "⧸" (U+29F8) that video downloaders put for a "/" of a title.
    {u8"C:\\视频 文件\\测试 片.mp4", u8"C:\\视频 文件\\测试 片.ts", {u8"测试 片", "ts"}},
    {u8"D:\\下载🎬\\旅行🎉 vlog.mp4", u8"D:\\下载🎬\\旅行🎉 vlog.ts", {u8"旅行🎉 vlog", "ts"}},
    {u8"D:\\v\\🎉mp4.mp4", u8"D:\\v\\🎉ts.ts", {u8"🎉ts", "ts"}},
    {u8"D:\\v\\여행 영상.MP4", u8"D:\\v\\여행 영상.ts", {u8"여행 영상", "ts"}},
    {u8"D:\\v\\AC⧸DC live.mp4", u8"D:\\v\\AC⧸DC live.ts", {u8"AC⧸DC live", "ts"}},
};

}  // namespace

TEST(DeriveTsPath, KeepsTheFolderAndNeverTheInput) {
    for (const OpenCase& c : kOpenCases) EXPECT_EQ(DeriveTsPath(c.mp4), c.ts) << "mp4 " << c.mp4;
}

TEST(SplitTsFileName, SplitsTheFileNamePartAtDots) {
    for (const OpenCase& c : kOpenCases) EXPECT_EQ(SplitTsFileName(c.ts), c.pieces) << "ts " << c.ts;
    EXPECT_EQ(SplitTsFileName("a..b"), (TextList{"a", "", "b"}));
    // (Names outside the system's code page go into variables: an assertion quotes its source in that code page.)
    const Text trip = u8"旅行🎉", tripPath = u8"D:\\v.w\\旅行🎉.x.y";
    EXPECT_EQ(SplitTsFileName(tripPath), (TextList{trip, "x", "y"}));
}

TEST(FileNameStart, FollowsPathFindFileName) {
    struct Case {
        const char* path;
        size_t start;
    } cases[] = {{"D:\\v\\a.ts", 5}, {"a.ts", 0}, {"D:a.ts", 2}, {"D:/v/a.ts", 5}, {"D:\\v\\", 3}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(FileNameStart(c.path), c.start) << c.path;
}

TEST(SamePathText, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(SamePathText("D:\\v\\X.MP4", "d:\\V\\x.mp4"));
    EXPECT_FALSE(SamePathText("D:\\v\\X.MP4", "D:\\v\\X.ts"));
    EXPECT_FALSE(SamePathText("a", "ab"));
    const Text upper = u8"D:\\旅行🎉\\A.mp4", lower = u8"d:\\旅行🎉\\a.MP4", umlaut = u8"Ä", small = u8"ä";
    EXPECT_TRUE(SamePathText(upper, lower));
    EXPECT_FALSE(SamePathText(umlaut, small));  // ASCII letters alone
}

TEST(BuildOpenFilter, MakesTheNulSeparatedList) {
    using namespace std::string_literals;
    EXPECT_EQ(BuildOpenFilter("mp4文件（*.mp4）|*.mp4"), "mp4文件（*.mp4）\0*.mp4\0\0"s);
    EXPECT_EQ(BuildOpenFilter("a|b||  "), "a\0b\0\0"s);
    EXPECT_EQ(BuildOpenFilter("*.mp4"), "*.mp4\0\0"s);
    EXPECT_EQ(BuildOpenFilter("\xB5|x|y"), "\xB5|x\0y\0\0"s);  // 0xB5 0x7C is one character
}

// ffmpeg writes beside the TS under a name "2.切片" never takes.
TEST(TsPartPath, BesideTheTs) {
    EXPECT_EQ(TsPartPath("D:\\v\\movie.ts"), "D:\\v\\movie.ts.part");
    const Text ts = u8"D:\\视频\\旅行🎉.ts", part = u8"D:\\视频\\旅行🎉.ts.part";
    EXPECT_EQ(TsPartPath(ts), part);
}

// Windows takes a name of up to 255 UTF-16 units and, with the "\\?\" prefix, a path far past MAX_PATH: nothing is
// cut, least of all in the middle of an emoji.
TEST(DeriveTsPath, LongNamesAndPathsStayWhole) {
    Text emoji = u8"🎉";  // two UTF-16 units, four UTF-8 bytes
    Text name;
    for (int i = 0; i < 125; ++i) name += emoji;  // 250 units, and ".mp4": a name of 254 units
    Text folder = "D:";
    while (folder.size() < 300) folder += u8"\\文件夹";
    Text mp4 = folder + "\\" + name + ".mp4";
    Text ts = folder + "\\" + name + ".ts";
    EXPECT_EQ(DeriveTsPath(mp4), ts);
    EXPECT_EQ(SplitTsFileName(ts), (TextList{name, "ts"}));
    EXPECT_EQ(TsPartPath(ts), ts + ".part");
    EXPECT_EQ(FileNameStart(mp4), folder.size() + 1);
}
