/*
 * Checks how user-given paths and values become arguments of cmd command lines for ffmpeg.
 * CommandArgument joins parts, where the flag marks the user's own text. It quotes the result when
 * user text holds a blank or a cmd special character, and it refuses any double quote.
 * ComposeTsCommand, ComposeSegmentCommand and SubtitleOutputs build on it and give nullopt once
 * any argument is refused. ExpandsVariable then tells whether cmd would still expand a %NAME% in a
 * finished line, since quoting leaves percent signs as they are.
 */
#include "jobs/job_commands.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// A nullopt result means the composer refused, as it does for a double quote in user text.
const std::optional<Text> kRefused = std::nullopt;

}  // namespace

TEST(CommandArgument, BareQuotedOrRefused) {
    struct Case {
        const char* user;
        std::optional<Text> arg;
    } cases[] = {
        {"D:\\v\\movie.mp4", Text("D:\\v\\movie.mp4")},
        {"", Text("\"\"")},
        {"my film.mp4", Text("\"my film.mp4\"")},
        {"a\tb", Text("\"a\tb\"")},
        {"clip&mkdir pwned&.mp4", Text("\"clip&mkdir pwned&.mp4\"")},
        {"a|b", Text("\"a|b\"")}, {"a<b", Text("\"a<b\"")}, {"a>b", Text("\"a>b\"")}, {"a^b", Text("\"a^b\"")},
        {"a(b)", Text("\"a(b)\"")}, {"a,b", Text("\"a,b\"")}, {"a;b", Text("\"a;b\"")}, {"a=b", Text("\"a=b\"")},
        {"C:\\my dir\\", Text("\"C:\\my dir\\\\\"")},  // the closing quote is not escaped
        {"C:\\dir\\", Text("C:\\dir\\")},
        {"测试", Text("测试")},
        {"a\"b", kRefused},
        {"\"", kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandArgument({{c.user, true}}), c.arg) << "text '" << c.user << "'";
}

// Parts marked false are the program's own, so their blank or %03d does not force quotes. Once a
// user part needs quoting, the whole joined argument is quoted, literals included.
TEST(CommandArgument, OwnLiteralsDoNotCount) {
    EXPECT_EQ(CommandArgument({{"D:\\out", true}, {"\\", false}, {"v", true}, {"%03d.ts", false}}),
              Text("D:\\out\\v%03d.ts"));
    EXPECT_EQ(CommandArgument({{"D:\\out", true}, {" (literal)", false}}), Text("D:\\out (literal)"));
    EXPECT_EQ(CommandArgument({{"D:\\my out", true}, {"\\", false}, {"v", true}}), Text("\"D:\\my out\\v\""));
}

TEST(ComposeTsCommand, Table) {
    struct Case {
        const char* mp4;
        const char* ts;
        std::optional<Text> command;
    } cases[] = {
        {"D:\\v\\movie.mp4", "D:\\v\\movie.ts",
         Text("ffmpeg -y -i D:\\v\\movie.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts D:\\v\\movie.ts.part")},
        {"D:\\v\\my film.mp4", "D:\\v\\my film.ts",
         Text("ffmpeg -y -i \"D:\\v\\my film.mp4\" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb "
              "-f mpegts \"D:\\v\\my film.ts.part\"")},
        {"D:\\v\\a&b.mp4", "D:\\v\\ab.ts",
         Text("ffmpeg -y -i \"D:\\v\\a&b.mp4\" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts D:\\v\\ab.ts.part")},
        {"D:\\v\\a\"b.mp4", "D:\\v\\ab.ts", kRefused},
        {"D:\\v\\ab.mp4", "D:\\v\\a\"b.ts", kRefused},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeTsCommand(c.mp4, c.ts), c.command) << c.mp4;
}

// The folder is joined to each name with a backslash even when it already ends in one, giving
// D:\\playlist.m3u8, and .m3u8 is appended even to a name that has it. The length is not checked
// as a number: 0 and -5 pass through, and 10 & del x is merely quoted. Only a quote refuses.
TEST(ComposeSegmentCommand, Table) {
    struct Case {
        const char *ts, *folder, *playlist, *length, *video;
        std::optional<Text> command;
    } cases[] = {
        {"D:\\v\\movie.ts", "D:\\out", "playlist", "10", "movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8 "
              "-segment_time 10 D:\\out\\movie%03d.ts")},
        {"D:\\v\\movie.ts", "D:\\", "playlist", "10", "movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list D:\\\\playlist.m3u8 "
              "-segment_time 10 D:\\\\movie%03d.ts")},
        {"D:\\v\\movie.ts", "D:\\my out", "playlist", "4", "my movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list \"D:\\my out\\playlist.m3u8\" "
              "-segment_time 4 \"D:\\my out\\my movie%03d.ts\"")},
        {"D:\\v\\movie.ts", "D:\\out", "playlist", "5", "my movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8 "
              "-segment_time 5 \"D:\\out\\my movie%03d.ts\"")},
        {"D:\\v\\movie.ts", "D:\\out", "playlist.m3u8", "0", "movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8.m3u8 "
              "-segment_time 0 D:\\out\\movie%03d.ts")},
        {"D:\\v\\movie.ts", "out", "playlist", "-5", "movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list out\\playlist.m3u8 "
              "-segment_time -5 out\\movie%03d.ts")},
        {"D:\\v\\movie.ts", "D:\\out", "playlist", "10 & del x", "movie",
         Text("ffmpeg -i D:\\v\\movie.ts -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8 "
              "-segment_time \"10 & del x\" D:\\out\\movie%03d.ts")},
        {"D:\\v\\movie.ts", "D:\\out", "play\"list", "10", "movie", kRefused},
        {"D:\\v\\movie.ts", "D:\\out", "playlist", "10\"", "movie", kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeSegmentCommand(c.ts, c.folder, c.playlist, c.length, c.video), c.command)
            << c.folder << " | " << c.playlist << " | " << c.length << " | " << c.video;
}

TEST(ExpandsVariable, OnlyADefinedVariableBetweenTwoPercents) {
    // Only USERNAME, PATH and TEMP count as defined in these cases.
    auto defined = [](std::string_view name) {
        for (const char* v : {"USERNAME", "PATH", "TEMP"})
            if (name == v) return true;
        return false;
    };
    // A single %, as in 100% or clip%03d, never expands. Between two percents there must be a
    // defined name, or one with a : suffix as in %PATH:~0,3%. In x%TEMP\clip%03d the text between
    // the percents is TEMP\clip, which is not defined.
    struct Case {
        const char* line;
        bool expands;
    } cases[] = {
        {"ffmpeg -i D:\\%USERNAME%\\a.mp4", true},
        {"ffmpeg -i \"D:\\my %PATH% dir\\a.mp4\"", true},
        {"ffmpeg -i %PATH:~0,3%.mp4", true},
        {"ffmpeg -i D:\\100%.mp4", false},
        {"ffmpeg -i D:\\%NOSUCH%\\a.mp4", false},
        {"ffmpeg -i D:\\%%\\a.mp4", false},
        {"ffmpeg -i a%b%PATH%.mp4", true},  // cmd reads on from the second %
        {"ffmpeg ... D:\\out\\clip%03d.ts", false},
        {"ffmpeg ... D:\\x%TEMP\\clip%03d.ts", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandsVariable(c.line, defined), c.expands) << c.line;
}

// Names the system's code page cannot hold (an emoji, Hangul, the "⧸" of downloaded titles) go into the commands
// whole, under the same quoting and %NAME% rules as every name.
TEST(Commands, NamesOutsideTheCodePage) {
    auto defined = [](std::string_view name) { return name == "PATH"; };
    const Text mp4 = u8"D:\\下载🎬\\旅行🎉 vlog.mp4", ts = u8"D:\\下载🎬\\旅行🎉 vlog.ts";
    const Text plainMp4 = u8"D:\\여행\\영상⧸1.mp4", plainTs = u8"D:\\여행\\영상⧸1.ts";
    struct Case {
        const char* name;
        std::optional<Text> command;
        std::optional<Text> expected;
        bool expands;
    } cases[] = {
        {"emoji and a blank", ComposeTsCommand(mp4, ts),
         "ffmpeg -y -i \"" + mp4 + "\" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts \"" + ts + ".part\"",
         false},
        {"Hangul and U+29F8 stay bare", ComposeTsCommand(plainMp4, plainTs),
         "ffmpeg -y -i " + plainMp4 + " -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts " + plainTs + ".part",
         false},
        {"segments named with an emoji", ComposeSegmentCommand(ts, u8"E:\\输出🎞", "playlist", "4", u8"旅行🎉 vlog"),
         Text(u8"ffmpeg -i \"D:\\下载🎬\\旅行🎉 vlog.ts\" -c copy -map 0 -f segment -segment_list E:\\输出🎞\\playlist.m3u8 "
              u8"-segment_time 4 \"E:\\输出🎞\\旅行🎉 vlog%03d.ts\""),
         false},
        {"an emoji beside & and ^", ComposeTsCommand(u8"D:\\🎉&echo x^y.mp4", u8"D:\\🎉&echo x^y.ts"),
         Text(u8"ffmpeg -y -i \"D:\\🎉&echo x^y.mp4\" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts "
              u8"\"D:\\🎉&echo x^y.ts.part\""),
         false},
        {"an emoji beside %PATH%", ComposeTsCommand(u8"D:\\🎉%PATH%.mp4", u8"D:\\🎉%PATH%.ts"),
         Text(u8"ffmpeg -y -i D:\\🎉%PATH%.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts "
              u8"D:\\🎉%PATH%.ts.part"),
         true},
        {"an emoji beside a quote", ComposeTsCommand(u8"D:\\🎉\".mp4", u8"D:\\🎉.ts"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command, c.expected);
        // %PATH% inside a name goes into the command bare, so ExpandsVariable reports it. A
        // refused command counts as not expanding, because && skips the check on nullopt.
        EXPECT_EQ(c.command && ExpandsVariable(*c.command, defined), c.expands);
    }
}

// The MP4's text streams as more outputs of a cut's run: from the MP4 read as a second input when the run cuts the
// TS, from the run's own input otherwise; the files beside the MP4 add nothing to the command.
TEST(SubtitleOutputs, StreamsOfTheMp4) {
    // The first source carries no stream number and adds nothing. The other two name streams 2 and
    // 3 of the MP4.
    std::vector<SubtitleSource> sources = {
        {u8"D:\\课\\a.srt", SubtitleFormat::Srt, {"und", ""}, "SRT", std::nullopt},
        {u8"E:\\输出 1\\a.s2.srt.tmp", SubtitleFormat::Srt, {"zh-Hans", ""}, u8"内嵌", 2},
        {u8"E:\\输出\\a.s3.srt.tmp", SubtitleFormat::Srt, {"en", ""}, u8"内嵌", 3},
    };
    // With input index 1, the MP4 is added as a second -i and its streams are mapped as 1:2 and
    // 1:3. Each goes as srt to its .tmp path, which is quoted only where it has a blank.
    EXPECT_EQ(SubtitleOutputs(u8"D:\\课\\a.mp4", 1, sources),
              std::optional<Text>(u8" -i D:\\课\\a.mp4 -map 1:2 -c:s srt -f srt \"E:\\输出 1\\a.s2.srt.tmp\""
                                  u8" -map 1:3 -c:s srt -f srt E:\\输出\\a.s3.srt.tmp"));
    // With an empty MP4 path no -i is added, and the streams are taken from input 0.
    EXPECT_EQ(SubtitleOutputs("", 0, sources),
              std::optional<Text>(u8" -map 0:2 -c:s srt -f srt \"E:\\输出 1\\a.s2.srt.tmp\""
                                  u8" -map 0:3 -c:s srt -f srt E:\\输出\\a.s3.srt.tmp"));
    // Nothing to add gives an empty string, not nullopt; only a refused path, as in the next line,
    // gives nullopt.
    EXPECT_EQ(SubtitleOutputs(u8"D:\\a.mp4", 1, {sources[0]}), std::optional<Text>(""));
    EXPECT_EQ(SubtitleOutputs("D:\\a\".mp4", 1, sources), std::nullopt);
}
