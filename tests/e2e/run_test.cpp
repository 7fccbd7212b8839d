// A run's life: one job at a time, its state in the run box's caption, Stop, closing while it runs, and no
// process left behind.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace e2e;

namespace {

struct Job {
    std::string fake;  // the fake ffmpeg's folder
    std::string mp4;
    std::string ts;
};

// A Torvane with the fake ffmpeg following `script`, an MP4 opened.
Job PrepareTs(Torvane& app, const std::string& name, const std::string& script) {
    Job j{FakeFfmpegFolder(name + "-ffmpeg", script), FreshFolder(name + "-video") + "\\clip.mp4", ""};
    j.ts = j.mp4.substr(0, j.mp4.size() - 3) + "ts";
    WriteFileBytes(j.mp4, "");
    WriteFileBytes(j.fake + "\\ts.bin", std::string(1000, 'T'));
    WriteFileBytes(j.fake + "\\empty.bin", "");
    WriteFileBytes(j.fake + "\\list.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXT-X-ENDLIST\r\n");
    WriteFileBytes(j.fake + "\\partial.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n");
    app.Start();
    app.SetText(MainPart::程序目录, j.fake);
    EXPECT_TRUE(app.OpenMp4(j.mp4));
    return j;
}

// Readies "2.切片" after a TS: the TS file exists, an output folder is set.
std::string PrepareSegments(Torvane& app, const Job& j, const std::string& name) {
    WriteFileBytes(j.ts, "ts");
    std::string out = FreshFolder(name + "-out");
    app.SetText(MainPart::保存目录, out);
    return out;
}

bool Enabled(const Torvane& app, MainPart p) { return IsWindowEnabled(app.Part(p)) != FALSE; }

const char kRunning[] = "运行框（运行中）";

}  // namespace

TEST(Run, OneJobAtATimeWithStopOnlyWhileItRuns) {
    Torvane app("run-one");
    Job j = PrepareTs(app, "run-one", "copy-last ts.bin\npause 3000\n");
    EXPECT_TRUE(Enabled(app, MainPart::生成TS));
    EXPECT_FALSE(Enabled(app, MainPart::停止));
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(j.fake).size() == 1; }));
    EXPECT_FALSE(Enabled(app, MainPart::生成TS));
    EXPECT_FALSE(Enabled(app, MainPart::生成切片));
    EXPECT_TRUE(Enabled(app, MainPart::停止));
    EXPECT_TRUE(Enabled(app, MainPart::加载));
    EXPECT_TRUE(Enabled(app, MainPart::视频目录));
    // A command posted to the buttons (as from elsewhere than a click) starts nothing and shows nothing, and
    // the segmentation does not take the TS being written for a finished one.
    PostMessageA(app.Main(), WM_COMMAND, static_cast<WPARAM>(MainPart::生成TS), 0);
    app.SetText(MainPart::保存目录, FreshFolder("run-one-out"));
    PostMessageA(app.Main(), WM_COMMAND, static_cast<WPARAM>(MainPart::生成切片), 0);
    EXPECT_TRUE(app.TakeNotices(800).empty());
    EXPECT_EQ(FakeCalls(j.fake).size(), 1u);
    EXPECT_EQ(app.RunCaption(), kRunning);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
    EXPECT_TRUE(Enabled(app, MainPart::生成TS));
    EXPECT_TRUE(Enabled(app, MainPart::生成切片));
    EXPECT_FALSE(Enabled(app, MainPart::停止));
    EXPECT_EQ(FakeCalls(j.fake).size(), 1u);
}

TEST(Run, TheCaptionAndTitleFollowTheProgress) {
    Torvane app("run-progress");
    Job j = PrepareTs(app, "run-progress",
                      "text   Duration: 00:00:20.00, start: 0.000000, bitrate: 300 kb/s\npause 600\n"
                      "report 20 120 1\ncopy-last ts.bin\n");
    app.Press(MainPart::生成TS);
    std::vector<std::string> captions, titles;
    WaitFor([&] {
        std::string caption = app.RunCaption(), title = WindowText(app.Main());
        if (captions.empty() || captions.back() != caption) captions.push_back(caption);
        if (titles.empty() || titles.back() != title) titles.push_back(title);
        return caption == "运行框（完成）";
    }, 30000);
    if (!captions.empty() && captions.front() == "运行框") captions.erase(captions.begin());  // a look before the click
    ASSERT_GE(captions.size(), 6u);
    // First ffmpeg reads the MP4's streams, then the job runs.
    EXPECT_EQ(captions[0], "运行框（正在读取视频信息）");
    EXPECT_EQ(captions[1], kRunning);
    EXPECT_EQ(captions.back(), "运行框（完成）");
    // The percentages the caption showed on the way (a look every 25 ms sees most of them) only rise.
    int last = -1;
    for (size_t i = 2; i + 1 < captions.size(); ++i) {
        int percent = -1;
        ASSERT_EQ(std::sscanf(captions[i].c_str(), "运行框（运行中 %d%%）", &percent), 1) << captions[i];
        EXPECT_GT(percent, last);
        last = percent;
    }
    EXPECT_GE(last, 80);
    EXPECT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), "Torvane");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "50% - Torvane"), titles.end());
    EXPECT_EQ(titles.back(), "Torvane");
}

TEST(Run, TheEndSaysWhetherTheResultIsWhole) {
    const char* kTwelveSeconds = "text   Duration: 00:00:12.00, start: 0.000000, bitrate: 300 kb/s\n";
    const char* kTwentySeconds = "text   Duration: 00:00:20.00, start: 1.400000, bitrate: 300 kb/s\n";
    struct Case {
        const char* name;
        std::string script;
        bool segments;
        bool notAProgram;  // ffmpeg.exe is a text file
        const char* caption;
        const char* line;    // Torvane's own last line in the run box, if any
        const char* notice;  // instead of a run; the system's reason follows it
    } cases[] = {
        {"exit-3", "copy-last ts.bin\nexit 3\n", false, false, "运行框（失败，退出码 3）", nullptr, nullptr},
        {"not-a-program", "", false, true, "运行框", nullptr, "无法读取视频：无法运行ffmpeg.exe（错误 "},
        {"empty-ts", "copy-last empty.bin\n", false, false, "运行框（失败）", nullptr, nullptr},
        {"no-ts", "", false, false, "运行框（失败）", nullptr, nullptr},
        {"ts-done", "copy-last ts.bin\n", false, false, "运行框（完成）", nullptr, nullptr},
        // ffmpeg reads a file cut short to its end and exits with 0; only the time it reached tells.
        {"ts-cut-short", std::string(kTwelveSeconds) + "report 59 5 0.1\ncopy-last ts.bin\n", false, false,
         "运行框（失败）", "输入文件不完整：只处理了 0:06 / 共 0:12", nullptr},
        {"ts-whole", std::string(kTwelveSeconds) + "report 119 5 0.1\ncopy-last ts.bin\n", false, false,
         "运行框（完成）", nullptr, nullptr},
        {"list-not-a-program", "", true, true, "运行框（失败）", nullptr, nullptr},
        {"list-done", "copy-after -segment_list list.m3u8\nsegments 1 ts.bin\n", true, false, "运行框（完成）",
         "切片完成：共 1 个切片，总计 0.0 MB，最大 0.0 MB", nullptr},
        {"list-cut-short", std::string(kTwentySeconds) + "copy-after -segment_list list.m3u8\nsegments 1 ts.bin\n",
         true, false, "运行框（失败）", "输入文件不完整：只处理了 0:04 / 共 0:20", nullptr},
        {"list-unended", "copy-after -segment_list partial.m3u8\n", true, false, "运行框（失败）", nullptr, nullptr},
        {"list-exit-1", "copy-after -segment_list list.m3u8\nexit 1\n", true, false, "运行框（失败，退出码 1）",
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("run-end-") + c.name);
        Job j = PrepareTs(app, std::string("run-end-") + c.name, c.script);
        if (c.notAProgram) WriteFileBytes(j.fake + "\\ffmpeg.exe", "not a program\r\n");
        if (c.segments) {
            PrepareSegments(app, j, std::string("run-end-") + c.name);
            app.Press(MainPart::生成切片);
        } else {
            app.Press(MainPart::生成TS);
        }
        if (c.notice) {
            std::vector<std::string> notices = app.TakeNotices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].rfind(c.notice, 0), 0u) << notices[0];
            EXPECT_EQ(notices[0].substr(notices[0].size() - 2), "）") << notices[0];
            EXPECT_EQ(app.LiveInterpreters(), 0);
            EXPECT_EQ(app.RunCaption(), c.caption);
        } else {
            EXPECT_EQ(app.WaitRunEnded(), c.caption);
        }
        EXPECT_EQ(WindowText(app.Main()), "Torvane");
        EXPECT_TRUE(app.WaitCommandsEnded());
        if (c.line) {
            // The verdict's line, at the end, or before the line that says the fake made no poster and previews.
            EXPECT_TRUE(WaitFor([&] {
                std::string box = app.Text(MainPart::运行命令框), line = std::string(c.line) + "\r\n";
                for (std::string end : {std::string(), std::string("未能生成封面和预览图\r\n")})
                    if (box.size() >= line.size() + end.size() &&
                        box.compare(box.size() - line.size() - end.size(), std::string::npos, line + end) == 0)
                        return true;
                return false;
            })) << app.Text(MainPart::运行命令框);
        }
        // A TS job that did not end well leaves no TS for "2.切片" to cut.
        if (!c.segments && !c.notice) {
            EXPECT_EQ(PathExists(j.ts), std::string(c.caption) == "运行框（完成）");
        }
    }
}

TEST(Run, StopEndsTheJobAndRemovesWhatItWrote) {
    // The TS job, stopped with the button; the segmentation, stopped from the menu.
    {
        Torvane app("run-stop-ts");
        Job j = PrepareTs(app, "run-stop-ts", "copy-last ts.bin\npause 60000\n");
        std::string other = j.mp4.substr(0, j.mp4.rfind('\\')) + "\\notes.txt";
        WriteFileBytes(other, "mine");
        app.Press(MainPart::生成TS);
        ASSERT_TRUE(WaitFor([&] { return PathExists(j.ts + ".part"); }));
        app.Press(MainPart::停止);
        EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == "运行框（已停止）"; }));
        EXPECT_EQ(app.LiveInterpreters(), 0);
        EXPECT_EQ(LiveProcesses("ffmpeg.exe"), 0);
        EXPECT_FALSE(PathExists(j.ts + ".part"));
        EXPECT_FALSE(PathExists(j.ts));
        EXPECT_TRUE(PathExists(j.mp4));
        EXPECT_TRUE(PathExists(other));
        EXPECT_TRUE(Enabled(app, MainPart::生成TS));
        EXPECT_FALSE(Enabled(app, MainPart::停止));
        EXPECT_EQ(WindowText(app.Main()), "Torvane");
    }
    {
        Torvane app("run-stop-hls");
        Job j = PrepareTs(app, "run-stop-hls", "copy-after -segment_list partial.m3u8\npause 60000\n");
        std::string out = PrepareSegments(app, j, "run-stop-hls");
        WriteFileBytes(out + "\\notes.txt", "mine");
        WriteFileBytes(out + "\\other001.ts", "mine");
        app.Press(MainPart::生成切片);
        ASSERT_TRUE(WaitFor([&] { return PathExists(out + "\\playlist.m3u8"); }));
        // A segment the run did not write (older than the run) stays, as do files the run has nothing to do with.
        WriteFileBytes(out + "\\clip009.ts", "old");
        HANDLE old = CreateFileA((out + "\\clip009.ts").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t;
        t.LowPart = now.dwLowDateTime;
        t.HighPart = now.dwHighDateTime;
        t.QuadPart -= 36000000000ULL;  // an hour
        FILETIME hourAgo{t.LowPart, t.HighPart};
        SetFileTime(old, nullptr, nullptr, &hourAgo);
        CloseHandle(old);
        // Segments as the running ffmpeg writes them, and the playlist's temporary file.
        WriteFileBytes(out + "\\clip000.ts", "new");
        WriteFileBytes(out + "\\clip001.ts", "new");
        WriteFileBytes(out + "\\playlist.m3u8.tmp", "new");
        PostMessageA(app.Main(), WM_COMMAND, torvane::kMenu停止运行, 0);
        EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == "运行框（已停止）"; }));
        EXPECT_EQ(LiveProcesses("ffmpeg.exe"), 0);
        for (const char* gone : {"playlist.m3u8", "playlist.m3u8.tmp", "clip000.ts", "clip001.ts"})
            EXPECT_FALSE(PathExists(out + "\\" + gone)) << gone;
        for (const char* kept : {"clip009.ts", "notes.txt", "other001.ts"})
            EXPECT_TRUE(PathExists(out + "\\" + kept)) << kept;
    }
}

// The popup's third item, after "生成jsd" and "发布到GitHub", stops the run. (Whether it is grayed cannot be read
// from another process under Wine: its menu handle answers nothing there.)
TEST(Run, TheMenuStopsTheRun) {
    Torvane app("run-menu");
    Job j = PrepareTs(app, "run-menu", "pause 60000\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(j.fake).size() == 1; }));
    ASSERT_TRUE(app.ChooseToolsItem(3));
    EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == "运行框（已停止）"; }));
    EXPECT_EQ(LiveProcesses("ffmpeg.exe"), 0);
    EXPECT_EQ(app.FindWindowOf("#32768", nullptr), nullptr);
}

// Tab from 切片间隔 passes over the two disabled job buttons to "停止", whether the run is still looking at the MP4
// or already running its job; reached during the look, it keeps the focus when the job follows.
TEST(Run, StopIsReachedWithTab) {
    for (bool duringLook : {false, true}) {
        SCOPED_TRACE(duringLook ? "during the look" : "during the job");
        std::string name = duringLook ? "run-tab-look" : "run-tab-job";
        Torvane app(name);
        Job j = PrepareTs(app, name, "pause 60000\n");
        if (duringLook) {
            WriteFileBytes(j.fake + "\\description.txt",
                           "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\r\n"
                           "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 320x240\r\n");
            WriteFileBytes(j.fake + "\\probe.txt", "pause 4000\nerr description.txt\nexit 1\n");
        }
        app.Press(MainPart::生成TS);
        ASSERT_TRUE(WaitFor([&] { return Enabled(app, MainPart::停止); }));
        if (!duringLook) {
            ASSERT_TRUE(WaitFor([&] { return FakeCalls(j.fake).size() == 1; }));
        }
        LeftClickAt(ScreenCenter(app.Part(MainPart::切片时间)));
        ASSERT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::切片时间); }));
        SendKeyInput(VK_TAB);
        ASSERT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::停止); })) << GetDlgCtrlID(app.Focus());
        if (duringLook) {
            ASSERT_TRUE(FakeCalls(j.fake).empty()) << "the look ended before Tab: nothing was tried";
            ASSERT_TRUE(WaitFor([&] { return FakeCalls(j.fake).size() == 1; }));
            EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == kRunning; }));
            EXPECT_EQ(app.Focus(), app.Part(MainPart::停止)) << GetDlgCtrlID(app.Focus());
        }
        SendKeyInput(VK_SPACE);
        EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == "运行框（已停止）"; }));
    }
}

TEST(Run, ClosingWhileACommandRunsAsksFirst) {
    struct Case {
        const char* name;
        std::function<void(Torvane&)> close;
    } ways[] = {
        {"close", [](Torvane& a) { a.Close(); }},
        {"esc", [](Torvane& a) { PressKey(a.Part(MainPart::程序目录), VK_ESCAPE); }},
        {"alt-f4", [](Torvane& a) { PostMessageA(a.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& way : ways) {
        SCOPED_TRACE(way.name);
        Torvane app(std::string("run-close-") + way.name);
        Job j = PrepareTs(app, std::string("run-close-") + way.name, "copy-last ts.bin\nflood 400000000\n");
        app.Press(MainPart::生成TS);
        ASSERT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("Non-monotonous") != std::string::npos; }));
        way.close(app);
        HWND question = app.WaitWindow("#32770", "Torvane");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)), "命令仍在运行，退出将停止它。确定退出吗？");
        PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
        Sleep(1000);
        EXPECT_TRUE(app.Running());
        EXPECT_EQ(app.RunCaption(), kRunning);
        EXPECT_EQ(LiveProcesses("ffmpeg.exe"), 1);

        way.close(app);
        question = app.WaitWindow("#32770", "Torvane");
        ASSERT_NE(question, nullptr);
        PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
        EXPECT_EQ(app.WaitExit(20000), std::optional<DWORD>(0));
        EXPECT_EQ(app.FreeAppStateRuns(), 1);
        EXPECT_EQ(ReadFileBytes(app.folder() + "\\pz.ini"), SavedIni(j.fake, "", j.mp4.substr(0, j.mp4.rfind('\\'))));
        EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 0 && LiveProcesses("cmd.exe") == 0; }));
        EXPECT_FALSE(PathExists(j.ts));
    }
}

TEST(Run, KillingTorvaneLeavesNoFfmpeg) {
    Torvane app("run-kill");
    Job j = PrepareTs(app, "run-kill", "copy-last ts.bin\npause 60000\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 1; }));
    app.Kill();
    EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 0 && LiveProcesses("cmd.exe") == 0; }));
}

TEST(Run, APathThatCmdWouldChangeLaunchesNothing) {
    struct Case {
        const char* folder;
        bool refused;
    } cases[] = {{"run-pct-%USERNAME%", true}, {"run-pct-%cd%", true}, {"run-pct-%NO_SUCH_NAME_HERE%", false},
                 {"run-pct-100%", false}};
    std::string fake = FakeFfmpegFolder("run-pct-ffmpeg", "");
    Torvane app("run-pct");
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    size_t launched = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string mp4 = PlaceFile(c.folder, "a.mp4");
        ASSERT_TRUE(app.OpenMp4(mp4));
        app.Press(MainPart::生成TS);
        if (c.refused) {
            EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"路径或名称中不能含有%变量%"});
            EXPECT_EQ(FakeCalls(fake).size(), launched);
        } else {
            ASSERT_TRUE(WaitFor([&] { return FakeCalls(fake).size() == launched + 1; }));
            ++launched;
            EXPECT_EQ(FakeCalls(fake).back().args[2], mp4);
            app.WaitRunEnded();
        }
    }
}
