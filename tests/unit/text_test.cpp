/*
 * Checks the shared text helpers: joining, lenient decimal parsing, the fatal-error box text, line
 * splitting, ASCII-only case folding, process-start error reasons, the long-path form and the
 * escaping of non-ASCII bytes. Most tests are case tables compared exactly, so each row pins the
 * output for one edge input.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace torvane;

TEST(Join, ConcatenatesWithoutSeparators) {
    EXPECT_EQ(Join({}), "");
    EXPECT_EQ(Join({"a", "", "b", "c"}), "abc");
    EXPECT_EQ(Join({"D:\\out", "\\", "movie", "%03d.ts"}), "D:\\out\\movie%03d.ts");
}

// Leading blanks and a sign are taken, reading stops at the first non-digit, no digits give 0, and
// overflow clamps to LLONG_MAX or LLONG_MIN. So "7338704O", with a letter O, gives 7338704.
TEST(ParseDecimalTag, ReadsLikeTheTagLookup) {
    struct Case {
        const char* tag;
        long long value;
    } cases[] = {
        {"73387040", 73387040}, {"", 0},           {"abc", 0},  {"  42", 42},  {"\t-7", -7},
        {"+5x", 5},             {"12 34", 12},     {"-", 0},    {"7338704O", 7338704},
        {"99999999999999999999", LLONG_MAX},        {"-99999999999999999999", LLONG_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDecimalTag(c.tag), c.value) << "tag '" << c.tag << "'";
}

// The error-code line appears only when the first field is true, an empty message drops its line,
// and the parts are separated by blank CRLF lines.
TEST(FatalErrorText, FollowsTheBoxLayout) {
    EXPECT_EQ(FatalErrorText({false, 0, "载入启动窗口失败", 1, 1}),
              "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n\r\n出错位置：1-1");
    EXPECT_EQ(FatalErrorText({true, 5, "数据或数组类型不匹配", 3, 2}),
              "运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n\r\n出错位置：3-2");
    EXPECT_EQ(FatalErrorText({true, 1, "", 2, 4}), "运行时出错!\r\n\r\n错误代码：1\r\n\r\n出错位置：2-4");
    EXPECT_EQ(OutOfMemoryMessage(1048576), "分配 1048576 字节内存失败!");
}

// Source literals compile to code page 936 bytes, so the literals in this file are in that code
// page.
TEST(Text, LiteralsAreCodePage936Bytes) {
    EXPECT_EQ(std::string("程序目录"), "\xB3\xCC\xD0\xF2\xC4\xBF\xC2\xBC");
}

TEST(SplitLines, LineEndsOfEitherKind) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(SplitLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
    // A trailing line end adds no empty last line, but an empty line in the middle is kept.
    EXPECT_EQ(SplitLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    // A lone carriage return at the end is dropped too.
    EXPECT_EQ(SplitLines("a\r"), (Lines{"a"}));
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_TRUE(EqualsIgnoringAsciiCase("GitHub.com", "github.COM"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("github.com", "github.co"));
    // The two first bytes differ only in the bit that separates ASCII upper and lower case, yet
    // they are not ASCII letters, so they stay unequal.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4\xE3", "\xE4\xE3"));  // only ASCII letters differ in case
}

// The system's trailing line end and final full stop are trimmed, "%1" becomes the program's path,
// and system text that is empty or only a line end leaves just the code.
TEST(StartErrorReason, TheSystemsTextTidiedWithTheProgramNamed) {
    struct Case {
        unsigned long code;
        const char* system;
        const char* reason;
    } cases[] = {
        {2, "系统找不到指定的文件。\r\n", "（错误 2：系统找不到指定的文件）"},
        {2, "The system cannot find the file specified.\r\n", "（错误 2：The system cannot find the file specified）"},
        {193, "%1 不是有效的 Win32 应用程序。\r\n", "（错误 193：C:\\f\\ffmpeg.exe 不是有效的 Win32 应用程序）"},
        {5, "", "（错误 5）"},
        {1234, "\r\n", "（错误 1234）"},
    };
    for (const Case& c : cases) EXPECT_EQ(StartErrorReason(c.code, c.system, "C:\\f\\ffmpeg.exe"), c.reason) << c.code;
}

// From MAX_PATH (260 units) on, a full path needs the "\\?\" form to reach the file functions.
TEST(LongPathForm, FromMaxPathOn) {
    std::u16string folder = u"C:\\v\\";
    // 259 units is still under the limit and is returned unchanged.
    std::u16string short259 = folder + std::u16string(259 - folder.size(), u'a');
    std::u16string long260 = folder + std::u16string(260 - folder.size(), u'a');
    struct Case {
        std::u16string path, form;
    } cases[] = {
        {short259, short259},
        {long260, u"\\\\?\\" + long260},
        {u"C:/v/" + std::u16string(300, u'b'), u"\\\\?\\C:\\v\\" + std::u16string(300, u'b')},
        {u"\\\\host\\share\\" + std::u16string(300, u'c'), u"\\\\?\\UNC\\host\\share\\" + std::u16string(300, u'c')},
        {u"relative\\" + std::u16string(300, u'd'), u"relative\\" + std::u16string(300, u'd')},
        {u"\\\\?\\C:\\" + std::u16string(300, u'e'), u"\\\\?\\C:\\" + std::u16string(300, u'e')},
    };
    // Forward slashes become backslashes, a UNC path takes the "\\?\UNC\" form, and a relative or
    // already-prefixed path is left as it is whatever its length.
    for (const Case& c : cases) EXPECT_EQ(LongPathForm(c.path), c.form) << c.path.size();
}

// A UTF-8 name kept in a file of another code page: printable ASCII stays readable, the rest is escaped.
TEST(EscapeNonAscii, RoundTripsEveryByte) {
    struct Case {
        Text text, escaped;
    } cases[] = {
        {"C:\\ffmpeg\\bin", "C:\\ffmpeg\\bin"},
        {u8"D:\\旅行🎉", "D:\\%E6%97%85%E8%A1%8C%F0%9F%8E%89"},
        {"100%", "100%25"},
        {"a\tb", "a%09b"},
        {"", ""},
    };
    // "%" itself is escaped as "%25", which is what lets the unescaping restore every byte.
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeNonAscii(c.text), c.escaped);
        EXPECT_EQ(UnescapeNonAscii(c.escaped), c.text);
    }
    // A "%" not followed by two hex digits is kept as it stands.
    EXPECT_EQ(UnescapeNonAscii("50% off %zz %4"), "50% off %zz %4");  // no pair of hex digits: kept
}
