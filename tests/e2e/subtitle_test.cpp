// Subtitles with the real ffmpeg 4.1: a lesson with an SRT in UTF-8, one in GBK, one in UTF-16 LE with its mark, an
// ASS beside it and a mov_text stream inside, cut by "2.切片" with and without 多码率输出; and files that cannot be
// used. The outputs stay under C:\tt\subtitles-out-* for check_SubtitleJourney.sh, which checks the playlists and
// the cue times in hls.js.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

bool HaveRealFfmpeg() { return !Paths().realFfmpegFolder.empty() && PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"); }

std::string Ini(bool ladder) {
    return std::string("[PEIZHI]\r\n") + (ladder ? "多码率=1\r\n" : "") + "程序目录=" + Paths().realFfmpegFolder + "\r\n";
}

// "1.TS" of `mp4`, then "2.切片" into `out` at 4 s; the run box's text of the cut.
std::string Cut(Torvane& app, const std::string& mp4, const std::string& out) {
    EXPECT_TRUE(app.OpenMp4(mp4));
    app.PressForRun(MainPart::生成TS);
    EXPECT_EQ(app.WaitRunEnded(180000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    return SegmentInto(app, out);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// Every subtitle becomes a rendition: the run box's first line says what was found, the master declares them, the
// video's own playlist moves aside without 多码率输出, and the MP4's stream, written by the same run, leaves no file.
TEST(SubtitleJourney, EveryKindBecomesARendition) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    const std::string subs = Paths().fixtures + "\\subs";
    for (bool ladder : {false, true}) {
        SCOPED_TRACE(ladder ? "多码率" : "single");
        std::string folder = FreshFolder(ladder ? "subtitles-ladder" : "subtitles-single");
        std::string mp4 = folder + "\\第1课.mp4";
        CopyFileTo(subs + "\\lesson.mp4", mp4);
        CopyFileTo(subs + "\\cues.srt", folder + "\\第1课.srt");
        CopyFileTo(subs + "\\cues.gbk.srt", folder + "\\第1课.chs.srt");
        CopyFileTo(subs + "\\cues.utf16.srt", folder + "\\第1课.en.srt");
        CopyFileTo(subs + "\\cues.ass", folder + "\\第1课.cht.ass");
        std::string out = FreshFolder(ladder ? "subtitles-out-ladder" : "subtitles-out-single");
        Torvane app(ladder ? "app-subtitles-ladder" : "app-subtitles-single", Ini(ladder));
        app.Start();
        std::string box = Cut(app, mp4, out);
        // The run box's first line.
        size_t cut = box.find("字幕：简体中文（SRT）、English（SRT）、字幕（SRT）、繁體中文（ASS）、日本語（内嵌）\r\n");
        EXPECT_EQ(cut, 0u) << box;
        EXPECT_NE(box.find("字幕：简体中文（5 条）、English（5 条）、字幕（5 条）、繁體中文（5 条）、日本語（5 条）"),
                  std::string::npos)
            << box;
        EXPECT_EQ(Count(box.substr(cut == std::string::npos ? 0 : cut), "样式未保留"), 1u) << box;
        std::string master = ReadFileBytes(out + "\\playlist.m3u8");
        EXPECT_EQ(Count(master, "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\""), 5u) << master;
        EXPECT_EQ(Count(master, "SUBTITLES=\"subs\""), Count(master, "#EXT-X-STREAM-INF:")) << master;
        EXPECT_EQ(PathExists(out + "\\playlist_video.m3u8"), !ladder);
        for (const char* tag : {"zh-Hans", "zh-Hant", "en", "und", "ja"}) {
            std::string vtt = ReadFileBytes(out + "\\第1课." + tag + ".vtt");
            EXPECT_EQ(vtt.rfind("WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:", 0), 0u) << tag << vtt;
            EXPECT_TRUE(PathExists(out + "\\第1课." + tag + ".m3u8")) << tag;
        }
        EXPECT_FALSE(PathExists(out + "\\第1课.s2.srt.tmp"));
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}

// Files that cannot be subtitles are each said, and the video is cut as without them: one of 50 MB (not read), one
// of binary bytes, one without a cue.
TEST(SubtitleJourney, FilesThatCannotBeUsedAreSaid) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::string folder = FreshFolder("subtitles-bad");
    std::string mp4 = folder + "\\clip.mp4";
    CopyFileTo(Paths().fixtures + "\\clip.mp4", mp4);
    HANDLE big = CreateFileA((folder + "\\clip.zh.srt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 50LL * 1024 * 1024;
    SetFilePointerEx(big, size, nullptr, FILE_BEGIN);
    SetEndOfFile(big);
    CloseHandle(big);
    WriteFileBytes(folder + "\\clip.en.srt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    WriteFileBytes(folder + "\\clip.ja.srt", "");
    std::string out = FreshFolder("subtitles-bad-out");
    Torvane app("app-subtitles-bad", Ini(false));
    app.Start();
    std::string box = Cut(app, mp4, out);
    EXPECT_NE(box.find("字幕：English（SRT）、日本語（SRT）、简体中文（SRT）"), std::string::npos) << box;
    EXPECT_NE(box.find("字幕 clip.zh.srt：文件过大（50 MB，字幕文件不超过 20 MB），未使用"), std::string::npos) << box;
    EXPECT_NE(box.find("字幕 clip.en.srt：不是 UTF-8、UTF-16 或 GBK 编码的文本，未使用"), std::string::npos) << box;
    EXPECT_NE(box.find("字幕 clip.ja.srt：没有可显示的字幕，未使用"), std::string::npos) << box;
    // The cut as without subtitles: its playlist lists the segments.
    std::string playlist = ReadFileBytes(out + "\\playlist.m3u8");
    EXPECT_EQ(playlist.find("#EXT-X-STREAM-INF"), std::string::npos) << playlist;
    EXPECT_NE(playlist.find("clip000.ts"), std::string::npos) << playlist;
    EXPECT_FALSE(PathExists(out + "\\playlist_video.m3u8"));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// The batch: the same lesson dropped as a folder is cut in one pass with its subtitles; the row's 字幕 cell names them,
// and the run box's first line says what was found.
TEST(SubtitleJourney, TheBatchTakesThemToo) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    const std::string subs = Paths().fixtures + "\\subs";
    std::string source = FreshFolder("subtitles-batch"), out = FreshFolder("subtitles-batch-out");
    CopyFileTo(subs + "\\lesson.mp4", source + "\\第1课.mp4");
    CopyFileTo(subs + "\\cues.gbk.srt", source + "\\第1课.chs.srt");
    CopyFileTo(subs + "\\cues.ass", source + "\\第1课.en.ass");
    Torvane app("app-subtitles-batch", Ini(false));
    app.Start();
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {source});
    EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>("已跳过 2 个不是MP4的文件"));
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLooked(app, 1); }, 60000)) << ReadFileBytes(app.folder() + "\\batch.queue");
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    EXPECT_EQ(app.TakeBox("信息：", 300000), std::optional<std::string>("批量完成：成功 1 个，失败 0 个，跳过 0 个"));
    HWND list = GetDlgItem(batch, static_cast<int>(BatchPart::列表));
    // The list speaks UTF-8.
    EXPECT_EQ(ListCellText(list, 0, static_cast<int>(torvane::BatchColumn::字幕)), u8"简体中文、English、日本語");
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_EQ(box.find("字幕：简体中文（SRT）、English（ASS）、日本語（内嵌）\r\n"), 0u) << box;
    std::string master = ReadFileBytes(out + "\\第1课\\playlist.m3u8");
    EXPECT_EQ(Count(master, "#EXT-X-MEDIA:TYPE=SUBTITLES"), 3u) << master;
    EXPECT_TRUE(PathExists(out + "\\第1课\\playlist_video.m3u8"));
    EXPECT_FALSE(PathExists(out + "\\第1课\\第1课.s2.srt.tmp"));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// A lesson whose name holds an emoji (as downloads have): its SRT beside it is found, the MP4's own stream comes out
// of the same run with the name whole on ffmpeg's command line, and the renditions carry the name.
TEST(SubtitleJourney, ANameWithAnEmoji) {
    if (!HaveRealFfmpeg()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    const std::wstring name = L"\u65C5\u884C\U0001F389 vlog";  // 旅行🎉 vlog
    std::string fixtures = Paths().fixtures + "\\subs", outFolder = FreshFolder("subtitles-emoji-out");
    auto wide = [](const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); };
    std::wstring folder = wide(FreshFolder("subtitles-emoji")), out = wide(outFolder);
    std::wstring mp4 = folder + L"\\" + name + L".mp4";
    auto copy = [&](const std::string& from, const std::wstring& to) {
        return CopyFileW(wide(from).c_str(), to.c_str(), FALSE) != 0;  // the fixtures' path is ASCII
    };
    ASSERT_TRUE(copy(fixtures + "\\lesson.mp4", mp4));
    ASSERT_TRUE(copy(fixtures + "\\cues.srt", folder + L"\\" + name + L".zh.srt"));
    Torvane app("app-subtitles-emoji", Ini(false));
    app.Start();
    ASSERT_TRUE(app.OpenMp4(mp4));
    app.PressForRun(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(180000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    SetWindowTextRemote(app.Part(MainPart::保存目录), out);
    app.SetText(MainPart::切片时间, "4");
    app.PressForRun(MainPart::生成切片);
    ASSERT_EQ(app.WaitRunEnded(300000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    std::wstring box = WindowTextW(app.Part(MainPart::运行命令框));
    EXPECT_EQ(box.find(L"\u5B57\u5E55\uFF1A\u7B80\u4F53\u4E2D\u6587\uFF08SRT\uFF09"), 0u) << ToUtf8(box);  // 字幕：简体中文（SRT）
    for (const wchar_t* file : {L".zh-Hans.vtt", L".zh-Hans.m3u8", L".ja.vtt", L".ja.m3u8"})
        EXPECT_NE(GetFileAttributesW((out + L"\\" + name + file).c_str()), INVALID_FILE_ATTRIBUTES) << ToUtf8(file);
    std::string master = ReadFileBytes(outFolder + "\\playlist.m3u8");
    EXPECT_NE(master.find("URI=\"" + ToUtf8(name) + ".zh-Hans.m3u8\""), std::string::npos) << master;
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}
