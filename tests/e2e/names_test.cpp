// Every name Windows takes: videos and folders named with an emoji, in Hangul or with the "⧸" of downloaded
// titles, none of which code page 936 holds. Dropped, chosen, typed; through both jobs; remembered in pz.ini; and
// beside the characters cmd.exe treats specially. The fake ffmpeg records its wide arguments (FakeCall::wideArgs).
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

std::wstring Ansi(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Touch(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << ToUtf8(path);
    CloseHandle(h);
}

// A fresh folder under the scratch root, in a folder of an ASCII name (which FreshFolder empties).
std::wstring WideFolder(const std::string& parent, const std::wstring& name) {
    std::wstring folder = Ansi(FreshFolder(parent)) + L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::vector<std::wstring> TsArgs(const std::wstring& mp4, const std::wstring& ts) {
    return {L"-y", L"-i", mp4, L"-vcodec", L"copy", L"-acodec", L"copy", L"-bsf:v", L"h264_mp4toannexb", L"-f", L"mpegts",
            ts + L".part"};
}

std::wstring Quoted(const std::wstring& path) {
    return path.find_first_of(L" &^") == std::wstring::npos ? path : L"\"" + path + L"\"";
}

const wchar_t kParty[] = L"\u65C5\u884C\U0001F389 vlog";           // 旅行🎉 vlog
const wchar_t kHangul[] = L"\uC5EC\uD589 \uC601\uC0C1";             // 여행 영상
const wchar_t kSlash[] = L"AC\u29F8DC live";                        // AC⧸DC live, as downloaders write "/"
const wchar_t kDownloads[] = L"\u4E0B\u8F7D\U0001F3AC";             // 下载🎬
const wchar_t kOutput[] = L"\u8F93\u51FA\U0001F39E hls";            // 输出🎞 hls

}  // namespace

// Each kind of name, dropped or chosen in the Open dialog: shown whole, given to ffmpeg whole, the TS beside it
// under its own name, the command on the clipboard whole; then cut into a folder named with an emoji.
TEST(Names, AnyNameIsTakenAndReachesFfmpegWhole) {
    std::string fake = FakeFfmpegFolder("names-ffmpeg", "copy-last ts.bin\n");
    WriteFileBytes(fake + "\\ts.bin", std::string(1000, 'T'));
    std::wstring folder = WideFolder("names-video", kDownloads);
    Torvane app("names-app");
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    struct Case {
        const wchar_t* name;
        bool drop;
    } cases[] = {{kParty, true}, {kHangul, false}, {kSlash, true}};
    size_t launched = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        std::wstring mp4 = folder + L"\\" + c.name + L".mp4", ts = folder + L"\\" + c.name + L".ts";
        Touch(mp4);
        if (c.drop)
            DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), std::vector<std::wstring>{mp4});
        else
            ASSERT_TRUE(app.OpenMp4(mp4));
        ASSERT_TRUE(WaitFor([&] { return WindowTextW(app.Part(MainPart::视频目录)) == mp4; }))
            << ToUtf8(WindowTextW(app.Part(MainPart::视频目录)));
        EXPECT_EQ(WindowTextW(app.Part(MainPart::视频名称)), c.name);
        EXPECT_TRUE(app.TakeNotices(300).empty());
        app.PressForRun(MainPart::生成TS);
        ASSERT_TRUE(WaitFor([&] { return FakeCalls(fake).size() == launched + 1; })) << app.Describe();
        EXPECT_EQ(FakeCalls(fake).back().wideArgs, TsArgs(mp4, ts));
        EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）");
        EXPECT_TRUE(Exists(ts));
        EXPECT_FALSE(Exists(ts + L".part"));
        std::wstring command = L"ffmpeg -y -i " + Quoted(mp4) +
                               L" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts " + Quoted(ts + L".part");
        EXPECT_EQ(ClipboardUnicode(), command);
        // The run box shows the command under the ffmpeg folder, as a console shows what was typed.
        std::wstring box = WindowTextW(app.Part(MainPart::运行命令框));
        EXPECT_NE(box.find(Ansi(fake) + L">" + command + L"\r\n"), std::wstring::npos) << ToUtf8(box);
        ++launched;
    }

    // The last one cut into a folder named with an emoji: the segments and the summary name it whole.
    std::wstring out = folder + L"\\" + kOutput;
    CreateDirectoryW(out.c_str(), nullptr);
    std::string list = "#EXTM3U\r\n#EXTINF:4.0,\r\n" + ToUtf8(kSlash) + "000.ts\r\n#EXTINF:4.0,\r\n" + ToUtf8(kSlash) +
                       "001.ts\r\n#EXT-X-ENDLIST\r\n";
    WriteFileBytes(fake + "\\list.m3u8", list);
    WriteFileBytes(fake + "\\seg.bin", std::string(1000, 'S'));
    WriteFileBytes(fake + "\\script.txt", "copy-after -segment_list list.m3u8\nsegments 2 seg.bin\n");
    SetWindowTextRemote(app.Part(MainPart::保存目录), out);
    app.SetText(MainPart::切片时间, "4");
    app.PressForRun(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(), "运行框（完成）") << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));
    EXPECT_TRUE(Exists(out + L"\\" + kSlash + L"000.ts"));
    EXPECT_TRUE(Exists(out + L"\\" + kSlash + L"001.ts"));
    EXPECT_EQ(FakeCalls(fake).back().wideArgs.back(), out + L"\\" + kSlash + L"%03d.ts");
    EXPECT_TRUE(WaitFor([&] {
        return WindowTextW(app.Part(MainPart::运行命令框)).find(L"\u5207\u7247\u5B8C\u6210") != std::wstring::npos;
    }));
}

// A name with an emoji beside what cmd.exe treats specially: nothing but ffmpeg runs, and a name that would
// change under cmd (%PATH%) or cannot be quoted is a notice, never a command.
TEST(Names, HostileNamesBesideAnEmojiRunNothingElse) {
    std::string fake = FakeFfmpegFolder("names-hostile-ffmpeg", "");
    std::wstring folder = WideFolder("names-hostile", kDownloads);
    Torvane app("names-hostile-app");
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    for (std::wstring name : {std::wstring(L"\U0001F389&mkdir pwned&"), std::wstring(L"\U0001F389^x(1)")}) {
        std::wstring mp4 = folder + L"\\" + name + L".mp4";
        Touch(mp4);
        ASSERT_TRUE(app.OpenMp4(mp4));
        size_t before = FakeCalls(fake).size();
        app.PressForRun(MainPart::生成TS);
        ASSERT_TRUE(WaitFor([&] { return FakeCalls(fake).size() == before + 1; })) << app.Describe();
        EXPECT_EQ(FakeCalls(fake).back().wideArgs, TsArgs(mp4, folder + L"\\" + name + L".ts"));
        app.WaitRunEnded();
    }
    EXPECT_TRUE(app.WaitCommandsEnded());
    for (const std::string& where : {fake, app.folder(), std::string("C:\\windows\\system32")})
        EXPECT_FALSE(PathExists(where + "\\pwned")) << "a command was injected: " << where;

    std::wstring variable = folder + L"\\\U0001F389%PATH%.mp4";
    Touch(variable);
    ASSERT_TRUE(app.OpenMp4(variable));
    size_t before = FakeCalls(fake).size();
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"路径或名称中不能含有%变量%"});
    SetWindowTextRemote(app.Part(MainPart::视频目录), folder + L"\\\U0001F389\".mp4");
    app.Press(MainPart::生成TS);
    EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"路径或名称中不能含有英文双引号"});
    EXPECT_EQ(FakeCalls(fake).size(), before);
}

// Folders 936 cannot hold are remembered whole across a restart (beside their keys, whose value an older copy
// finds empty rather than "?"-mangled); the rest of pz.ini reads as before.
TEST(Names, AFolderOfAnyNameIsRemembered) {
    std::wstring out = WideFolder("names-ini", kOutput);
    std::wstring ffmpeg = WideFolder("names-ini-ffmpeg", kDownloads);
    CopyFileW(Ansi(Paths().fakeFfmpeg).c_str(), (ffmpeg + L"\\ffmpeg.exe").c_str(), FALSE);
    std::string ini;
    {
        Torvane app("names-ini-app");
        app.Start();
        SetWindowTextRemote(app.Part(MainPart::程序目录), ffmpeg);
        SetWindowTextRemote(app.Part(MainPart::保存目录), out);
        app.SetText(MainPart::m3u8名称, "index");
        app.Close();
        ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
        ini = ReadFileBytes(app.folder() + "\\pz.ini");
    }
    EXPECT_EQ(ini.find('?'), std::string::npos) << ini;
    for (const char* line : {"\r\n程序目录=\r\n", "\r\n保存目录=\r\n", "\r\nm3u8名称=index\r\n", "\r\n切片间隔=10\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    std::string escaped = "\r\n保存目录_UTF8=" + Paths().root + "\\names-ini\\%E8%BE%93%E5%87%BA%F0%9F%8E%9E hls\r\n";
    EXPECT_NE(ini.find(escaped), std::string::npos) << ini;

    Torvane again("names-ini-again", ini);
    again.Start();
    EXPECT_EQ(WindowTextW(again.Part(MainPart::保存目录)), out);
    EXPECT_EQ(WindowTextW(again.Part(MainPart::程序目录)), ffmpeg);
    EXPECT_EQ(again.Text(MainPart::m3u8名称), "index");
    // A folder 936 holds again goes back under its key alone.
    again.SetText(MainPart::保存目录, "C:\\videos\\输出");
    again.Close();
    ASSERT_EQ(again.WaitExit(), std::optional<DWORD>(0));
    std::string later = ReadFileBytes(again.folder() + "\\pz.ini");
    EXPECT_NE(later.find("\r\n保存目录=C:\\videos\\输出\r\n"), std::string::npos) << later;
    EXPECT_EQ(later.find("保存目录_UTF8"), std::string::npos) << later;
}

// With the real ffmpeg 4.1: two downloads in a folder named with an emoji, one dropped and one chosen, through
// "1.TS" and "2.切片" into folders whose names 936 cannot hold; check_NamesJourney.sh plays each playlist in a
// browser.
TEST(NamesJourney, EmojiAndHangulFromMp4ToPlaylist) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    std::wstring root = Ansi(FreshFolder("names-journey"));
    std::wstring folder = root + L"\\" + kDownloads;
    CreateDirectoryW(folder.c_str(), nullptr);
    // ffmpeg itself in a folder named with an emoji: the command runs there.
    std::wstring ffmpeg = root + L"\\ffmpeg \U0001F3AC";
    CreateDirectoryW(ffmpeg.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(Ansi(Paths().realFfmpegFolder + "\\ffmpeg.exe").c_str(), (ffmpeg + L"\\ffmpeg.exe").c_str(), FALSE));
    Torvane app("app-names-journey");
    app.Start();
    SetWindowTextRemote(app.Part(MainPart::程序目录), ffmpeg);
    app.SetText(MainPart::切片时间, "4");
    struct Case {
        const wchar_t *name, *out;
        bool drop;
    } cases[] = {{kParty, kOutput, true}, {kHangul, L"\uCD9C\uB825 \U0001F3A5", false}};  // 출력 🎥
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        std::wstring mp4 = folder + L"\\" + c.name + L".mp4", ts = folder + L"\\" + c.name + L".ts";
        ASSERT_TRUE(CopyFileW(Ansi(Paths().fixtures + "\\clip.mp4").c_str(), mp4.c_str(), FALSE));
        if (c.drop)
            DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), std::vector<std::wstring>{mp4});
        else
            ASSERT_TRUE(app.OpenMp4(mp4));
        ASSERT_TRUE(WaitFor([&] { return WindowTextW(app.Part(MainPart::视频目录)) == mp4; }));
        app.PressForRun(MainPart::生成TS);
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));
        EXPECT_TRUE(Exists(ts));
        EXPECT_EQ(ClipboardUnicode(), L"ffmpeg -y -i " + Quoted(mp4) +
                                          L" -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts " +
                                          Quoted(ts + L".part"));
        // ffmpeg names the files in UTF-8: the run box shows them whole.
        std::wstring box = WindowTextW(app.Part(MainPart::运行命令框));
        EXPECT_NE(box.find(L"from '" + mp4 + L"':"), std::wstring::npos) << ToUtf8(box);
        EXPECT_EQ(box.find(ffmpeg + L">ffmpeg -y -i "), box.find(L"\r\n") + 2) << ToUtf8(box);

        std::wstring out = root + L"\\" + c.out;
        CreateDirectoryW(out.c_str(), nullptr);
        SetWindowTextRemote(app.Part(MainPart::保存目录), out);
        app.PressForRun(MainPart::生成切片);
        EXPECT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));
        EXPECT_TRUE(app.TakeNotices(500).empty());
        EXPECT_TRUE(Exists(out + L"\\playlist.m3u8"));
        EXPECT_TRUE(Exists(out + L"\\" + c.name + L"000.ts"));
    }
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}
