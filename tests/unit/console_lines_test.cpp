/*
 * Checks LineSplitter, which turns the byte reads of a console stream into finished ConsoleLines
 * plus one current unfinished line, and the UTF-8 checks it relies on. A line that is valid UTF-8
 * is decoded as UTF-8, and any other line by the code page Oem936 supplies. Its end is shown as
 * \r\n, a lone CR replaces the line, and each ConsoleLine also counts the input bytes it stands
 * for. Split pushes all reads through one splitter, so the bytes held between reads get exercised.
 */
#include "console/console_lines.h"

#include <gtest/gtest.h>

#include "tests/unit/oem_936.h"

using namespace torvane;

namespace {

// What the splitter gives for a stream in the reads given: the finished lines, then the current line.
struct Shown {
    std::vector<std::u16string> lines;
    std::u16string current;
};

// The default head of 1 MiB keeps every case here clear of the head cut. Without finish, a
// trailing unended line stays in Current instead of the list.
Shown Split(const std::vector<std::string>& reads, size_t head = 1 << 20, bool finish = false) {
    LineSplitter splitter(Oem936(), head);
    std::vector<ConsoleLine> lines;
    for (const std::string& r : reads) splitter.Feed(r, lines);
    if (finish) splitter.Finish(lines);
    Shown shown{{}, splitter.Current()};
    for (auto& l : lines) shown.lines.push_back(l.text);
    return shown;
}

}  // namespace

// With true, IsValidUtf8 forgives a sequence cut short at the end, as a read may leave it. It
// still refuses overlong, surrogate and out-of-range forms.
TEST(Utf8, ValidityAndDecoding) {
    struct Case {
        std::string bytes;
        bool valid, validCut;
    } cases[] = {
        {u8"plain", true, true},
        {u8"视频 目录", true, true},
        {"\xE8\xA7", false, true},          // cut inside a sequence
        {"\xB2\xE2\xCA\xD4", false, false},  // 936 bytes: 测试
        {"\xC0\xAF", false, false},          // overlong
        {"\xED\xA0\x80", false, false},      // a surrogate
        {"\xF4\x90\x80\x80", false, false},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", true, true},
        {"\xF0\x9F\x98", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(IsValidUtf8(c.bytes, true), c.validCut) << c.bytes;
    }
    EXPECT_EQ(DecodeUtf8(u8"视频 a" "\xF0\x9F\x98\x80"), u"视频 a\U0001F600");
    // DecodeUtf8 drops a cut tail rather than failing, so three bytes give just a.
    EXPECT_EQ(DecodeUtf8("a\xE8\xA7"), u"a");
}

TEST(LineSplitter, DecodesEachLineByItsOwnCodePage) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::u16string> lines;
        std::u16string current;
    } cases[] = {
        {"utf-8 line", {u8"Input #0, from 'D:\\视频 目录\\测试 clip.ts':\r\n"}, {u"Input #0, from 'D:\\视频 目录\\测试 clip.ts':\r\n"}, u""},
        {"936 line", {"\xB2\xE2\xCA\xD4 clip\r\n"}, {u"测试 clip\r\n"}, u""},
        {"utf-8 split inside a sequence", {u8"a视", "\xE9\xA2", "\x91\r\n"}, {u"a视频\r\n"}, u""},
        {"936 split inside a pair", {"x\xB2", "\xE2y\n"}, {u"x测y\r\n"}, u""},
        {"prompt and banner share a line", {"D:\\\xC8\xED\xBC\xFE>", "ffmpeg version 4.1\r\n"},
         {u"D:\\软件>ffmpeg version 4.1\r\n"}, u""},
        {"CR LF split between reads", {"one\r", "\ntwo\r\n"}, {u"one\r\n", u"two\r\n"}, u""},
        {"lone LF", {"a\nb\n"}, {u"a\r\n", u"b\r\n"}, u""},
        {"lone CRs replace the line", {"frame=1\rframe=2\rframe=3\r\n"}, {u"frame=3\r\n"}, u""},
        {"CR at the very end of a read", {"frame=1\r", "frame=2\r"}, {}, u"frame=2"},
        {"CR CR LF is one line end", {"last\r\r\n"}, {u"last\r\n"}, u""},
        {"empty lines", {"\r\n\n"}, {u"\r\n", u"\r\n"}, u""},
        {"unfinished utf-8 is held back", {u8"进度 50", "\xE8\xA7"}, {}, u"进度 50"},
        {"unfinished 936 pair is held back", {"\xB2\xE2\xB2"}, {}, u"测"},
        {"a zero byte hides nothing", {std::string("abc\0def\r\n", 9)}, {u"abcdef\r\n"}, u""},
    };
    for (const Case& c : cases) {
        Shown shown = Split(c.reads);
        EXPECT_EQ(shown.lines, c.lines) << c.name;
        EXPECT_EQ(shown.current, c.current) << c.name;
    }
}

TEST(LineSplitter, TheEndFinishesTheLastLine) {
    // Finish hands on the unended text without a line end, drops its CR and leaves Current empty.
    Shown shown = Split({"a\r\nno end\r"}, 1 << 20, true);
    EXPECT_EQ(shown.lines, (std::vector<std::u16string>{u"a\r\n", u"no end"}));
    EXPECT_EQ(shown.current, u"");
}

TEST(LineSplitter, CountsTheBytesEachLineStandsFor) {
    LineSplitter splitter(Oem936(), 1 << 20);
    std::vector<ConsoleLine> lines;
    splitter.Feed("ab\r\n\xB2\xE2\nold\rnew\r\r\n", lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].bytes, 4u);
    // Counts follow the input bytes, not the text: the pair and the LF give 3, though the line is
    // shown with \r\n.
    EXPECT_EQ(lines[1].bytes, 3u);
    EXPECT_EQ(lines[2].bytes, 6u);  // the overwritten "old\r" is not shown, so not counted
}

TEST(LineSplitter, TheHeadBoundaryNeverSplitsACharacter) {
    struct Case {
        const char* name;
        std::string line;
        size_t head;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {"ascii", "abcdef\r\n", 3, {u"abc", u"def\r\n"}},
        {"inside a utf-8 character", u8"a视频\r\n", 3, {u"a", u"视频\r\n"}},
        {"on a utf-8 boundary", u8"a视频\r\n", 4, {u"a视", u"频\r\n"}},
        {"inside a 936 pair", "a\xB2\xE2\xCA\xD4\r\n", 4, {u"a测", u"试\r\n"}},
        {"inside the line end", "abc\r\n", 4, {u"abc\r\n"}},
    };
    // A head that falls inside a character moves back to that character's start. In a视频, head 3
    // falls inside the three-byte 视, so a is left alone. In the 936 case, a and the first pair
    // fill 3 bytes, so head 4 cuts a测 off as the first piece. A head inside \r\n makes no cut at
    // all.
    for (const Case& c : cases) {
        LineSplitter splitter(Oem936(), c.head);
        std::vector<ConsoleLine> lines;
        splitter.Feed(c.line, lines);
        std::vector<std::u16string> pieces;
        size_t bytes = 0;
        for (auto& l : lines) {
            pieces.push_back(l.text);
            bytes += l.bytes;
        }
        EXPECT_EQ(pieces, c.pieces) << c.name;
        // The pieces' byte counts must add up to the whole line, so the cut neither loses nor
        // doubles a byte.
        EXPECT_EQ(bytes, c.line.size()) << c.name;
        if (c.pieces.size() > 1) {
            EXPECT_LE(lines[0].bytes, c.head) << c.name;
        }
    }
}

TEST(LineSplitter, BreaksALineTooLongForOneSlice) {
    // kMaxLineBytes - 1 x's put the limit inside the three-byte 视, so the slice holds only the x's
    // and 视 waits in Current.
    std::string line(LineSplitter::kMaxLineBytes - 1, 'x');
    line += u8"视";  // the break falls inside this character
    Shown shown = Split({line});
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_EQ(shown.lines[0], std::u16string(LineSplitter::kMaxLineBytes - 1, u'x'));
    EXPECT_EQ(shown.current, u"视");
}

TEST(LineSplitter, ReportsEveryEndedLineForProgress) {
    LineSplitter splitter(Oem936(), 1 << 20);
    std::vector<ConsoleLine> lines;
    std::vector<std::string> ended;
    auto note = [&](std::string_view l) { ended.emplace_back(l); };
    splitter.Feed("Duration: 00:01:00.00\r\nframe=1 time=00:00:", lines, note);
    splitter.Feed("01.00\rframe=2 time=00:00:02.00\r", lines, note);
    // The CR that ended the previous read already reported frame=2, and completing it to CR LF
    // reports nothing more.
    splitter.Feed("\n", lines, note);
    EXPECT_EQ(ended, (std::vector<std::string>{"Duration: 00:01:00.00", "frame=1 time=00:00:01.00",
                                               "frame=2 time=00:00:02.00"}));

    // A line of megabytes without an end (a title of a downloaded video, a JSON line of rclone's) is cut as it
    // comes: nothing held or handed on grows past the bound.
    ended.clear();
    lines.clear();
    std::string megabyte(1 << 20, 'j');
    for (int i = 0; i < 8; ++i) splitter.Feed(megabyte, lines, note);
    splitter.Feed("time=00:00:03.00\n", lines, note);
    // The j slices are handed on as lines of up to kMaxLineBytes each, plus one line for the time
    // text.
    EXPECT_EQ(lines.size(), 8u * (1 << 20) / LineSplitter::kMaxLineBytes + 1);
    for (const ConsoleLine& l : lines) EXPECT_LE(l.bytes, LineSplitter::kMaxLineBytes + 1);
    // No j slice reaches the callback, since none of them ended; only the time line does.
    EXPECT_EQ(ended, std::vector<std::string>{"time=00:00:03.00"});
}
