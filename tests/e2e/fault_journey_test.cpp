// Faults with the real ffmpeg: Torvane ended in the middle of "1.TS", and a disk that fills up (a small tmpfs
// that the wrapper mounts at C:\tt\small-disk when it runs as root).
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

bool HaveRealFfmpeg() { return !Paths().realFfmpegFolder.empty() && PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"); }

const char kDiskFull[] = "磁盘空间不足：输出所在的磁盘已满，请腾出空间或换一个保存位置后重试";

// The run box's last line.
std::string LastLine(const Torvane& app) {
    std::string box = app.Text(MainPart::运行命令框);
    while (!box.empty() && (box.back() == '\n' || box.back() == '\r')) box.pop_back();
    size_t start = box.rfind("\r\n");
    return start == std::string::npos ? box : box.substr(start + 2);
}

unsigned long long FileSizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void Answer(Torvane& app, int button) {
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr) << app.Describe();
    PostMessageA(GetDlgItem(question, button), BM_CLICK, 0, 0);
    WaitFor([&] { return !IsWindow(question); }, 5000);
}

// Leaves `keep` bytes free on the disk of `folder` by writing a file there.
void FillDisk(const std::string& folder, unsigned long long keep) {
    ULARGE_INTEGER free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr));
    ASSERT_GT(free.QuadPart, keep);
    HANDLE f = CreateFileA((folder + "\\filler.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string block(65536, 'F');
    for (unsigned long long left = free.QuadPart - keep; left > 0;) {
        DWORD n = static_cast<DWORD>(std::min<unsigned long long>(left, block.size())), wrote = 0;
        if (!WriteFile(f, block.data(), n, &wrote, nullptr) || wrote == 0) break;
        left -= wrote;
    }
    CloseHandle(f);
}

// The small disk the wrapper mounts, emptied; empty when there is none.
std::string SmallDisk() {
    std::string disk = Paths().root + "\\small-disk";
    ULARGE_INTEGER total{};
    if (!GetDiskFreeSpaceExA(disk.c_str(), nullptr, &total, nullptr) || total.QuadPart > 16 * 1048576ULL) return "";
    RemoveFolder(disk + "\\video");
    RemoveFolder(disk + "\\out");
    DeleteFileA((disk + "\\filler.bin").c_str());
    return disk;
}

}  // namespace

// A quarter of an hour being converted when Torvane is ended (a crash, the task manager): ffmpeg goes with it, no
// TS is left under its name, and the half file, put in the TS's place by hand, is not reported as a playlist.
TEST(FaultJourney, TorvaneEndedInTheMiddleOfATsLeavesNothingThatPassesForWhole) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string folder = FreshFolder("fault-journey");
    std::string mp4 = folder + "\\long.mp4", ts = folder + "\\long.ts", out = FreshFolder("fault-journey-out");
    CopyFileTo(Paths().fixtures + "\\long.mp4", mp4);
    {
        Torvane app("app-fault-killed", SavedIni(Paths().realFfmpegFolder, out, "", "10", "playlist", true));
        app.Start();
        ASSERT_TRUE(app.OpenMp4(mp4));
        app.Press(MainPart::生成TS);
        Answer(app, IDYES);
        ASSERT_TRUE(WaitFor([&] { return FileSizeOf(ts + ".part") > 100000; }, 60000)) << app.Describe();
        app.Kill();
        ASSERT_TRUE(app.WaitExit());
        EXPECT_TRUE(WaitFor([] { return LiveProcesses("ffmpeg.exe") == 0; }));
    }
    EXPECT_FALSE(PathExists(ts));
    ASSERT_TRUE(PathExists(ts + ".part"));

    Torvane again("app-fault-again", SavedIni(Paths().realFfmpegFolder, out));
    again.Start();
    ASSERT_TRUE(again.OpenMp4(mp4));
    again.Press(MainPart::生成切片);
    EXPECT_EQ(again.TakeNotices(), std::vector<std::string>{"当前视频ts文件不存在，请先生成ts文件"});

    // The half file under the TS's name, as a user or another program might put it: the segments do not cover
    // the MP4, and nothing of them stays.
    ASSERT_TRUE(MoveFileA((ts + ".part").c_str(), ts.c_str()));
    again.Press(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return again.RunCaption().find("运行中") != std::string::npos; }, 30000));
    EXPECT_EQ(again.WaitRunEnded(120000), "运行框（失败）") << again.Text(MainPart::运行命令框);
    std::string line = LastLine(again);
    EXPECT_EQ(line.rfind("输入文件不完整：只处理了 ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(" / 共 15:00").size()), " / 共 15:00") << line;
    EXPECT_FALSE(PathExists(out + "\\playlist.m3u8"));
    EXPECT_FALSE(PathExists(out + "\\long000.ts"));

    // Made again, whole, the TS takes its name and is cut.
    again.PressForRun(MainPart::生成TS);
    EXPECT_EQ(again.WaitRunEnded(120000), "运行框（完成）") << again.Text(MainPart::运行命令框);
    EXPECT_FALSE(PathExists(ts + ".part"));
    again.PressForRun(MainPart::生成切片);
    EXPECT_EQ(again.WaitRunEnded(120000), "运行框（完成）") << again.Text(MainPart::运行命令框);
    EXPECT_TRUE(again.TakeNotices(500).empty());
}

// The disk fills up: "1.TS" onto it fails with the line that says so and leaves nothing; "2.切片" into it fails
// the same way, the segments it wrote are gone, an earlier run's stay.
TEST(SmallDisk, AFullDiskFailsWithItsReasonAndLeavesNothing) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string disk = SmallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk (the wrapper mounts one when it runs as root)";
    CreateDirectoryA((disk + "\\video").c_str(), nullptr);
    CreateDirectoryA((disk + "\\out").c_str(), nullptr);

    Torvane app("app-small-disk", SavedIni(Paths().realFfmpegFolder));
    app.Start();
    std::string mp4 = disk + "\\video\\clip.mp4";
    CopyFileTo(Paths().fixtures + "\\clip.mp4", mp4);
    FillDisk(disk, 64 * 1024);
    ASSERT_TRUE(app.OpenMp4(mp4));
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.WaitRunEnded(120000).rfind("运行框（失败", 0), 0u) << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), kDiskFull) << app.Text(MainPart::运行命令框);
    EXPECT_FALSE(PathExists(disk + "\\video\\clip.ts"));
    EXPECT_FALSE(PathExists(disk + "\\video\\clip.ts.part"));

    // The TS made on a disk with room; the segments go to the small one, where an earlier run's files are.
    DeleteFileA((disk + "\\filler.bin").c_str());
    DeleteFileA(mp4.c_str());
    std::string folder = FreshFolder("small-disk-video");
    CopyFileTo(Paths().fixtures + "\\clip.mp4", folder + "\\clip.mp4");
    ASSERT_TRUE(app.OpenMp4(folder + "\\clip.mp4"));
    app.PressForRun(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    WriteFileBytes(disk + "\\out\\earlier.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nearlier000.ts\r\n#EXT-X-ENDLIST\r\n");
    WriteFileBytes(disk + "\\out\\earlier000.ts", std::string(1000, 'E'));
    FillDisk(disk, 120 * 1024);
    app.SetText(MainPart::保存目录, disk + "\\out");
    app.SetText(MainPart::切片时间, "2");
    app.PressForRun(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }, 30000));
    EXPECT_EQ(app.WaitRunEnded(120000).rfind("运行框（失败", 0), 0u) << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), kDiskFull) << app.Text(MainPart::运行命令框);
    EXPECT_FALSE(PathExists(disk + "\\out\\playlist.m3u8"));
    EXPECT_FALSE(PathExists(disk + "\\out\\clip000.ts"));
    EXPECT_TRUE(PathExists(disk + "\\out\\earlier.m3u8"));
    EXPECT_TRUE(PathExists(disk + "\\out\\earlier000.ts"));
    DeleteFileA((disk + "\\filler.bin").c_str());
}

// With 多码率输出 on, the disk fills while the rungs are written: whichever check fails first (a rung's playlist
// missing), the reason ffmpeg gave reaches the user, and no rung is left behind.
TEST(SmallDisk, ALadderOnAFullDiskSaysSoAndLeavesNoRung) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string disk = SmallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk (the wrapper mounts one when it runs as root)";
    CreateDirectoryA((disk + "\\out").c_str(), nullptr);
    Torvane app("app-small-disk-ladder", "[PEIZHI]\r\n多码率=1\r\n程序目录=" + Paths().realFfmpegFolder + "\r\n");
    app.Start();
    // The TS made on a disk with room: 1080p at 8 Mb/s, which gets a ladder; its 12 MB do not fit the small disk.
    std::string folder = FreshFolder("small-disk-ladder-video");
    CopyFileTo(Paths().fixtures + "\\phone1080.mp4", folder + "\\phone1080.mp4");
    ASSERT_TRUE(app.OpenMp4(folder + "\\phone1080.mp4"));
    app.PressForRun(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    FillDisk(disk, 512 * 1024);
    app.SetText(MainPart::保存目录, disk + "\\out");
    app.SetText(MainPart::切片时间, "4");
    app.PressForRun(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }, 30000));
    EXPECT_EQ(app.WaitRunEnded(300000).rfind("运行框（失败", 0), 0u) << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), kDiskFull) << app.Text(MainPart::运行命令框);
    EXPECT_FALSE(PathExists(disk + "\\out\\playlist.m3u8"));
    for (const char* rung : {"234p", "432p", "720p", "1080p"})
        EXPECT_FALSE(PathExists(disk + "\\out\\" + rung)) << rung;
    DeleteFileA((disk + "\\filler.bin").c_str());
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// Torvane kept on a disk that is full: a job runs without its log, and closing, which cannot write pz.ini, leaves
// the earlier one whole.
TEST(SmallDisk, NoLogAndNoSettingsStopAJobNorLoseTheEarlierFile) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string disk = SmallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk (the wrapper mounts one when it runs as root)";
    std::string ini = SavedIni(Paths().realFfmpegFolder, "C:\\earlier");
    Torvane app("small-disk\\app", ini);
    app.Start();
    FillDisk(disk, 0);
    std::string folder = FreshFolder("small-disk-app-video");
    CopyFileTo(Paths().fixtures + "\\clip.mp4", folder + "\\clip.mp4");
    ASSERT_TRUE(app.OpenMp4(folder + "\\clip.mp4"));
    app.SetText(MainPart::保存目录, "C:\\later");
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_TRUE(PathExists(folder + "\\clip.ts"));
    app.Close();
    // The settings not kept are said, once.
    EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>("无法保存设置：" + app.folder() + "\\pz.ini 写不进去"
              "（程序所在的文件夹只读或磁盘已满），这次的设置不会被记住。请把 Torvane 放在可写的文件夹中运行"));
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadFileBytes(app.folder() + "\\pz.ini"), ini);
    EXPECT_FALSE(PathExists(app.folder() + "\\pz.ini.tmp"));
    DeleteFileA((disk + "\\filler.bin").c_str());
    RemoveFolder(app.folder());
}
