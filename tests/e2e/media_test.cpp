// "1.TS" looks at the MP4 with ffmpeg before it launches anything, with a fake ffmpeg that describes the file as
// the test wants: what is read and how, what is converted and what is asked first, what cannot be read, and the
// menu item that always converts.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const char kSentinel[] = "clipboard before";
const char kLooking[] = "运行框（正在读取视频信息）";

// ffmpeg 4.1's description of an MP4 with these two stream lines.
std::string Description(const std::string& video, const std::string& audio) {
    std::string text = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.mp4':\r\n"
                       "  Duration: 00:00:08.00, start: 0.000000, bitrate: 98 kb/s\r\n";
    if (!video.empty()) text += "    Stream #0:0(und): Video: " + video + "\r\n";
    if (!audio.empty()) text += "    Stream #0:1(und): Audio: " + audio + "\r\n";
    return text + "At least one output file must be specified\r\n";
}

const std::string kH264 = "h264 (High) (avc1 / 0x31637661), yuv420p, 320x240, 25 fps, 25 tbr, 12800 tbn, 50 tbc";
const std::string kHevc = "hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, progressive), 320x240, 25 fps, 25 tbr";
const std::string kAac = "aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 64 kb/s (default)";
const std::string kAc3 = "ac3 (ac-3 / 0x332D6361), 44100 Hz, 5.1(side), fltp, 384 kb/s (default)";

struct Prepared {
    std::string fake, mp4, ts;
};

// A Torvane with a fake ffmpeg that describes every file with `description` (when given) and makes the TS, and an
// MP4 opened.
Prepared Prepare(Torvane& app, const std::string& name, const std::optional<std::string>& description,
                 const std::string& probeScript = "err description.txt\nexit 1\n") {
    Prepared p{FakeFfmpegFolder(name + "-ffmpeg", "copy-last ts.bin\n"), FreshFolder(name + "-video") + "\\clip.mp4",
               ""};
    p.ts = p.mp4.substr(0, p.mp4.size() - 3) + "ts";
    WriteFileBytes(p.mp4, "");
    WriteFileBytes(p.fake + "\\ts.bin", std::string(1000, 'T'));
    if (description) {
        WriteFileBytes(p.fake + "\\description.txt", *description);
        WriteFileBytes(p.fake + "\\probe.txt", probeScript);
    }
    app.Start();
    app.SetText(MainPart::程序目录, p.fake);
    EXPECT_TRUE(app.OpenMp4(p.mp4));
    return p;
}

// The question before a conversion: its text, after which the button is pressed.
std::optional<std::string> Answer(Torvane& app, int button) {
    HWND question = app.WaitWindow("#32770", "Torvane");
    if (!question) return std::nullopt;
    std::string text = WindowText(GetDlgItem(question, 0xFFFF));
    PostMessageA(GetDlgItem(question, button), BM_CLICK, 0, 0);
    WaitFor([&] { return !IsWindow(question); }, 5000);
    return text;
}

std::vector<std::string> TsArgsCopied(const std::string& mp4, const std::string& ts) {
    return {"-y", "-i", mp4, "-vcodec", "copy", "-acodec", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "mpegts", ts + ".part"};
}

std::vector<std::string> X264Args() {
    return {"-vcodec", "libx264", "-preset", "veryfast", "-crf", "21", "-profile:v", "high", "-pix_fmt", "yuv420p",
            "-maxrate", "13450k", "-bufsize", "13450k", "-force_key_frames", "expr:gte(t,n_forced*10)"};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool BoxStartsWith(const Torvane& app, const std::string& line) {
    return WaitFor([&] { return app.Text(MainPart::运行命令框).rfind(line + "\r\n", 0) == 0; });
}

}  // namespace

TEST(Media, TheMp4IsReadByFfmpegItselfBeforeTheJob) {
    Torvane app("media-look");
    Prepared p = Prepare(app, "media-look", std::nullopt);  // the fake's own description: H.264 with AAC
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 1; })) << app.Describe();
    // Started directly, not through the interpreter, with the MP4 as one argument, in the ffmpeg folder.
    std::vector<FakeCall> probes = FakeProbes(p.fake);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].args, (std::vector<std::string>{"-hide_banner", "-i", p.mp4}));
    EXPECT_EQ(probes[0].parent, "torvane.exe");
    EXPECT_EQ(probes[0].cwd, p.fake);
    // What plays as it is runs today's command, unasked, and the box says what the file holds first.
    EXPECT_EQ(FakeCalls(p.fake)[0].args, TsArgsCopied(p.mp4, p.ts));
    EXPECT_EQ(FakeCalls(p.fake)[0].parent, "cmd.exe");
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
    EXPECT_TRUE(BoxStartsWith(app, "输入：视频 H.264 High 320×240，音频 AAC 2 声道 → 视频直接复制，音频直接复制"))
        << app.Text(MainPart::运行命令框);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
}

TEST(Media, WhatCannotBeReadLaunchesNothing) {
    struct Case {
        const char* name;
        std::string description;
        std::string notice;
    } cases[] = {
        {"no index",
         "[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000cf2f00] moov atom not found\r\n"
         "C:\\v\\clip.mp4: Invalid data found when processing input\r\n",
         "无法读取视频：C:\\v\\clip.mp4: Invalid data found when processing input"},
        {"no streams to play",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.mp4':\r\n  Duration: 00:00:08.00\r\n"
         "    Stream #0:0(eng): Data: none (tmcd / 0x64636D74) (default)\r\nAt least one output file must be specified\r\n",
         "无法读取视频：文件中没有视频或音频流"},
        {"a name in UTF-8", "C:\\视频\\片.mp4: No such file or directory\r\n",
         "无法读取视频：C:\\视频\\片.mp4: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("media-unread-") + c.name);
        // The fake writes the description's bytes as they are; ffmpeg writes UTF-8.
        Prepared p = Prepare(app, std::string("media-unread-") + c.name, Recode(c.description, 936, CP_UTF8));
        SetClipboardText(kSentinel);
        app.Press(MainPart::生成TS);
        EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(FakeProbes(p.fake).size(), 1u);
        EXPECT_TRUE(FakeCalls(p.fake).empty());
        EXPECT_EQ(app.LiveInterpreters(), 0);
        EXPECT_EQ(ClipboardText(), kSentinel);
        EXPECT_EQ(app.RunCaption(), "运行框");
        EXPECT_TRUE(IsWindowEnabled(app.Part(MainPart::生成TS)));
    }
}

TEST(Media, ConvertingTheVideoIsAskedFirstAndTheSoundAlone) {
    Torvane app("media-convert");
    Prepared p = Prepare(app, "media-convert", Description(kHevc, kAac));
    SetClipboardText(kSentinel);
    app.Press(MainPart::生成TS);
    EXPECT_EQ(Answer(app, IDNO),
              std::string("此视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码）。转码较慢，是否继续？"));
    Sleep(500);
    EXPECT_TRUE(FakeCalls(p.fake).empty()) << "No launched the job";
    EXPECT_EQ(ClipboardText(), kSentinel);
    EXPECT_EQ(app.RunCaption(), "运行框");
    EXPECT_TRUE(IsWindowEnabled(app.Part(MainPart::生成TS)));

    app.Press(MainPart::生成TS);
    ASSERT_TRUE(Answer(app, IDYES));
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 1; })) << app.Describe();
    EXPECT_EQ(FakeCalls(p.fake)[0].args,
              Concat(Concat({"-y", "-i", p.mp4}, X264Args()), {"-acodec", "copy", "-f", "mpegts", p.ts + ".part"}));
    EXPECT_TRUE(BoxStartsWith(app, "输入：视频 HEVC 320×240，音频 AAC 2 声道 → 视频转为 H.264，音频直接复制"))
        << app.Text(MainPart::运行命令框);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");

    // AC-3 sound is converted without a question: it is quick.
    WriteFileBytes(p.fake + "\\description.txt", Description(kH264, kAc3));
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 2; })) << app.Describe();
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
    EXPECT_EQ(FakeCalls(p.fake)[1].args,
              (std::vector<std::string>{"-y", "-i", p.mp4, "-vcodec", "copy", "-acodec", "aac", "-ac", "2", "-b:a",
                                        "128k", "-bsf:v", "h264_mp4toannexb", "-f", "mpegts", p.ts + ".part"}));
    EXPECT_TRUE(BoxStartsWith(app, "输入：视频 H.264 High 320×240，音频 AC-3 6 声道 → 视频直接复制，音频转为 AAC"));
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
}

// An HDR phone video: ffmpeg is asked for its filters, the question and the first line name HDR, and the picture is
// tone-mapped to SDR; an ffmpeg without zscale converts only after a question that says the colours will be pale.
TEST(Media, HdrIsToneMappedOrThePaleColoursAreAskedAbout) {
    const std::string hlg = "hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, "
                            "progressive), 320x240, 25 fps, 25 tbr, 12800 tbn, 25 tbc (default)";
    const std::string chain = "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,"
                              "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
    struct Case {
        const char* name;
        const char* filters;  // what the fake lists; none: zscale and tonemap
        const char* question;
        const char* line;
    } cases[] = {
        {"with zimg", nullptr,
         "此视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码、HDR (HLG)）。转码较慢，是否继续？",
         "输入：视频 HEVC 10 位 HDR (HLG) 320×240，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制"},
        {"without zimg", "Filters:\r\n ... tonemap           V->V       Conversion to/from different dynamic ranges.\r\n",
         "此视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码、HDR (HLG)）。这个 ffmpeg 没有把 HDR 转为 SDR 的 "
         "zscale 和 tonemap 滤镜，转码后颜色会发灰、偏淡；要保留颜色，请换用带 zimg 库（--enable-libzimg）的 ffmpeg，"
         "如 Windows 版的 full 构建。转码较慢，是否继续？",
         "输入：视频 HEVC 10 位 HDR (HLG) 320×240，音频 AAC 2 声道 → 视频转为 H.264（HDR 未转换，颜色会偏淡），音频直接复制"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("media-hdr-") + (c.filters ? "plain" : "zimg"));
        Prepared p = Prepare(app, std::string("media-hdr-") + (c.filters ? "plain" : "zimg"), Description(hlg, kAac));
        if (c.filters) WriteFileBytes(p.fake + "\\filters.txt", c.filters);
        app.Press(MainPart::生成TS);
        EXPECT_EQ(Answer(app, IDYES), std::string(c.question));
        ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 1; })) << app.Describe();
        std::vector<std::string> probes;
        for (const FakeCall& call : FakeProbes(p.fake)) probes.push_back(call.args.back());
        // With the filters, the table is asked for before the question; this ffmpeg makes none, so the chain itself
        // runs, as before there were tables.
        std::vector<std::string> looks = {p.mp4, "-filters"};
        if (!c.filters) looks.push_back("-");
        EXPECT_EQ(probes, looks);
        std::vector<std::string> video = X264Args();
        for (std::string tag : {"-color_primaries", "-color_trc", "-colorspace"}) {
            if (c.filters) break;
            video.push_back(tag);
            video.push_back("bt709");
        }
        if (!c.filters) video.insert(video.end(), {"-vf", chain});
        EXPECT_EQ(FakeCalls(p.fake)[0].args,
                  Concat(Concat({"-y", "-i", p.mp4}, video), {"-acodec", "copy", "-f", "mpegts", p.ts + ".part"}));
        EXPECT_TRUE(BoxStartsWith(app, c.line)) << app.Text(MainPart::运行命令框);
        EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
    }
}

TEST(Media, AlwaysConvertIsAMenuItemRemembered) {
    const std::string question =
        "此视频需要转码为 H.264 才能在浏览器中播放（原因：已勾选“总是转码为H.264”）。转码较慢，是否继续？";
    std::string ini;
    {
        Torvane app("media-always");
        Prepared p = Prepare(app, "media-always", Description(kH264, kAac));
        HWND popup = app.OpenToolsMenu();
        ASSERT_NE(popup, nullptr);
        ChooseLastMenuItem(popup);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }));

        // A video that would be copied is converted, with the same question.
        app.Press(MainPart::生成TS);
        EXPECT_EQ(Answer(app, IDYES), question);
        ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 1; })) << app.Describe();
        EXPECT_EQ(FakeCalls(p.fake)[0].args,
                  Concat(Concat({"-y", "-i", p.mp4}, X264Args()), {"-acodec", "copy", "-f", "mpegts", p.ts + ".part"}));
        EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
        app.Close();
        ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
        ini = ReadFileBytes(app.folder() + "\\pz.ini");
        EXPECT_NE(ini.find("\r\n总是转码=1\r\n"), std::string::npos) << ini;
    }
    // The next start remembers it; choosing it again unchecks it, and a video that plays is copied again.
    Torvane again("media-always-again", ini);
    Prepared p = Prepare(again, "media-always-again", Description(kH264, kAac));
    again.Press(MainPart::生成TS);
    EXPECT_EQ(Answer(again, IDNO), question);
    HWND popup = again.OpenToolsMenu();
    ASSERT_NE(popup, nullptr);
    ChooseLastMenuItem(popup);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }));
    again.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return FakeCalls(p.fake).size() == 1; })) << again.Describe();
    EXPECT_EQ(FakeCalls(p.fake)[0].args, TsArgsCopied(p.mp4, p.ts));
    EXPECT_EQ(again.WaitRunEnded(), "运行框（完成）");
    again.Close();
    ASSERT_EQ(again.WaitExit(), std::optional<DWORD>(0));
    EXPECT_NE(ReadFileBytes(again.folder() + "\\pz.ini").find("\r\n总是转码=0\r\n"), std::string::npos);
}

// Reading the MP4 may take a while (a network drive); the window answers meanwhile, and Stop ends it.
TEST(Media, TheLookCanBeStoppedAndIsEndedWhenItHangs) {
    Torvane app("media-hang");
    Prepared p = Prepare(app, "media-hang", Description(kH264, kAac), "pause 60000\n");
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption() == kLooking; }));
    EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 1; }));
    EXPECT_FALSE(IsWindowEnabled(app.Part(MainPart::生成TS)));
    EXPECT_TRUE(IsWindowEnabled(app.Part(MainPart::停止)));
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutA(app.Main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored))
        << "the window must answer while ffmpeg reads the file";
    app.Press(MainPart::停止);
    EXPECT_TRUE(WaitFor([&] { return app.RunCaption() == "运行框"; }));
    EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 0; }));
    EXPECT_TRUE(app.TakeNotices(1000).empty());
    EXPECT_TRUE(FakeCalls(p.fake).empty());
    EXPECT_TRUE(IsWindowEnabled(app.Part(MainPart::生成TS)));

    // Left alone, it is ended after 20 seconds.
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption() == kLooking; }));
    EXPECT_EQ(app.TakeBox("信息：", 30000), std::string("无法读取视频：ffmpeg 在 20 秒内没有读完文件的信息"));
    EXPECT_EQ(app.RunCaption(), "运行框");
    EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 0; }));
    EXPECT_TRUE(FakeCalls(p.fake).empty());

    // Closing while it reads ends it with the program.
    app.Press(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 1; }));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitFor([&] { return LiveProcesses("ffmpeg.exe") == 0; }));
}
