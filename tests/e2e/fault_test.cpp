// Faults a desktop meets, with a fake ffmpeg: a TS is written under a temporary name and takes its own only when
// whole; a failed run leaves nothing half-written and says in Chinese what went wrong; a segmentation is judged
// against the MP4, not only the TS.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const char kDiskFull[] = "磁盘空间不足：输出所在的磁盘已满，请腾出空间或换一个保存位置后重试";
const char kDenied[] = "没有权限：文件夹是只读的，或文件正被其他程序打开，请关闭该程序或换一个位置后重试";

struct Prepared {
    std::string fake, mp4, ts, out;
};

// A Torvane with the fake ffmpeg following `script` and an MP4 opened (an empty file, which the fake describes
// as a 20-second video); the output folder set, fresh.
Prepared Prepare(Torvane& app, const std::string& name, const std::string& script) {
    Prepared p{FakeFfmpegFolder(name + "-ffmpeg", script), FreshFolder(name + "-video") + "\\clip.mp4", "",
               FreshFolder(name + "-out")};
    p.ts = p.mp4.substr(0, p.mp4.size() - 3) + "ts";
    WriteFileBytes(p.mp4, "");
    WriteFileBytes(p.fake + "\\ts.bin", std::string(1000, 'T'));
    WriteFileBytes(p.fake + "\\seg.bin", std::string(1000, 'S'));
    WriteFileBytes(p.fake + "\\list.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXT-X-ENDLIST\r\n");
    WriteFileBytes(p.fake + "\\partial.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n");
    WriteFileBytes(p.fake + "\\description.txt",
                   "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\r\n"
                   "  Duration: 00:00:20.00, start: 0.000000, bitrate: 98 kb/s\r\n"
                   "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 320x240, 25 fps\r\n"
                   "At least one output file must be specified\r\n");
    WriteFileBytes(p.fake + "\\probe.txt", "err description.txt\nexit 1\n");
    app.Start();
    app.SetText(MainPart::程序目录, p.fake);
    EXPECT_TRUE(app.OpenMp4(p.mp4));
    app.SetText(MainPart::保存目录, p.out);
    app.SetText(MainPart::切片时间, "4");
    return p;
}

// The run box's last line, once the run has ended and the line is there.
std::string LastLine(const Torvane& app) {
    std::string box;
    WaitFor([&] {
        box = app.Text(MainPart::运行命令框);
        return box.size() > 2 && box.compare(box.size() - 2, 2, "\r\n") == 0;
    });
    size_t end = box.size() - 2, start = box.rfind("\r\n", end - 1);
    return box.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

}  // namespace

// ffmpeg writes clip.ts.part; the TS path is given only to a whole result, and an earlier TS stays until then.
TEST(Faults, ATsIsWrittenUnderATemporaryNameAndTakesItsOwnWhenWhole) {
    struct Case {
        const char* name;
        const char* script;
        const char* caption;
        const char* ts;    // the TS afterwards: an earlier one ("old") or the new one ("TTT...")
        const char* line;  // the run box's last line; none: not checked
    } cases[] = {
        {"whole", "copy-last ts.bin\n", "运行框（完成）", "new", nullptr},
        {"denied", "text [mpegts @ 0000] Could not write header: Permission denied\nexit 1\n",
         "运行框（失败，退出码 1）", "old", kDenied},
        {"disk-full",
         "copy-last ts.bin\ntext av_interleaved_write_frame(): No space left on device\ntext Conversion failed!\nexit 1\n",
         "运行框（失败，退出码 1）", "old", kDiskFull},
        {"no-output", "", "运行框（失败）", "old", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("fault-ts-") + c.name);
        Prepared p = Prepare(app, std::string("fault-ts-") + c.name, c.script);
        WriteFileBytes(p.ts, "old");
        // What a Torvane that ended in the middle of a run left: removed before the new run, never cut.
        WriteFileBytes(p.ts + ".part", "stale");
        app.Press(MainPart::生成TS);
        EXPECT_EQ(app.WaitRunEnded(), c.caption) << app.Text(MainPart::运行命令框);
        EXPECT_TRUE(app.WaitCommandsEnded());
        EXPECT_FALSE(PathExists(p.ts + ".part"));
        EXPECT_EQ(ReadFileBytes(p.ts), std::string(c.ts) == "new" ? std::string(1000, 'T') : std::string(c.ts));
        if (c.line) {
            EXPECT_EQ(LastLine(app), c.line);
        }
    }
}

// Only the temporary file of a run that never ended: there is no TS to cut.
TEST(Faults, ALeftoverTemporaryFileIsNeverCut) {
    Torvane app("fault-leftover");
    Prepared p = Prepare(app, "fault-leftover", "copy-after -segment_list list.m3u8\nsegments 1 seg.bin\n");
    WriteFileBytes(p.ts + ".part", std::string(1000, 'T'));
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"当前视频ts文件不存在，请先生成ts文件"});
    EXPECT_TRUE(FakeCalls(p.fake).empty());
}

// The segments must cover the MP4: a TS shorter than it (put there by hand, left by another program) fails with
// both durations, and what the run wrote goes. Without the MP4 the TS's own duration counts.
TEST(Faults, TheSegmentationIsJudgedAgainstTheMp4) {
    Torvane app("fault-short-ts");
    Prepared p = Prepare(app, "fault-short-ts", "copy-after -segment_list list.m3u8\nsegments 1 seg.bin\n");
    WriteFileBytes(p.ts, "ts");
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（失败）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), "输入文件不完整：只处理了 0:04 / 共 0:20");
    EXPECT_EQ(FakeProbes(p.fake).size(), 1u);
    EXPECT_EQ(FakeProbes(p.fake)[0].args, (std::vector<std::string>{"-hide_banner", "-i", p.mp4}));
    EXPECT_FALSE(PathExists(p.out + "\\playlist.m3u8"));
    EXPECT_FALSE(PathExists(p.out + "\\clip000.ts"));

    DeleteFileA(p.mp4.c_str());
    app.PressForRun(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）") << app.Text(MainPart::运行命令框);
    // The TS is read for its picture (the poster and previews are made for it), not for the check.
    ASSERT_EQ(FakeProbes(p.fake).size(), 2u);
    EXPECT_EQ(FakeProbes(p.fake)[1].args, (std::vector<std::string>{"-hide_banner", "-i", p.ts}));
    EXPECT_TRUE(PathExists(p.out + "\\clip000.ts"));
}

// A segmentation that fails (here the disk filled up after three segments) removes its playlist and the
// segments it wrote, keeps an earlier run's files, and says why in Chinese below ffmpeg's own words.
TEST(Faults, AFailedSegmentationLeavesNothingHalfWritten) {
    Torvane app("fault-hls");
    Prepared p = Prepare(app, "fault-hls",
                         "copy-after -segment_list partial.m3u8\nsegments 3 seg.bin\n"
                         "text [segment @ 0000] Failure occurred when ending segment 'clip003.ts'\n"
                         "text av_interleaved_write_frame(): No space left on device\ntext Conversion failed!\nexit 1\n");
    WriteFileBytes(p.ts, "ts");
    WriteFileBytes(p.out + "\\other.m3u8", "mine");
    WriteFileBytes(p.out + "\\other000.ts", "mine");
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（失败，退出码 1）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), kDiskFull);
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_NE(box.find("av_interleaved_write_frame(): No space left on device"), std::string::npos) << box;
    for (const char* gone : {"playlist.m3u8", "clip000.ts", "clip001.ts", "clip002.ts"})
        EXPECT_FALSE(PathExists(p.out + "\\" + gone)) << gone;
    for (const char* kept : {"other.m3u8", "other000.ts"}) EXPECT_TRUE(PathExists(p.out + "\\" + kept)) << kept;
}

// ffmpeg ends well but said the disk was full, and the check finds a segment missing first: the symptom is named,
// and below it the cause, whichever check failed first (a ladder's rung playlist missing is the same case).
TEST(Faults, TheCauseIsSaidBelowTheSymptomACheckFound) {
    Torvane app("fault-hls-symptom");
    Prepared p = Prepare(app, "fault-hls-symptom",
                         "copy-after -segment_list list.m3u8\n"
                         "text [segment @ 0000] Failure occurred when ending segment 'clip000.ts'\n"
                         "text av_interleaved_write_frame(): No space left on device\nexit 0\n");
    WriteFileBytes(p.ts, "ts");
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（失败）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(LastLine(app), kDiskFull);
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_NE(box.find("切片不完整：缺少 clip000.ts\r\n" + std::string(kDiskFull)), std::string::npos) << box;
}
