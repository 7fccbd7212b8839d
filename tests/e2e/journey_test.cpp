// The whole journey with the real ffmpeg. These tests leave their files under C:\tt; the wrapper then checks
// them with Debian's ffprobe and ffmpeg (check_TsJourney.sh, check_HlsJourney.sh).
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace e2e;

namespace {

bool HaveRealFfmpeg() { return !Paths().realFfmpegFolder.empty() && PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"); }

std::string Quoted(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// The real ffmpeg in a folder of its own whose name holds CJK characters and a blank, so that cmd's prompt
// (in code page 936) shares a line with ffmpeg's banner.
std::string CjkFfmpegFolder() {
    static std::string folder;
    if (folder.empty()) {
        folder = FreshFolder("ffmpeg 程序");
        CopyFileTo(Paths().realFfmpegFolder + "\\ffmpeg.exe", folder + "\\ffmpeg.exe");
    }
    return folder;
}

// Opens the fixture copied to folder\file, makes its TS with "1.TS" and waits for ffmpeg to end.
void MakeTs(Torvane& app, const std::string& folder, const std::string& file) {
    std::string mp4 = folder + "\\" + file + ".mp4";
    std::string ts = folder + "\\" + file + ".ts";
    CopyFileTo(Paths().fixtures + "\\clip.mp4", mp4);
    ASSERT_TRUE(app.OpenMp4(mp4));
    EXPECT_EQ(app.Text(MainPart::视频名称), file);
    SetClipboardText("");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return app.LiveInterpreters() > 0; }));
    ASSERT_TRUE(app.WaitCommandsEnded(120000));
    EXPECT_EQ(ClipboardText(),
              "ffmpeg -y -i " + Quoted(mp4) + " -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts " +
                  Quoted(ts + ".part"));
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("muxing overhead") != std::string::npos; }))
        << app.Text(MainPart::运行命令框);
    // The TS takes its name once the run has ended, not with ffmpeg's last line.
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
    EXPECT_TRUE(PathExists(ts));
    // ffmpeg names the paths in UTF-8, cmd writes its prompt in 936: the box shows both as the user chose them.
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_NE(box.find("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + mp4 + "':"), std::string::npos) << box;
    EXPECT_NE(box.find("Output #0, mpegts, to '" + ts + ".part':"), std::string::npos) << box;
    EXPECT_FALSE(PathExists(ts + ".part"));
    EXPECT_NE(box.find(app.Text(MainPart::程序目录) + ">"), std::string::npos) << box;
}

// The sizes of the segments video + 3 digits + ".ts" in a folder, in name order.
std::vector<unsigned long long> SegmentSizes(const std::string& folder, const std::string& video) {
    std::vector<std::pair<std::string, unsigned long long>> found;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\" + video + "???.ts").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            found.push_back({data.cFileName, (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
        } while (FindNextFileA(h, &data));
        FindClose(h);
    }
    std::sort(found.begin(), found.end());
    std::vector<unsigned long long> sizes;
    for (auto& f : found) sizes.push_back(f.second);
    return sizes;
}

// Starts the Torvane with the real ffmpeg and opens the fixture `file`, copied into a fresh folder; that folder.
std::string OpenFixture(Torvane& app, const std::string& file, const std::string& folderName) {
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    std::string folder = FreshFolder(folderName);
    CopyFileTo(Paths().fixtures + "\\" + file, folder + "\\" + file);
    EXPECT_TRUE(app.OpenMp4(folder + "\\" + file));
    return folder;
}

}  // namespace

TEST(TsJourney, RemuxesBesideTheMp4) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    struct Case {
        const char *folder, *file;
        bool cjkFfmpeg;
    } cases[] = {{"ts-journey", "clip", false}, {"ts-journey 视频", "测试 片", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Torvane app(std::string("app-") + c.folder);
        app.Start();
        app.SetText(MainPart::程序目录, c.cjkFfmpeg ? CjkFfmpegFolder() : Paths().realFfmpegFolder);
        MakeTs(app, FreshFolder(c.folder), c.file);
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}

TEST(HlsJourney, SegmentsAndAPlaylistAPlayerPlays) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    struct Case {
        const char *folder, *out, *video;
    } cases[] = {{"hls-journey", "hls-journey-out", nullptr}, {"hls-journey 2", "hls 输出 目录", "视频 名"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The ffmpeg folder is remembered from an earlier run; the output folder comes from the browser.
        Torvane app(std::string("app-") + c.folder, "[PEIZHI]\r\n程序目录=" + Paths().realFfmpegFolder + "\r\n");
        app.Start();
        EXPECT_EQ(app.Text(MainPart::程序目录), Paths().realFfmpegFolder);
        MakeTs(app, FreshFolder(c.folder), "clip");
        std::string out = FreshFolder(c.out);
        ASSERT_TRUE(app.ChooseFolder(MainPart::选择目录, out));
        EXPECT_EQ(app.Text(MainPart::保存目录), out);
        app.SetText(MainPart::切片时间, "4");
        if (c.video) app.SetText(MainPart::视频名称, c.video);
        // The caption still shows 1.TS's end: WaitRunEnded below must wait for this run's.
        app.PressForRun(MainPart::生成切片);
        EXPECT_TRUE(app.TakeNotices(1000).empty());
        ASSERT_TRUE(app.WaitCommandsEnded(120000));
        EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
        EXPECT_TRUE(PathExists(out + "\\playlist.m3u8")) << app.Text(MainPart::运行命令框);
        std::string video = c.video ? c.video : "clip";
        std::string box = app.Text(MainPart::运行命令框);
        EXPECT_NE(box.find("Opening '" + out + "\\" + video + "000.ts' for writing"), std::string::npos) << box;
        size_t segments = SegmentSizes(out, video).size();
        EXPECT_GE(segments, 5u);
        EXPECT_TRUE(WaitFor([&] {
            return app.Text(MainPart::运行命令框).find("\r\n切片完成：共 " + std::to_string(segments) + " 个切片") !=
                   std::string::npos;
        })) << app.Text(MainPart::运行命令框);
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}

// A file that is not a video: ffmpeg's own words say so before anything is launched.
TEST(TsJourney, AFileThatIsNoVideoIsNotLaunched) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Torvane app("app-not-video");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    std::string folder = FreshFolder("not-video");
    WriteFileBytes(folder + "\\text.mp4", "this is not a video\r\n");
    ASSERT_TRUE(app.OpenMp4(folder + "\\text.mp4"));
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.TakeNotices(5000),
              std::vector<std::string>{"无法读取视频：" + folder + "\\text.mp4: Invalid data found when processing input"});
    EXPECT_EQ(app.RunCaption(), "运行框");
    EXPECT_EQ(app.LiveInterpreters(), 0);
    EXPECT_FALSE(PathExists(folder + "\\text.ts"));
}

// A quarter of an hour of video: "2.切片" pressed while the TS is still being written starts nothing, and the
// segmentation after the TS job has ended covers the whole clip (checked by check_LongJourney.sh).
TEST(LongJourney, TheSegmentationWaitsForAWholeTs) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Torvane app("app-long");
    OpenFixture(app, "long.mp4", "long-journey");
    std::string out = FreshFolder("long-journey-out");
    app.SetText(MainPart::保存目录, out);
    app.Press(MainPart::生成TS);
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）");
    EXPECT_TRUE(app.TakeNotices(500).empty());
    EXPECT_FALSE(PathExists(out + "\\playlist.m3u8")) << "the segmentation started beside the TS job";
    EXPECT_NE(app.Text(MainPart::运行命令框).find("long.ts"), std::string::npos);
    app.Press(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }));
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// Lossless noise makes segments far over the CDN's 20 MB: the notice names how many, the largest, and an
// interval that works; segmenting again with it (and deleting the old files) gives segments the CDN serves.
TEST(CdnJourney, TheAdviceForOversizeSegmentsWorks) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    const unsigned long long mb = 1048576;
    Torvane app("app-noise");
    OpenFixture(app, "noise.mp4", "noise-journey");
    std::string out = FreshFolder("noise-journey-out");
    app.Press(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）");
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "3");
    app.Press(MainPart::生成切片);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }));
    auto notice = app.TakeBox("信息：", 60000);
    EXPECT_TRUE(app.TakeNotices(500).empty());
    std::vector<unsigned long long> sizes = SegmentSizes(out, "noise");
    ASSERT_FALSE(sizes.empty());
    unsigned long long largest = *std::max_element(sizes.begin(), sizes.end());
    long over = std::count_if(sizes.begin(), sizes.end(), [&](unsigned long long s) { return s > 20 * mb; });
    ASSERT_GT(over, 0);
    long long advised = std::max<long long>(1, static_cast<long long>(3 * 19 * mb / largest));
    char y[32];
    std::snprintf(y, sizeof y, "%.1f", std::floor(static_cast<double>(largest) * 10 / mb + 0.5) / 10);
    EXPECT_EQ(notice, "有 " + std::to_string(over) + " 个切片超过 20 MB（最大 " + y +
                          " MB），jsDelivr 不会分发它们。请把切片间隔改为 " + std::to_string(advised) +
                          " 秒或更短后重新切片，或在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成。");
    EXPECT_EQ(app.RunCaption(), "运行框（完成）");

    app.SetText(MainPart::切片时间, std::to_string(advised));
    app.Press(MainPart::生成切片);
    HWND question = app.WaitWindow("#32770", "Torvane");
    ASSERT_NE(question, nullptr);
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }));
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）");
    EXPECT_TRUE(app.TakeNotices(1000).empty());
    sizes = SegmentSizes(out, "noise");
    EXPECT_GT(sizes.size(), 1u);
    for (unsigned long long s : sizes) EXPECT_LE(s, 20 * mb);
}

// Every kind of MP4 people have becomes a stream that plays: made with Debian's ffmpeg (tools/setup.sh), each goes
// through "1.TS" and "2.切片" with the real ffmpeg 4.1 into C:\tt\media-journey-out-<kind>; check_MediaJourney.sh
// then checks the streams with Debian's ffprobe and plays each playlist in a browser.
TEST(MediaJourney, EveryKindBecomesAStreamThatPlays) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    struct Case {
        const char* kind;
        const char* reason;  // the question's reason; none: no question
    } cases[] = {
        {"hevc", "HEVC 编码"},      {"ac3", nullptr},   {"rotated", "画面需要旋转"}, {"high10", "10 位色深"},
        {"vp9", "VP9 编码"},        {"cover", nullptr}, {"clip", nullptr},
    };
    Torvane app("app-media");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::切片时间, "4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string folder = FreshFolder(std::string("media-journey-") + c.kind);
        std::string mp4 = folder + "\\" + c.kind + ".mp4";
        CopyFileTo(Paths().fixtures + "\\" + c.kind + ".mp4", mp4);
        ASSERT_TRUE(app.OpenMp4(mp4));
        SetClipboardText("");
        // The caption set back to idle first: the last kind's "完成" must not pass for this one's end while its
        // question is being answered (on a busy machine the 2.切片 below then came while 1.TS still ran).
        app.PressForRun(MainPart::生成TS);
        std::string caption = "运行框";
        if (std::string(c.kind) == "hevc") {
            // No at the question launches nothing.
            HWND question = app.WaitWindow("#32770", "Torvane", 20000);
            ASSERT_NE(question, nullptr) << app.Describe();
            PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
            Sleep(500);
            EXPECT_EQ(app.LiveInterpreters(), 0);
            EXPECT_EQ(app.RunCaption(), caption);  // still the last run's
            EXPECT_FALSE(PathExists(folder + "\\hevc.ts"));
            EXPECT_EQ(ClipboardText(), "");
            app.Press(MainPart::生成TS);
        }
        if (c.reason) {
            HWND question = app.WaitWindow("#32770", "Torvane", 20000);
            ASSERT_NE(question, nullptr) << app.Describe();
            EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)),
                      std::string("此视频需要转码为 H.264 才能在浏览器中播放（原因：") + c.reason + "）。转码较慢，是否继续？");
            PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
        }
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
        if (std::string(c.kind) == "clip") {
            // What plays as it is is copied, into the temporary name.
            EXPECT_EQ(ClipboardText(), "ffmpeg -y -i " + Quoted(mp4) +
                                           " -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts " +
                                           Quoted(folder + "\\clip.ts.part"));
        }
        std::string out = FreshFolder(std::string("media-journey-out-") + c.kind);
        app.SetText(MainPart::保存目录, out);
        app.PressForRun(MainPart::生成切片);
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_TRUE(PathExists(out + "\\playlist.m3u8")) << app.Text(MainPart::运行命令框);
        EXPECT_TRUE(app.TakeNotices(500).empty());
    }
}

// A program folder named in Chinese, as many are: lut3d (which opens its file with the ANSI fopen) could not open
// a table below it, so the table is kept in ProgramData and the conversion still goes through it.
TEST(HdrJourney, AProgramFolderNamedInChineseKeepsTheTableInProgramData) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    DeleteFileA("C:\\ProgramData\\Torvane\\cache\\tonemap-hlg.cube");
    Torvane app("app-hdr 工具 视频");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    std::string folder = FreshFolder("hdr-journey-programdata");
    CopyFileTo(Paths().fixtures + "\\hlg.mp4", folder + "\\hlg.mp4");
    ASSERT_TRUE(app.OpenMp4(folder + "\\hlg.mp4"));
    SetClipboardText("");
    app.Press(MainPart::生成TS);
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr) << app.Describe();
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !ClipboardText().empty(); }, 20000)) << app.Describe();
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_NE(ClipboardText().find(",lut3d=file=C\\\\:/ProgramData/Torvane/cache/tonemap-hlg.cube:"), std::string::npos)
        << ClipboardText();
    EXPECT_TRUE(PathExists(folder + "\\hlg.ts"));
    EXPECT_FALSE(PathExists(app.folder() + "\\cache"));
}

// A file cut short (what a copy or a download that stopped leaves) is a failure, and leaves no TS behind.
TEST(MediaJourney, AFileCutShortFailsAndLeavesNoTs) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Torvane app("app-cut");
    std::string folder = OpenFixture(app, "cut.mp4", "media-journey-cut");
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.WaitRunEnded(120000), "运行框（失败）");
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr) << "H.264 with AAC is not asked about";
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_NE(box.find("partial file"), std::string::npos) << box;
    size_t line = box.rfind("\r\n输入文件不完整：只处理了 0:0");
    ASSERT_NE(line, std::string::npos) << box;
    EXPECT_EQ(box.substr(box.size() - std::string(" / 共 0:12\r\n").size()), " / 共 0:12\r\n") << box;
    EXPECT_FALSE(PathExists(folder + "\\cut.ts"));
    app.Press(MainPart::生成切片);
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"当前视频ts文件不存在，请先生成ts文件"});
}

// HDR phone videos (HLG and PQ, made from an SDR original in tools/setup.sh) keep their colours: tone-mapped to SDR
// by "1.TS", then cut; check_HdrJourney.sh compares their saturation and brightness with the original's and plays
// them in a browser. A 10-bit SDR video is converted as before, without tone mapping.
TEST(HdrJourney, HlgAndPqBecomeSdrThatKeepsItsColours) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    struct Case {
        const char *kind, *line;
        bool toneMapped;
    } cases[] = {
        {"hlg", "输入：视频 HEVC 10 位 HDR (HLG) 320×240，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制", true},
        {"pq", "输入：视频 HEVC 10 位 HDR (PQ) 320×240，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制", true},
        {"high10", "输入：视频 H.264 High 10 320×240，音频 AAC 2 声道 → 视频转为 H.264，音频直接复制", false},
    };
    // A program folder with characters the filter graph must have escaped: the table is kept below it.
    Torvane app("app-hdr it's, [x];y");
    app.Start();
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::切片时间, "4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string folder = FreshFolder(std::string("hdr-journey-") + c.kind);
        std::string mp4 = folder + "\\" + c.kind + ".mp4";
        CopyFileTo(Paths().fixtures + "\\" + c.kind + ".mp4", mp4);
        ASSERT_TRUE(app.OpenMp4(mp4));
        SetClipboardText("");
        app.Press(MainPart::生成TS);
        HWND question = app.WaitWindow("#32770", "Torvane", 20000);
        ASSERT_NE(question, nullptr) << app.Describe();
        std::string asked = WindowText(GetDlgItem(question, 0xFFFF));
        std::string named = std::string(c.kind) == "pq" ? "HDR (PQ)" : "HDR (HLG)";
        EXPECT_EQ(asked.find(named) != std::string::npos, c.toneMapped) << asked;
        PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
        // The caption shows the last run's end until this one starts, which puts its command on the clipboard.
        ASSERT_TRUE(WaitFor([&] { return !ClipboardText().empty(); }, 20000)) << app.Describe();
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_EQ(app.Text(MainPart::运行命令框).rfind(std::string(c.line) + "\r\n", 0), 0u) << app.Text(MainPart::运行命令框);
        // Tone-mapped through the table made for its kind before the run, not through the chain in float.
        EXPECT_EQ(ClipboardText().find(",lut3d=file=") != std::string::npos, c.toneMapped) << ClipboardText();
        EXPECT_EQ(ClipboardText().find("tonemap="), std::string::npos) << ClipboardText();
        EXPECT_EQ(PathExists(app.folder() + "\\cache\\tonemap-" + c.kind + ".cube"), c.toneMapped);
        std::string out = FreshFolder(std::string("hdr-journey-out-") + c.kind);
        app.SetText(MainPart::保存目录, out);
        app.PressForRun(MainPart::生成切片);
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_TRUE(app.TakeNotices(500).empty());
    }

    // A table damaged or deleted between two runs is made again, whole, and used; never the damaged one.
    for (const char* kind : {"hlg", "pq"}) {
        SCOPED_TRACE(kind);
        std::string table = app.folder() + "\\cache\\tonemap-" + kind + ".cube";
        std::string made = ReadFileBytes(table);
        ASSERT_GT(made.size(), 100000u);
        if (std::string(kind) == "hlg")
            WriteFileBytes(table, made.substr(0, made.size() / 2));
        else
            DeleteFileA(table.c_str());
        std::string folder = Paths().root + "\\hdr-journey-" + kind;
        std::string mp4 = folder + "\\" + kind + ".mp4", ts = folder + "\\" + kind + ".ts";
        ASSERT_TRUE(app.OpenMp4(mp4));
        // The TS takes its name when this run has ended: gone first, it tells that end from the last run's.
        DeleteFileA(ts.c_str());
        app.PressForRun(MainPart::生成TS);
        HWND question = app.WaitWindow("#32770", "Torvane", 20000);
        ASSERT_NE(question, nullptr) << app.Describe();
        PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return PathExists(ts); }, 120000)) << app.Describe();
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_NE(app.Text(MainPart::运行命令框).find(",lut3d=file="), std::string::npos) << app.Text(MainPart::运行命令框);
        EXPECT_EQ(ReadFileBytes(table), made);
    }
}
