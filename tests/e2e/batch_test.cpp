// 批量处理: MP4s dropped or added, each looked at in the background and cut in one pass in the main window's run
// box; the queue kept in batch.queue beside the program, which these tests read (with the program's own reader)
// to see each row's state, as the list shows it.
#include "tests/e2e/harness.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include "batch/batch_queue.h"

using namespace e2e;
using torvane::RowState;

namespace {

// The rows' states, in order; empty while the file is not there.
std::vector<RowState> States(const Torvane& app) {
    std::vector<RowState> states;
    if (auto q = QueueOf(app))
        for (const torvane::BatchRow& r : q->rows()) states.push_back(r.state);
    return states;
}

HWND BatchPartOf(HWND batch, BatchPart part) { return GetDlgItem(batch, static_cast<int>(part)); }

// Selects the list's row `index` alone, as a click would: the LVITEM is written into Torvane's memory, where the
// list reads it.
void SelectRow(const Torvane& app, HWND list, int index) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &item, sizeof item)));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &item, sizeof item)));
}

struct Batch {
    std::string fake, videos, out;
};

// A Torvane with the fake ffmpeg following `script`, 保存目录 set, and `count` empty MP4s a.mp4, b.mp4 ... in a
// folder of their own (the fake describes each as H.264 with AAC).
Batch Prepare(Torvane& app, const std::string& name, const std::string& script, int count) {
    Batch b{FakeFfmpegFolder(name + "-ffmpeg", script), FreshFolder(name + "-videos"), FreshFolder(name + "-out")};
    for (int i = 0; i < count; ++i) WriteFileBytes(b.videos + "\\" + std::string(1, static_cast<char>('a' + i)) + ".mp4", "");
    app.Start();
    app.SetText(MainPart::程序目录, b.fake);
    app.SetText(MainPart::保存目录, b.out);
    app.SetText(MainPart::切片时间, "4");
    return b;
}

std::string Video(const Batch& b, char name) { return b.videos + "\\" + std::string(1, name) + ".mp4"; }

}  // namespace

// Several MP4s dropped open the batch window; dropped again, none is queued twice; 移除 takes the selected waiting
// row; a file dropped while the queue runs is cut too; the end is summed up.
TEST(Batch, DroppedQueuedOnceRemovedAndAddedWhileRunning) {
    Torvane app("batch-drop");
    Batch b = Prepare(app, "batch-drop", "pause 1500\nhls 2\n", 3);
    POINT at = ScreenCenter(app.Part(MainPart::运行命令框));
    DropFiles(app.pid(), at, {Video(b, 'a'), Video(b, 'b'), Video(b, 'c')});
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(WindowText(batch), "批量处理");
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 3); })) << ReadFileBytes(app.folder() + "\\batch.queue");
    DropFiles(app.pid(), ScreenCenter(batch), {Video(b, 'a'), Video(b, 'b')});
    Sleep(500);
    EXPECT_EQ(States(app).size(), 3u);
    HWND list = BatchPartOf(batch, BatchPart::列表);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);

    SelectRow(app, list, 2);
    Click(BatchPartOf(batch, BatchPart::移除));
    ASSERT_TRUE(WaitFor([&] { return States(app).size() == 2; }));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);

    Click(BatchPartOf(batch, BatchPart::开始));
    ASSERT_TRUE(WaitFor([&] { return !States(app).empty() && States(app)[0] == RowState::Running; }));
    // The batch's place shows in its title, the run box's caption and the main window's title.
    EXPECT_TRUE(WaitFor([&] { return WindowText(batch).rfind("批量处理 - 第 1/2 个，共 ", 0) == 0; })) << WindowText(batch);
    EXPECT_EQ(app.RunCaption().rfind("运行框（批量运行中：第 1/2 个，共 ", 0), 0u) << app.RunCaption();
    EXPECT_EQ(WindowText(app.Main()).rfind("批量 第 1/2 个，共 ", 0), 0u) << WindowText(app.Main());
    // The main window's own jobs wait for the queue.
    EXPECT_FALSE(IsWindowEnabled(app.Part(MainPart::生成TS)));
    // Dropped on the queue itself while it runs.
    DropFiles(app.pid(), ScreenCenter(list), {Video(b, 'c')});
    auto summary = app.TakeBox("信息：", 60000);
    EXPECT_EQ(summary, std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"));
    EXPECT_EQ(States(app), (std::vector<RowState>{RowState::Done, RowState::Done, RowState::Done}));
    // One pass each, straight from the MP4 into the segment muxer; no TS beside it.
    std::vector<FakeCall> calls = FakeCalls(b.fake);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-i", Video(b, 'a'), "-vcodec", "copy", "-acodec", "copy",
                                                       "-bsf:v", "h264_mp4toannexb", "-f", "segment", "-segment_list",
                                                       b.out + "\\a\\playlist.m3u8", "-segment_time", "4",
                                                       b.out + "\\a\\a%03d.ts"}));
    for (char c : {'a', 'b', 'c'}) {
        EXPECT_TRUE(PathExists(b.out + "\\" + c + "\\" + c + "000.ts")) << c;
        EXPECT_FALSE(PathExists(b.videos + "\\" + c + ".ts")) << c;
    }
}

// Another program holding the queue file open for a moment (a scanner, a backup, a reader) does not lose a save:
// the rows added meanwhile reach the file once it lets go.
TEST(Batch, AQueueFileHeldOpenForAMomentIsStillSaved) {
    Torvane app("batch-held");
    Batch b = Prepare(app, "batch-held", "hls 2\n", 2);
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {Video(b, 'a'), Video(b, 'b')});
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 2); })) << ReadFileBytes(app.folder() + "\\batch.queue");
    SelectRow(app, BatchPartOf(batch, BatchPart::列表), 1);
    // Open as readers usually open a file, sharing reading only: it cannot be replaced while it is open.
    HANDLE held = CreateFileA((app.folder() + "\\batch.queue").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    PostMessageA(BatchPartOf(batch, BatchPart::移除), BM_CLICK, 0, 0);
    Sleep(250);
    CloseHandle(held);
    EXPECT_TRUE(WaitFor([&] { return States(app).size() == 1; }, 3000)) << ReadFileBytes(app.folder() + "\\batch.queue");
}

// 停止 holds the queue with the running video back to 等待 and its partial output gone; Torvane closed and started
// again finds the queue as it was, and 开始 finishes it without doing anything twice.
TEST(Batch, StoppedClosedAndStartedAgainGoesOn) {
    std::string queue, ini;
    Batch b;
    {
        Torvane app("batch-stop");
        b = Prepare(app, "batch-stop", "pause 2500\nhls 2\n", 3);
        DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {Video(b, 'a'), Video(b, 'b'), Video(b, 'c')});
        HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
        ASSERT_NE(batch, nullptr);
        ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 3); }));
        Click(BatchPartOf(batch, BatchPart::开始));
        ASSERT_TRUE(WaitFor([&] {
            std::vector<RowState> s = States(app);
            return s.size() == 3 && s[0] == RowState::Done && s[1] == RowState::Running;
        }, 30000));
        ASSERT_TRUE(WaitFor([&] { return FakeCalls(b.fake).size() == 2; }));
        Click(BatchPartOf(batch, BatchPart::停止));
        ASSERT_TRUE(WaitFor([&] { return States(app) == std::vector<RowState>(
                                              {RowState::Done, RowState::Waiting, RowState::Waiting}); }));
        EXPECT_EQ(app.WaitRunEnded(), "运行框（已停止）");
        EXPECT_FALSE(PathExists(b.out + "\\b\\playlist.m3u8"));
        Sleep(3000);  // held: nothing else starts
        EXPECT_EQ(FakeCalls(b.fake).size(), 2u);
        app.Close();
        ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
        queue = ReadFileBytes(app.folder() + "\\batch.queue");
        ini = ReadFileBytes(app.folder() + "\\pz.ini");
    }
    Torvane again("batch-stop-again", ini);
    WriteFileBytes(again.folder() + "\\batch.queue", queue);
    again.Start();
    HWND batch = again.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr) << "the queue with videos to run opens at start";
    // Pressed at once: the batch starts once the videos have been read again.
    Click(BatchPartOf(batch, BatchPart::开始));
    EXPECT_EQ(again.TakeBox("信息：", 60000), std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"));
    std::vector<FakeCall> calls = FakeCalls(b.fake);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].args[1], Video(b, 'b'));
    EXPECT_EQ(calls[3].args[1], Video(b, 'c'));
}

// A batch cut with m3u8名称 "index" and 切片时间 4, Torvane killed while the second video runs and started again
// with the boxes at their defaults: the cut-off run's playlist and segments are gone (named as that row was cut,
// not as the boxes say now), and the rest of the batch, a video added after the restart too, is cut as its first
// video was; the links say so.
TEST(Batch, KilledMidBatchResumesWithTheRowsOwnSettings) {
    std::string queue;
    Batch b;
    {
        Torvane app("batch-killed");
        b = Prepare(app, "batch-killed", "hls 2\npause 2500\n", 4);
        app.SetText(MainPart::m3u8名称, "index");
        DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {Video(b, 'a'), Video(b, 'b'), Video(b, 'c')});
        HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
        ASSERT_NE(batch, nullptr);
        ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 3); }));
        Click(BatchPartOf(batch, BatchPart::开始));
        // The second video has written its playlist and segments and still runs.
        ASSERT_TRUE(WaitFor([&] {
            std::vector<RowState> s = States(app);
            return s.size() == 3 && s[0] == RowState::Done && s[1] == RowState::Running &&
                   PathExists(b.out + "\\b\\index.m3u8");
        }, 30000)) << ReadFileBytes(app.folder() + "\\batch.queue");
        app.Kill();
        ASSERT_TRUE(app.WaitExit());
        queue = ReadFileBytes(app.folder() + "\\batch.queue");
    }
    ASSERT_TRUE(PathExists(b.out + "\\b\\b000.ts"));
    Torvane again("batch-killed-again", SavedIni(b.fake, b.out));
    WriteFileBytes(again.folder() + "\\batch.queue", queue);
    WriteFileBytes(b.fake + "\\script.txt", "hls 2\n");
    again.Start();
    EXPECT_EQ(again.Text(MainPart::m3u8名称), "playlist");
    EXPECT_EQ(again.Text(MainPart::切片时间), "10");
    HWND batch = again.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(again, 3); }));
    EXPECT_EQ(States(again), (std::vector<RowState>{RowState::Done, RowState::Waiting, RowState::Waiting}));
    EXPECT_FALSE(PathExists(b.out + "\\b\\index.m3u8"));
    EXPECT_FALSE(PathExists(b.out + "\\b\\b000.ts"));
    EXPECT_FALSE(PathExists(b.out + "\\b\\playlist.m3u8"));
    EXPECT_TRUE(PathExists(b.out + "\\a\\index.m3u8"));
    DropFiles(again.pid(), ScreenCenter(batch), {Video(b, 'd')});
    ASSERT_TRUE(WaitFor([&] { return AllLooked(again, 4); }));
    Click(BatchPartOf(batch, BatchPart::开始));
    EXPECT_EQ(again.TakeBox("信息：", 60000), std::optional<std::string>("批量完成：成功 4 个，失败 0 个，跳过 0 个"));
    std::vector<FakeCall> calls = FakeCalls(b.fake);
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 2; i < calls.size(); ++i) {
        char video = static_cast<char>('b' + (i - 2));
        const std::vector<std::string>& args = calls[i].args;
        SCOPED_TRACE(calls[i].line);
        ASSERT_GE(args.size(), 4u);
        EXPECT_EQ(args[1], Video(b, video));
        EXPECT_EQ(args[args.size() - 4], b.out + "\\" + video + "\\index.m3u8");
        EXPECT_EQ(args[args.size() - 2], "4");
        EXPECT_TRUE(PathExists(b.out + "\\" + video + "\\index.m3u8"));
    }
    // The links of the series name the playlist each row was cut with.
    SetClipboardText("");
    Click(BatchPartOf(batch, BatchPart::复制全部链接));
    ASSERT_TRUE(WaitFor([&] { return !ClipboardText().empty(); }));
    std::string links = ClipboardText();
    for (char video : {'a', 'b', 'c', 'd'})
        EXPECT_NE(links.find(b.out + "\\" + video + "\\index.m3u8"), std::string::npos) << links;
    EXPECT_EQ(links.find("playlist.m3u8"), std::string::npos) << links;
}

// A damaged queue file is kept aside and the queue starts empty, never a crash; a running row found at start
// waits again with what it wrote removed, and a file gone since has failed.
TEST(Batch, ADamagedOrInterruptedQueueFile) {
    {
        Torvane app("batch-damaged");
        WriteFileBytes(app.folder() + "\\batch.queue", "TORVANE-QUEUE 1\r\nwaiting\tC:\\a.mp4\r\n");
        app.Start();
        EXPECT_EQ(app.FindWindowOf(torvane::kBatchWindowClass, nullptr), nullptr);
        ASSERT_TRUE(app.ChooseToolsItem(4));
        auto notice = app.TakeBox("信息：");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->rfind("批量队列文件已损坏，已另存为 " + app.folder() + "\\batch.queue.damaged", 0), 0u) << *notice;
        EXPECT_TRUE(PathExists(app.folder() + "\\batch.queue.damaged"));
        EXPECT_NE(app.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
        EXPECT_TRUE(app.Running());
    }
    {
        // Past its bound the file is set aside unread, whatever it holds.
        Torvane app("batch-too-large");
        WriteFileBytes(app.folder() + "\\batch.queue", "TORVANE-QUEUE 2\r\n" + std::string(17 * 1048576, 'q'));
        app.Start();
        ASSERT_TRUE(app.ChooseToolsItem(4));
        auto notice = app.TakeBox("信息：");
        ASSERT_TRUE(notice);
        EXPECT_EQ(*notice, "批量队列文件过大（超过 16 MB），已另存为 " + app.folder() + "\\batch.queue.damaged，队列从空开始");
        EXPECT_TRUE(PathExists(app.folder() + "\\batch.queue.damaged"));
        EXPECT_NE(app.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
        EXPECT_TRUE(app.Running());
    }
    Torvane app("batch-interrupted");
    std::string videos = FreshFolder("batch-interrupted-videos"), out = FreshFolder("batch-interrupted-out");
    WriteFileBytes(videos + "\\a.mp4", "");
    CreateDirectoryA((out + "\\a").c_str(), nullptr);
    WriteFileBytes(out + "\\a\\a000.ts", "half");
    WriteFileBytes(out + "\\a\\playlist.m3u8", "#EXTM3U\r\n");
    torvane::BatchQueue q;
    int a = 0, gone = 0;
    q.Add(videos + "\\a.mp4", out + "\\a", "a", &a);
    q.Add(videos + "\\gone.mp4", out + "\\gone", "gone", &gone);
    q.Find(a)->state = RowState::Running;
    q.Find(a)->started = 1;  // long before the file above was written
    WriteFileBytes(app.folder() + "\\batch.queue", torvane::WriteQueueFile(q));
    WriteFileBytes(app.folder() + "\\pz.ini", SavedIni(FakeFfmpegFolder("batch-interrupted-ffmpeg", ""), out));
    app.Start();
    ASSERT_NE(app.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
    ASSERT_TRUE(WaitFor([&] { return States(app) == std::vector<RowState>({RowState::Waiting, RowState::Failed}); }))
        << ReadFileBytes(app.folder() + "\\batch.queue");
    EXPECT_FALSE(PathExists(out + "\\a\\a000.ts"));
    EXPECT_FALSE(PathExists(out + "\\a\\playlist.m3u8"));
    EXPECT_EQ(QueueOf(app)->rows()[1].reason, u8"文件不存在");
}

// With the real ffmpeg 4.1: a folder with a subfolder of MP4s of mixed kinds, dropped on the main window. The
// output tree mirrors the source, the converted video is asked about once, the failures are marked with their
// reasons and the rest is done; no TS is written beside any MP4. check_BatchJourney.sh plays what was made.
TEST(BatchJourney, AFolderOfMixedKindsInOnePassEach) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string source = FreshFolder("batch-journey-source"), out = FreshFolder("batch-journey-out");
    CreateDirectoryA((source + "\\week 2").c_str(), nullptr);
    CopyFileTo(Paths().fixtures + "\\clip.mp4", source + "\\clip.mp4");
    CopyFileTo(Paths().fixtures + "\\hevc.mp4", source + "\\week 2\\hevc.mp4");
    CopyFileTo(Paths().fixtures + "\\cut.mp4", source + "\\week 2\\cut.mp4");
    CopyFileTo(Paths().fixtures + "\\hlg.mp4", source + "\\week 2\\hlg.mp4");
    WriteFileBytes(source + "\\week 2\\text.mp4", "this is not a video\r\n");
    WriteFileBytes(source + "\\notes.txt", "not a video either\r\n");
    Torvane app("app-batch-journey");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {source});
    EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>("已跳过 1 个不是MP4的文件"));
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 5); }, 60000)) << ReadFileBytes(app.folder() + "\\batch.queue");
    Click(BatchPartOf(batch, BatchPart::开始));
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)),
              "有 2 个视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码、HEVC 编码、HDR (HLG)）。转码较慢。\r\n"
              "是：转码\r\n否：跳过这些视频\r\n取消：不开始");
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    auto summary = app.TakeBox("信息：", 300000);
    EXPECT_EQ(summary, std::optional<std::string>("批量完成：成功 3 个，失败 2 个，跳过 0 个\r\ncut.mp4：输入文件不完整\r\n"
                                                  "text.mp4：无法读取视频"));
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    std::vector<std::string> folders;
    for (const torvane::BatchRow& r : q->rows()) folders.push_back(r.outputFolder);
    EXPECT_EQ(folders, (std::vector<std::string>{out + "\\clip", out + "\\week 2\\cut", out + "\\week 2\\hevc",
                                                 out + "\\week 2\\hlg", out + "\\week 2\\text"}));
    // The HLG video was tone-mapped through the table made once before it.
    EXPECT_TRUE(PathExists(out + "\\week 2\\hlg\\playlist.m3u8"));
    EXPECT_TRUE(PathExists(app.folder() + "\\cache\\tonemap-hlg.cube"));
    EXPECT_TRUE(PathExists(out + "\\clip\\playlist.m3u8"));
    EXPECT_TRUE(PathExists(out + "\\week 2\\hevc\\playlist.m3u8"));
    EXPECT_FALSE(PathExists(out + "\\week 2\\cut\\playlist.m3u8"));
    EXPECT_FALSE(PathExists(out + "\\week 2\\cut\\cut000.ts"));
    for (const char* ts : {"\\clip.ts", "\\week 2\\hevc.ts", "\\week 2\\cut.ts", "\\clip.ts.part"})
        EXPECT_FALSE(PathExists(source + ts)) << ts;
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// Segments over the CDN's 20 MB: noted in the video's row, with no notice that would hold an unattended batch.
TEST(Batch, OversizeSegmentsAreNotedInTheRow) {
    Torvane app("batch-oversize");
    Batch b = Prepare(app, "batch-oversize", "copy-after -segment_list list.m3u8\nsized-segments 1 22000000\n", 1);
    WriteFileBytes(b.fake + "\\list.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\na000.ts\r\n#EXT-X-ENDLIST\r\n");
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {Video(b, 'a'), b.videos});
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 1); }));
    Click(BatchPartOf(batch, BatchPart::开始));
    EXPECT_EQ(app.TakeNotices(3000), std::vector<std::string>{"批量完成：成功 1 个，失败 0 个，跳过 0 个"});
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    EXPECT_EQ(torvane::SegmentsCell(q->rows()[0]),
              u8"1 个，最大 21.0 MB（超过 20 MB，jsDelivr 不分发，请缩短切片间隔或转码）");
}

// 多码率输出 in the batch: each video's ladder in one pass (a copied 1080p video, a converted HEVC one whose rungs
// are split from its converted picture, a tone-mapped HLG one alone on its ladder), each row's master playlist
// where its playlist would be. check_LadderJourney.sh checks and plays them.
TEST(LadderJourney, ABatchMakesALadderForEachVideo) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string source = FreshFolder("ladder-batch-source"), out = FreshFolder("ladder-batch-out");
    for (const char* kind : {"phone1080", "hevc720", "hlg"})
        CopyFileTo(Paths().fixtures + "\\" + kind + ".mp4", source + "\\" + kind + ".mp4");
    Torvane app("app-ladder-batch", "[PEIZHI]\r\n多码率=1\r\n");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {source});
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 3); }, 60000)) << ReadFileBytes(app.folder() + "\\batch.queue");
    Click(BatchPartOf(batch, BatchPart::开始));
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr);
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    EXPECT_EQ(app.TakeBox("信息：", 300000), std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"));
    struct Row {
        const char* kind;
        std::vector<const char*> rungs;
    } rows[] = {{"phone1080", {"234p", "432p", "720p", "1080p"}}, {"hevc720", {"234p", "432p", "720p"}}, {"hlg", {"240p"}}};
    for (const Row& r : rows) {
        std::string folder = out + "\\" + r.kind;
        EXPECT_NE(ReadFileBytes(folder + "\\playlist.m3u8").find("#EXT-X-STREAM-INF:"), std::string::npos) << r.kind;
        for (const char* rung : r.rungs)
            EXPECT_TRUE(PathExists(folder + "\\" + rung + "\\" + r.kind + "000.ts")) << r.kind << " " << rung;
        EXPECT_FALSE(PathExists(folder + "\\" + r.kind + "000.ts")) << r.kind;
    }
    // The row's segments count every rung's.
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    EXPECT_NE(torvane::SegmentsCell(q->rows()[0]).find(u8"个"), std::string::npos);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}
