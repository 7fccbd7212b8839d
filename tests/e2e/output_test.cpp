// What a segmentation leaves for the CDN: no old files mixed with the new, every listed segment there, a
// summary, and a notice for segments the CDN will not serve.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// A Torvane ready for "2.切片" with the fake ffmpeg following `script`; the output folder, fresh.
struct Ready {
    std::string fake, out;
};

// Builds the fake ffmpeg folder from `script` and a fresh output folder. It writes an empty
// clip.mp4 with a clip.ts beside it, the 1000-byte seg.bin that segments are copied from, and
// list3.m3u8, which lists clip000 to clip002 (4, 4 and 2 seconds). It then starts the app with the
// ffmpeg folder, the MP4, the output folder and a 4-second interval.
Ready PrepareSegmentation(Torvane& app, const std::string& name, const std::string& script) {
    Ready r{FakeFfmpegFolder(name + "-ffmpeg", script), FreshFolder(name + "-out")};
    std::string mp4 = FreshFolder(name + "-video") + "\\clip.mp4";
    WriteFileBytes(mp4, "");
    // The TS name swaps the last three characters, so "...\clip.mp4" becomes "...\clip.ts".
    WriteFileBytes(mp4.substr(0, mp4.size() - 3) + "ts", "ts");
    WriteFileBytes(r.fake + "\\seg.bin", std::string(1000, 'S'));
    WriteFileBytes(r.fake + "\\list3.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXTINF:4.0,\r\nclip001.ts\r\n"
                                            "#EXTINF:2.0,\r\nclip002.ts\r\n#EXT-X-ENDLIST\r\n");
    app.Start();
    app.SetText(MainPart::程序目录, r.fake);
    EXPECT_TRUE(app.OpenMp4(mp4));
    app.SetText(MainPart::保存目录, r.out);
    app.SetText(MainPart::切片时间, "4");
    return r;
}

// The question before a segmentation, answered; its text.
std::optional<std::string> Answer(Torvane& app, int button) {
    // Returns nullopt when no dialog titled Torvane appears; otherwise 0xFFFF is the message
    // text's control, read before the button is clicked.
    HWND question = app.WaitWindow("#32770", "Torvane");
    if (!question) return std::nullopt;
    std::string text = WindowText(GetDlgItem(question, 0xFFFF));
    PostMessageA(GetDlgItem(question, button), BM_CLICK, 0, 0);
    WaitFor([&] { return !IsWindow(question); });
    return text;
}

// The count of 11 is playlist.m3u8 plus the ten old clip000.ts to clip009.ts written by the test;
// notes.txt and other005.ts are not counted.
const char kQuestion11[] = "保存目录中已有同名的播放列表或切片（共 11 个文件），继续将删除它们并重新生成。是否继续？";

}  // namespace

TEST(Output, AnEarlierRunsFilesGoOnlyWhenTheUserSaysSo) {
    Torvane app("out-stale");
    Ready r = PrepareSegmentation(app, "out-stale", "copy-after -segment_list list3.m3u8\nsegments 3 seg.bin\n");
    WriteFileBytes(r.out + "\\playlist.m3u8", "old");
    for (int i = 0; i < 10; ++i) WriteFileBytes(r.out + "\\clip00" + std::to_string(i) + ".ts", "old");
    WriteFileBytes(r.out + "\\notes.txt", "mine");
    // Files that are not the playlist or this video's segments must be neither counted nor
    // deleted.
    WriteFileBytes(r.out + "\\other005.ts", "mine");

    app.Press(MainPart::生成切片);
    EXPECT_EQ(Answer(app, IDNO), std::optional<std::string>(kQuestion11));
    // Leaves time for a launch that must not happen after No, before checking that nothing ran.
    Sleep(500);
    EXPECT_TRUE(FakeCalls(r.fake).empty());
    EXPECT_EQ(ReadFileBytes(r.out + "\\clip009.ts"), "old");
    EXPECT_EQ(app.RunCaption(), "运行框");

    app.Press(MainPart::生成切片);
    EXPECT_EQ(Answer(app, IDYES), std::optional<std::string>(kQuestion11));
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
    // After Yes, only clip000 to clip002 remain: old clip003 to clip009 are deleted and the three
    // new segments are written over the first three.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PathExists(r.out + "\\clip00" + std::to_string(i) + ".ts"), i < 3) << i;
    EXPECT_EQ(ReadFileBytes(r.out + "\\clip000.ts"), std::string(1000, 'S'));
    EXPECT_TRUE(PathExists(r.out + "\\notes.txt"));
    EXPECT_TRUE(PathExists(r.out + "\\other005.ts"));
    EXPECT_TRUE(WaitFor([&] {
        // Three segments of 1000 bytes each round to 0.0 MB in the summary.
        return app.Text(MainPart::运行命令框).find("切片完成：共 3 个切片，总计 0.0 MB，最大 0.0 MB") != std::string::npos;
    })) << app.Text(MainPart::运行命令框);
}

TEST(Output, AFileThatCannotGoLaunchesNothing) {
    Torvane app("out-locked");
    Ready r = PrepareSegmentation(app, "out-locked", "copy-after -segment_list list3.m3u8\nsegments 3 seg.bin\n");
    WriteFileBytes(r.out + "\\playlist.m3u8", "old");
    WriteFileBytes(r.out + "\\clip005.ts", "old");
    // Open elsewhere, without leave to delete it.
    HANDLE held = CreateFileA((r.out + "\\clip005.ts").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    app.Press(MainPart::生成切片);
    EXPECT_TRUE(Answer(app, IDYES));
    // The notice names the file that could not go; the handle is released only after the notice,
    // so the check still sees nothing launched.
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"无法删除旧文件：clip005.ts"});
    CloseHandle(held);
    EXPECT_TRUE(FakeCalls(r.fake).empty());
    EXPECT_TRUE(PathExists(r.out + "\\clip005.ts"));
}

TEST(Output, AListedSegmentThatIsMissingFailsTheRun) {
    Torvane app("out-missing");
    // The script makes two segments while the list names three, so clip002.ts is missing.
    Ready r = PrepareSegmentation(app, "out-missing", "copy-after -segment_list list3.m3u8\nsegments 2 seg.bin\n");
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（失败）");
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("切片不完整：缺少 clip002.ts") != std::string::npos; }))
        << app.Text(MainPart::运行命令框);
}

TEST(Output, SegmentsTheCdnWillNotServeOrThatComeOutUnevenGetANotice) {
    // 22020096 bytes is 21 × 1048576, shown as 21.0 MB, over the 20 MB limit.
    const char* kBig = "copy-after -segment_list big.m3u8\nsized-segments 2 22020096\n";  // 21 MB each
    struct Case {
        const char* name;
        const char* script;
        const char* list;
        const char* notice;
        // "advice" lists 4-second segments, equal to the interval, so a shorter interval is
        // suggested. "keyframes" lists a 9-second one, so it is not.
        const char* summary;
    } cases[] = {
        {"advice", kBig, "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXTINF:4.0,\r\nclip001.ts\r\n#EXT-X-ENDLIST\r\n",
         "有 2 个切片超过 20 MB（最大 21.0 MB），jsDelivr 不会分发它们。请把切片间隔改为 3 秒或更短后重新切片，"
         "或在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成。",
         "切片完成：共 2 个切片，总计 42.0 MB，最大 21.0 MB"},
        {"keyframes", kBig, "#EXTM3U\r\n#EXTINF:9.0,\r\nclip000.ts\r\n#EXTINF:4.0,\r\nclip001.ts\r\n#EXT-X-ENDLIST\r\n",
         "有 2 个切片超过 20 MB（最大 21.0 MB），jsDelivr 不会分发它们。视频的关键帧间隔过大，缩短切片间隔无效，"
         "请在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成。",
         "切片完成：共 2 个切片，总计 42.0 MB，最大 21.0 MB"},
        // Keyframes every 10 s cut at 4 s: small segments, but not of the interval.
        {"uneven", "copy-after -segment_list big.m3u8\nsized-segments 3 1000\n",
         "#EXTM3U\r\n#EXTINF:10.0,\r\nclip000.ts\r\n#EXTINF:10.0,\r\nclip001.ts\r\n#EXTINF:2.0,\r\nclip002.ts\r\n"
         "#EXT-X-ENDLIST\r\n",
         "切片时长不均：最长的切片有 10.0 秒，远超切片间隔 4 秒，因为视频的关键帧间隔过大。如需均匀的切片，"
         "请在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成。",
         "切片完成：共 3 个切片，总计 0.0 MB，最大 0.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("out-big-") + c.name);
        Ready r = PrepareSegmentation(app, std::string("out-big-") + c.name, c.script);
        // Each case's playlist is written after preparation, because the script copies big.m3u8 as
        // the segment list.
        WriteFileBytes(r.fake + "\\big.m3u8", c.list);
        app.Press(MainPart::生成切片);
        EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{c.notice});
        // A notice does not fail the run: the caption still reads done, and the summary is still
        // written.
        EXPECT_EQ(app.RunCaption(), "运行框（完成）");
        EXPECT_NE(app.Text(MainPart::运行命令框).find(c.summary), std::string::npos);
    }
}
