// The run box through "1.TS": it shows what the interpreter prints as a console would, within bounds, and the
// log keeps all of it.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include "common/version.h"

#include "tests/e2e/file_bytes.h"
#include "tests/e2e/flood.h"

using namespace e2e;

namespace {

// Pairs the fake ffmpeg folder with the MP4 path so a test can put more files beside the fake,
// rewrite its script, or read its recorded calls.
struct Launch {
    std::string fake;
    std::string mp4;
};

// Folders are named from `name`: "console-bytes" gives "console-bytes-ffmpeg" and
// "console-bytes-video". The program folder box is pointed at the fake before the MP4 is opened,
// and the open is expected to succeed.
Launch Prepare(Torvane& app, const std::string& name, const std::string& script) {
    Launch l{FakeFfmpegFolder(name + "-ffmpeg", script), FreshFolder(name + "-video") + "\\clip.mp4"};
    // An empty clip is enough, since the fake ffmpeg names its input but never reads it.
    WriteFileBytes(l.mp4, "");
    app.Start();
    app.SetText(MainPart::程序目录, l.fake);
    EXPECT_TRUE(app.OpenMp4(l.mp4));
    return l;
}

// Whether a CR stands anywhere but before an LF.
bool HasLoneCr(const std::string& text) {
    // The end-of-text check makes a trailing CR count as lone: "a\r\nb" has none, but "a\r" and
    // "a\rb" each have one.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return true;
    return false;
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    int n = 0;
    // rfind(start, 0) only matches at position 0, so this is a starts-with test, and the bool adds
    // 0 or 1.
    for (const auto& l : lines) n += l.rfind(start, 0) == 0;
    return n;
}

// The marker line between the head and the tail, if the box holds one.
std::string MarkerLine(const std::string& box) {
    // Returns the first line that starts with the marker prefix. An empty result means there is no
    // marker, and tests compare against that.
    for (const std::string& l : LinesOf(box))
        if (l.rfind("……（此处省略 ", 0) == 0) return l;
    return "";
}

// Lists plain file names only, skipping "." and ".." and any subfolder. A missing folder gives an
// empty list instead of failing.
std::vector<std::string> LogsIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return names;
}

// Repeats a to z, so a dropped or doubled byte shifts the sequence visibly. Pattern(5000) ends at
// index 4999, and 4999 % 26 = 7, so the last character is 'h'.
std::string Pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

TEST(Console, TheRunBoxHoldsTheOutputByteForByte) {
    Torvane app("console-bytes");
    std::string big = Pattern(5000) + "\r\n测试输出：中文\r\n";
    // 0xB2 0xE2 (测) arrives in two reads; a zero byte shows as nothing and hides nothing after it.
    Launch l = Prepare(app, "console-bytes",
                       "out big.txt\nerr small.txt\npause 300\nhex 41 B2\npause 400\nhex E2 42\npause 400\n"
                       "hex 61 62 63 00 64 65 66\npause 400\nhex 67 68 69\n");
    // Written after Prepare but before the press, because the fake reads these files only when it
    // runs.
    WriteFileBytes(l.fake + "\\big.txt", big);
    WriteFileBytes(l.fake + "\\small.txt", "stderr line\r\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(app.WaitCommandsEnded());
    // Standard output comes first, then standard error, then the hex writes in order. The two
    // halves split across reads must end up adjacent, and the zero byte drops out between "abc"
    // and "def".
    std::string expected = big + "stderr line\r\nA\xB2\xE2" "Babcdefghi";
    // Text can reach the box after the commands end, hence the 5-second wait. On failure, the
    // first 300 characters are printed.
    ASSERT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find(expected) != std::string::npos; }, 5000))
        << app.Text(MainPart::运行命令框).substr(0, 300);
}

// The script asks for 30 reports 100 ms apart, each ending in a lone CR and the last in CR LF.
// Report 30 gives 30 * 1 * 100 = 3000 hundredths, which is 00:00:30.00, matching the Duration
// line.
TEST(Console, AProgressReportUpdatesOneLineInPlace) {
    Torvane app("console-progress");
    Prepare(app, "console-progress",
            "text Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n"
            "text   Duration: 00:00:30.00, start: 0.000000, bitrate: 300 kb/s\n"
            "report 30 100 1\ntext video:100kB audio:10kB\n");
    app.Press(MainPart::生成TS);
    // Sampling starts only once a report is showing, so the loop below sees a live progress line.
    ASSERT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("frame=") != std::string::npos; }));
    // While it runs, and however often the box is looked at, there is one progress line.
    int looks = 0;
    // The run lasts about 29 * 100 ms, roughly 78 looks at 37 ms each. The cap of 200 stops a
    // caption that never changes from hanging the test.
    while (app.RunCaption().find("运行中") != std::string::npos && looks < 200) {
        std::string box = app.Text(MainPart::运行命令框);
        // Each lone-CR report must replace the line before it rather than add a new one.
        EXPECT_LE(CountStartingWith(LinesOf(box), "frame="), 1) << box;
        EXPECT_FALSE(HasLoneCr(box));
        ++looks;
        Sleep(37);
    }
    // Proves that the checks above actually ran during the run.
    EXPECT_GT(looks, 10);
    ASSERT_TRUE(app.WaitCommandsEnded());
    std::string box;
    // Assigning inside the lambda keeps the last text seen for the checks below.
    ASSERT_TRUE(WaitFor([&] { return (box = app.Text(MainPart::运行命令框)).find("video:100kB") != std::string::npos; }));
    std::vector<std::string> lines = LinesOf(box);
    EXPECT_EQ(CountStartingWith(lines, "frame="), 1) << box;
    EXPECT_NE(box.find("time=00:00:30.00"), std::string::npos) << box;
    EXPECT_FALSE(HasLoneCr(box));
}

TEST(Console, AFloodKeepsTheHeadTheMarkerAndTheLastLineAndLogsEverything) {
    Torvane app("console-flood");
    // 16 MiB is far more than the box may hold, since it must stay under 1 MiB below.
    const long long flood = 16LL * 1024 * 1024;
    Prepare(app, "console-flood", "text HEADER LINE\nflood " + std::to_string(flood) + "\ntext THE LAST LINE\n");
    app.Press(MainPart::生成TS);
    // Waiting for a live interpreter first ensures the run is under way before the long wait for
    // its end.
    ASSERT_TRUE(WaitFor([&] { return app.LiveInterpreters() > 0; }));
    ASSERT_TRUE(app.WaitCommandsEnded(120000));
    std::string box;
    ASSERT_TRUE(WaitFor([&] {
        box = app.Text(MainPart::运行命令框);
        // Both conditions are needed: the last line has arrived, and the caption has left the
        // running state, so the box is final.
        return box.find("THE LAST LINE") != std::string::npos && app.RunCaption().find("运行中") == std::string::npos;
    }, 20000)) << box.size();
    EXPECT_NE(box.find("HEADER LINE"), std::string::npos);
    EXPECT_LT(box.size(), 1024u * 1024u) << "the box is bounded";

    // ……（此处省略 N KB，完整输出见 <log>）……, the log in the program's logs folder.
    std::string marker = MarkerLine(box);
    ASSERT_FALSE(marker.empty()) << box.substr(0, 2000);
    const std::string see = "，完整输出见 ";
    size_t at = marker.find(see);
    ASSERT_NE(at, std::string::npos) << marker;
    // The path lies between `see` and the closing "）……". Sizes are byte counts, so the multibyte
    // characters cancel out on both sides.
    std::string log = marker.substr(at + see.size(), marker.size() - at - see.size() - std::string("）……").size());
    EXPECT_EQ(log.rfind(app.folder() + "\\logs\\", 0), 0u) << log;
    // "-ts.log" is 7 bytes, so this also needs a path of at least 7 bytes.
    EXPECT_EQ(log.substr(log.size() - 7), "-ts.log") << log;
    // atoll reads the digits right after the prefix and stops at the space before "KB".
    long long omittedKb = std::atoll(marker.c_str() + std::string("……（此处省略 ").size());
    // (16777216 - 65536 - 524288) / 1024 = 15808, so the omitted amount must lie between 15808 and
    // 16384 KB.
    EXPECT_GE(omittedKb, (flood - 64 * 1024 - 512 * 1024) / 1024) << marker;
    EXPECT_LE(omittedKb, flood / 1024) << marker;

    std::string logged = ReadFileBytes(log);
    EXPECT_EQ(logged.rfind(std::string("Torvane ") + TORVANE_VERSION + "\r\n", 0), 0u) << "the log names its Torvane";
    // The log must hold the whole flood, exactly as FloodBytes builds it, with no break between
    // the surrounding lines.
    EXPECT_NE(logged.find("HEADER LINE\r\n" + FloodBytes(flood) + "THE LAST LINE\r\n"), std::string::npos)
        << "the log holds " << logged.size() << " bytes";
}

TEST(Console, ANewRunStartsFromAnEmptyBox) {
    Torvane app("console-twice");
    // A flood of 4000000 bytes gives the first run enough output to still be in transit when the
    // second starts.
    Launch l = Prepare(app, "console-twice", "text FIRST RUN\nflood 4000000\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(l.fake).size() == 1; }));
    // The fake reads its script once at start, so the rewrite only affects the next launch.
    WriteFileBytes(l.fake + "\\script.txt", "text SECOND RUN\n");
    // The second launch as soon as the first has ended, while its text may still be on its way to the box.
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") == std::string::npos; }, 60000));
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(l.fake).size() == 2; }));
    ASSERT_TRUE(app.WaitCommandsEnded());
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return (box = app.Text(MainPart::运行命令框)).find("SECOND RUN") != std::string::npos; }));
    // Half a second lets any late text from the first run arrive before the box is read again.
    Sleep(500);
    box = app.Text(MainPart::运行命令框);
    EXPECT_EQ(box.find("FIRST RUN"), std::string::npos);
    EXPECT_EQ(box.find("Non-monotonous"), std::string::npos);
    // The second run's output is small, so a marker could only come from text left over from the
    // first run.
    EXPECT_EQ(MarkerLine(box), "");
    // Each run has its own log.
    EXPECT_EQ(LogsIn(app.folder() + "\\logs").size(), 2u);
}

TEST(Console, CharactersOutsideTheCodePageShowAndCopy) {
    Torvane app("console-unicode");
    // A UTF-8 line with characters code page 936 cannot hold (é, ☃), then a 936 line.
    Launch l = Prepare(app, "console-unicode", "hex 4F 70 65 6E 69 6E 67 20 27 63 61 66 C3 A9 20 E2 98 83 2E 74 73 27 0D 0A\n"
                                               "hex B2 E2 CA D4 0D 0A\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(app.WaitCommandsEnded());
    HWND box = app.Part(MainPart::运行命令框);
    // The box is read as UTF-16 window text, so characters outside the ANSI code page are compared
    // whole.
    ASSERT_TRUE(WaitFor([&] { return WindowTextW(box).find(L"测试") != std::wstring::npos; }));
    std::wstring shown = WindowTextW(box);
    EXPECT_NE(shown.find(L"Opening 'caf\u00E9 \u2603.ts'\r\n\u6D4B\u8BD5\r\n"), std::wstring::npos);
    // What Ctrl+A and Ctrl+C do in the box: select everything, copy.
    SetClipboardText("");
    // A range of 0 to -1 selects all of the text.
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardUnicode(), shown);
}

TEST(Console, WithoutAWritableLogFolderTheRunGoesOn) {
    Torvane app("console-nolog");
    // A file named "logs" stands where the log folder would be created.
    WriteFileBytes(app.folder() + "\\logs", "a file where the folder would be");
    Prepare(app, "console-nolog", "flood 2000000\ntext THE LAST LINE\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(app.WaitCommandsEnded(60000));
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return (box = app.Text(MainPart::运行命令框)).find("THE LAST LINE") != std::string::npos; }));
    std::string marker = MarkerLine(box);
    // This ending takes the place of the log path, and the run still reached its last line.
    EXPECT_NE(marker.find("，完整输出未能保存）……"), std::string::npos) << marker;
}

TEST(Console, OnlyTheTwentyNewestLogsStay) {
    Torvane app("console-logs");
    std::string logs = app.folder() + "\\logs";
    CreateDirectoryA(logs.c_str(), nullptr);
    // The index is zero-padded to two digits, so 00 to 24 keep their order by name.
    for (int i = 0; i < 25; ++i) WriteFileBytes(logs + "\\20200101-0000" + (i < 10 ? "0" : "") + std::to_string(i) + "-hls.log", "old");
    WriteFileBytes(logs + "\\notes.txt", "mine");
    Launch l = Prepare(app, "console-logs", "text hello\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(l.fake).size() == 1; }));
    // Files are listed only after the run has ended.
    app.WaitRunEnded();
    std::vector<std::string> names = LogsIn(logs);
    std::string all;
    for (const auto& n : names) all += n + " ";
    // 25 old logs plus the new one make 26. Keeping 20 removes 000000 to 000005, and notes.txt is
    // not a log.
    EXPECT_EQ(names.size(), 21u) << all;  // 20 logs and notes.txt
    EXPECT_TRUE(PathExists(logs + "\\notes.txt"));
    EXPECT_FALSE(PathExists(logs + "\\20200101-000005-hls.log"));
    EXPECT_TRUE(PathExists(logs + "\\20200101-000006-hls.log"));
}
