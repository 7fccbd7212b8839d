// 多码率输出 with the real ffmpeg 4.1: "2.切片" makes a master playlist and a rung per folder from a copied 1080p
// phone video, a converted HEVC one and a small one; the menu item turns it off and on and pz.ini keeps it; the
// old files of either layout are cleared before the other is made. The files are left under C:\tt\ladder-out-*
// for check_LadderJourney.sh, which checks the master against the files and plays it in hls.js.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

bool HaveRealFfmpeg() { return !Paths().realFfmpegFolder.empty() && PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"); }

std::string LadderOnIni() { return "[PEIZHI]\r\n多码率=1\r\n程序目录=" + Paths().realFfmpegFolder + "\r\n"; }

// The fixture `kind` copied into a fresh folder, opened, and made into its TS (Yes to the conversion question
// when there is one).
void MakeTs(Torvane& app, const std::string& kind, bool converts) {
    std::string folder = FreshFolder("ladder-" + kind);
    std::string mp4 = folder + "\\" + kind + ".mp4";
    CopyFileTo(Paths().fixtures + "\\" + kind + ".mp4", mp4);
    ASSERT_TRUE(app.OpenMp4(mp4));
    app.PressForRun(MainPart::生成TS);
    if (converts) {
        HWND question = app.WaitWindow("#32770", "Torvane", 20000);
        ASSERT_NE(question, nullptr) << app.Describe();
        PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    }
    ASSERT_EQ(app.WaitRunEnded(180000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    for (const std::string& notice : app.TakeNotices(500)) ADD_FAILURE() << "after 1.TS: " << notice;
}

// "多码率输出", the sixth item of the right-click menu, chosen; its command is posted to the window once the menu has
// closed, and is handled before anything the test does next.
void ToggleLadder(Torvane& app) {
    ASSERT_TRUE(app.ChooseToolsItem(6));
    ASSERT_TRUE(WaitFor([] { return FindWindowA("#32768", nullptr) == nullptr || !IsWindowVisible(FindWindowA("#32768", nullptr)); }));
    Sleep(500);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

// Each kind of video gets its ladder: the run box's first line says it, every rung is in its folder, and the
// master playlist is where the playlist always was.
TEST(LadderJourney, EachKindGetsItsLadderAndAMaster) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    struct Case {
        const char* kind;
        bool converts;
        std::string ladder;                // the start of the run box's first line
        std::vector<std::string> rungs;    // the folders
    } cases[] = {
        {"phone1080", false,
         "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、720p 1.9 Mb/s、1080p 原画（低码率各路重新编码，约增加体积 ",
         {"234p", "432p", "720p", "1080p"}},
        {"hevc720", true, "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、720p 原画（低码率各路重新编码，约增加体积 ",
         {"234p", "432p", "720p"}},
        {"clip", false, "→ 多码率：240p 原画（码率已低，不再另做低码率）", {"240p"}},
        {"switch720", false, "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、720p 原画（低码率各路重新编码，约增加体积 ",
         {"234p", "432p", "720p"}},
    };
    Torvane app("app-ladder", LadderOnIni());
    app.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MakeTs(app, c.kind, c.converts);
        std::string out = FreshFolder(std::string("ladder-out-") + c.kind);
        std::string box = SegmentInto(app, out);
        EXPECT_EQ(Lines(box)[0].rfind(c.ladder, 0), 0u) << box;
        EXPECT_NE(box.find("\r\n各路码率："), std::string::npos) << box;
        // One run of ffmpeg for them all, copied as every command is.
        std::string command = ClipboardText();
        EXPECT_EQ(command.rfind("ffmpeg ", 0), 0u) << command;
        for (const std::string& rung : c.rungs) {
            EXPECT_NE(command.find(out + "\\" + rung + "\\playlist.m3u8"), std::string::npos) << command;
            EXPECT_TRUE(PathExists(out + "\\" + rung + "\\playlist.m3u8")) << rung;
            EXPECT_TRUE(PathExists(out + "\\" + rung + "\\" + c.kind + "000.ts")) << rung;
        }
        std::string master = ReadFileBytes(out + "\\playlist.m3u8");
        EXPECT_NE(master.find("#EXT-X-STREAM-INF:"), std::string::npos) << master;
        EXPECT_FALSE(PathExists(out + "\\" + c.kind + "000.ts"));
    }
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// The menu item turns the ladder off and on, pz.ini keeps it; the files of the other layout are the old files the
// question names, and Yes clears every rung of them.
TEST(LadderJourney, TheMenuItemTurnsItOffAndTheOldRungsAreCleared) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Torvane app("app-ladder-menu", LadderOnIni());
    app.Start();
    MakeTs(app, "clip", false);
    std::string out = FreshFolder("ladder-menu-out");
    SegmentInto(app, out);
    ASSERT_TRUE(PathExists(out + "\\240p\\clip000.ts"));
    size_t rungFiles = 0;
    for (int i = 0; PathExists(out + "\\240p\\clip" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".ts"); ++i)
        ++rungFiles;

    // Off (the sixth item): the playlist and its segments beside it, as always; the rung's files go first.
    ToggleLadder(app);
    app.PressForRun(MainPart::生成切片);
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr) << app.Describe();
    EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)),
              "保存目录中已有同名的播放列表或切片（共 " + std::to_string(rungFiles + 2) +
                  " 个文件），继续将删除它们并重新生成。是否继续？");
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_TRUE(PathExists(out + "\\clip000.ts"));
    EXPECT_FALSE(PathExists(out + "\\240p\\clip000.ts"));
    EXPECT_FALSE(PathExists(out + "\\240p\\playlist.m3u8"));
    EXPECT_EQ(ReadFileBytes(out + "\\playlist.m3u8").find("#EXT-X-STREAM-INF:"), std::string::npos);
    EXPECT_EQ(Lines(app.Text(MainPart::运行命令框))[0].find("多码率"), std::string::npos);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    EXPECT_NE(ReadFileBytes(app.folder() + "\\pz.ini").find("\r\n多码率=0\r\n"), std::string::npos);

    // On again, in a Torvane that starts with it off: the segments beside the playlist are the old files now.
    Torvane again("app-ladder-menu-again", SavedIni(Paths().realFfmpegFolder, out));
    again.Start();
    MakeTs(again, "clip", false);
    ToggleLadder(again);
    again.SetText(MainPart::切片时间, "4");
    again.PressForRun(MainPart::生成切片);
    question = again.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr) << again.Describe();
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    EXPECT_EQ(again.WaitRunEnded(120000), "运行框（完成）") << again.Text(MainPart::运行命令框);
    EXPECT_FALSE(PathExists(out + "\\clip000.ts"));
    EXPECT_TRUE(PathExists(out + "\\240p\\clip000.ts"));
    again.Close();
    EXPECT_EQ(again.WaitExit(), std::optional<DWORD>(0));
    EXPECT_NE(ReadFileBytes(again.folder() + "\\pz.ini").find("\r\n多码率=1\r\n"), std::string::npos);
}

// 停止 in the middle of a ladder: what the run wrote goes from every rung, the master never appears, and the
// rungs' folders, empty, go too.
TEST(LadderJourney, StoppingRemovesEveryRungsFiles) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Torvane app("app-ladder-stop", LadderOnIni());
    app.Start();
    MakeTs(app, "phone1080", false);
    std::string out = FreshFolder("ladder-stop-out");
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    app.PressForRun(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return PathExists(out + "\\234p\\phone1080000.ts"); }, 60000)) << app.Describe();
    app.Press(MainPart::停止);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（已停止）") << app.Text(MainPart::运行命令框);
    for (const char* rung : {"234p", "432p", "720p", "1080p"})
        EXPECT_FALSE(PathExists(out + "\\" + rung)) << rung;
    EXPECT_FALSE(PathExists(out + "\\playlist.m3u8"));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}
