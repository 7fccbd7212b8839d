// What a Windows user expects besides the four steps: dropping files and folders, ffmpeg found by itself, the
// boxes remembered.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Every text box of the main window, to see that a refused drop changes nothing.
std::vector<std::string> Boxes(const Torvane& app) {
    // The six boxes that a refused drop must leave unchanged.
    std::vector<std::string> texts;
    for (MainPart p : {MainPart::程序目录, MainPart::视频目录, MainPart::保存目录, MainPart::m3u8名称, MainPart::视频名称,
                       MainPart::切片时间})
        texts.push_back(app.Text(p));
    return texts;
}

POINT Inside(const Torvane& app, MainPart group) {
    RECT r = WindowRect(app.Part(group));
    // The offset is fixed in pixels, not scaled, so the group must be at least 201 by 58 pixels.
    return {r.left + 200, r.top + 57};  // below the group's edit box
}

// One notice text serves every refused case.
const char kRefused[] = "请拖入一个mp4文件或文件夹";

}  // namespace

TEST(Convenience, DroppingAnMp4DoesWhatOpenFileDoes) {
    std::string fake = FakeFfmpegFolder("drop-mp4-ffmpeg", "");
    // A folder name with a space and CJK characters, and an upper-case extension.
    std::string mp4 = PlaceFile("drop-mp4 视频", "My Clip.MP4");
    Torvane app("drop-mp4");
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {mp4});
    ASSERT_TRUE(WaitFor([&] { return app.Text(MainPart::视频目录) == mp4; }));
    // The name box gets the file name without its ".MP4".
    EXPECT_EQ(app.Text(MainPart::视频名称), "My Clip");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(fake).size() == 1; }));
    // The last argument is the output: the MP4's folder, its name, and ".ts.part".
    EXPECT_EQ(FakeCalls(fake)[0].args.back(), Paths().root + "\\drop-mp4 视频\\My Clip.ts.part");
    // The Open dialog shows the dropped file afterwards, as after a choice in it.
    app.WaitRunEnded();
    // An empty name opens the dialog and returns what it shows. Either the full path or the bare
    // name passes.
    auto shown = app.OpenMp4("");
    EXPECT_TRUE(shown == mp4 || shown == std::string("My Clip.MP4")) << shown.value_or("<no dialog>");
}

TEST(Convenience, DroppingAFolderSetsTheGroupsFolder) {
    std::string withFfmpeg = FakeFfmpegFolder("drop-folder-ffmpeg", "");
    std::string without = FreshFolder("drop-folder-empty");
    Torvane app("drop-folder");
    app.Start();
    DropFiles(app.pid(), Inside(app, MainPart::分组框1), {withFfmpeg});
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::程序目录) == withFfmpeg; }));
    DropFiles(app.pid(), Inside(app, MainPart::分组框1), {without});
    // Exactly one notice, and the program folder stays as it was set.
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"所选目录中没有ffmpeg.exe"});
    EXPECT_EQ(app.Text(MainPart::程序目录), withFfmpeg);
    DropFiles(app.pid(), Inside(app, MainPart::分组框4), {without});
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::保存目录) == without; }));
    // Elsewhere a folder is a batch of the videos in it.
    DropFiles(app.pid(), Inside(app, MainPart::分组框2), {without});
    // Dropped on group 2, the same folder opens the batch window, and no notice follows within 500
    // ms.
    EXPECT_NE(app.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
    EXPECT_TRUE(app.TakeNotices(500).empty());
}

TEST(Convenience, AnythingElseDroppedIsRefused) {
    std::string txt = PlaceFile("drop-other", "notes.txt");
    std::string mp4 = PlaceFile("drop-other-2", "clip.mp4");
    struct Case {
        const char* name;
        std::vector<std::string> names;
        const char* notice;
    } cases[] = {
        {"a text file", {txt}, kRefused},
        {"a file that is not there", {Paths().root + "\\drop-other\\gone.mp4"}, kRefused},
    };
    Torvane app("drop-other-app");
    app.Start();
    std::vector<std::string> before = Boxes(app);
    // Every case drops on the run box, expects exactly one notice, and leaves all six boxes
    // unchanged.
    for (const Case& c : cases) {
        DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), c.names);
        EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{c.notice}) << c.name;
        EXPECT_EQ(Boxes(app), before) << c.name;
    }
}

TEST(Convenience, FfmpegBesideTheProgramIsFoundAtStart) {
    struct Case {
        const char* name;
        const char* sub;  // where ffmpeg.exe lies in the program folder
        std::optional<std::string> ini;
        // Says whether the ffmpeg folder is expected in the box, rather than the folder remembered
        // in `ini`.
        bool found;
    } cases[] = {
        {"beside", "", std::nullopt, true},
        {"bin", "\\ffmpeg\\bin", std::nullopt, true},
        {"empty-key", "", std::string("[PEIZHI]\r\n程序目录=\r\n"), true},
        {"remembered", "", std::string("[PEIZHI]\r\n程序目录=C:\\elsewhere\r\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("find-") + c.name, c.ini);
        std::string folder = app.folder();
        if (*c.sub) {
            // CreateDirectoryA makes one level only, so "\ffmpeg" comes before "\ffmpeg\bin".
            CreateDirectoryA((folder + "\\ffmpeg").c_str(), nullptr);
            CreateDirectoryA((folder + c.sub).c_str(), nullptr);
        }
        CopyFileTo(Paths().fakeFfmpeg, folder + c.sub + "\\ffmpeg.exe");
        app.Start();
        EXPECT_EQ(app.Text(MainPart::程序目录), c.found ? folder + c.sub : std::string("C:\\elsewhere"));
    }
}

TEST(Convenience, AFolderWithoutFfmpegIsNoFfmpegFolder) {
    std::string empty = FreshFolder("no-ffmpeg");
    std::string fake = FakeFfmpegFolder("no-ffmpeg-fake", "");
    Torvane app("no-ffmpeg-app");
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    // 加载 refuses it and keeps the box.
    ASSERT_TRUE(app.ChooseFolder(MainPart::加载, empty));
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"所选目录中没有ffmpeg.exe"});
    EXPECT_EQ(app.Text(MainPart::程序目录), fake);
    // A job with a folder typed by hand launches nothing.
    ASSERT_TRUE(app.OpenMp4(PlaceFile("no-ffmpeg-video", "clip.mp4")));
    // A folder typed in by hand passes no check when typed; the check only comes when the job is
    // started.
    app.SetText(MainPart::程序目录, empty);
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"找不到ffmpeg.exe，请在第一步选择ffmpeg所在目录"});
    // The caption stays at its idle text, and no interpreter was started.
    EXPECT_EQ(app.RunCaption(), "运行框");
    EXPECT_EQ(app.LiveInterpreters(), 0);
}

TEST(Convenience, TheBoxesAreRememberedBetweenStarts) {
    std::string fake = FakeFfmpegFolder("remember-ffmpeg", "");
    std::string mp4 = PlaceFile("remember 视频", "clip.mp4");
    std::string ini;
    {
        // An existing section stays first, and [PEIZHI] is appended after it.
        Torvane app("remember", std::string("[其他]\r\nk=v\r\n"));
        app.Start();
        app.SetText(MainPart::程序目录, fake);
        app.SetText(MainPart::保存目录, "D:\\输出 hls");
        app.SetText(MainPart::切片时间, "6");
        app.SetText(MainPart::m3u8名称, "index");
        ASSERT_TRUE(app.OpenMp4(mp4));
        app.Close();
        // pz.ini is read only after a clean exit with code 0.
        ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
        ini = ReadFileBytes(app.folder() + "\\pz.ini");
    }
    // 视频目录所在 holds the MP4's folder, not the file. The last two keys are written even though this
    // test never set them.
    EXPECT_EQ(ini, "[其他]\r\nk=v\r\n[PEIZHI]\r\n程序目录=" + fake + "\r\n保存目录=D:\\输出 hls\r\n切片间隔=6\r\n"
                   "m3u8名称=index\r\n视频目录所在=" + Paths().root + "\\remember 视频\r\n总是转码=0\r\n"
                   "多码率=1\r\n");
    Torvane again("remember-again", ini);
    again.Start();
    EXPECT_EQ(again.Text(MainPart::程序目录), fake);
    EXPECT_EQ(again.Text(MainPart::保存目录), "D:\\输出 hls");
    EXPECT_EQ(again.Text(MainPart::切片时间), "6");
    EXPECT_EQ(again.Text(MainPart::m3u8名称), "index");
    // The Open dialog starts in the folder of the last MP4: a bare name is found there.
    ASSERT_TRUE(again.OpenMp4("clip.mp4"));
    EXPECT_EQ(again.Text(MainPart::视频目录), mp4);

    // An old file with only 程序目录: the other boxes keep their start texts.
    Torvane old("remember-old", std::string("[PEIZHI]\r\n程序目录=C:\\ff\r\n"));
    old.Start();
    EXPECT_EQ(old.Text(MainPart::程序目录), "C:\\ff");
    EXPECT_EQ(old.Text(MainPart::保存目录), "");
    // Keys missing from an old file leave their boxes at the start texts: empty, "10" and
    // "playlist".
    EXPECT_EQ(old.Text(MainPart::切片时间), "10");
    EXPECT_EQ(old.Text(MainPart::m3u8名称), "playlist");
}
