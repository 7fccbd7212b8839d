// Start-up, closing, the settings file, the 切片时间 filter and the right-click menu.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include "common/version.h"

#include "tests/e2e/layouts.h"

using namespace e2e;

namespace {

// For each entry of kMainPlaces, compares the part's rectangle, relative to the main window's
// client area, by left, top, width and height. Streaming the part number names the part that moved
// when a check fails.
void ExpectPlaces(const Torvane& app) {
    for (const PlaceCase& c : kMainPlaces) {
        RECT r = ClientRectOf(app.Main(), app.Part(c.part));
        EXPECT_EQ(r.left, c.x) << "part " << static_cast<int>(c.part);
        EXPECT_EQ(r.top, c.y) << "part " << static_cast<int>(c.part);
        EXPECT_EQ(r.right - r.left, c.w) << "part " << static_cast<int>(c.part);
        EXPECT_EQ(r.bottom - r.top, c.h) << "part " << static_cast<int>(c.part);
    }
}

std::string IniPath(const Torvane& app) { return app.folder() + "\\pz.ini"; }

}  // namespace

// The window must be 508 by 539 and centred on the primary screen; the integer halving rounds an
// odd leftover toward the top-left.
TEST(Startup, ShowsTheLayoutWithItsTextsCentred) {
    Torvane app("startup");
    app.Start();
    EXPECT_EQ(WindowText(app.Main()), "Torvane");
    RECT r = WindowRect(app.Main());
    EXPECT_EQ(r.right - r.left, 508);
    EXPECT_EQ(r.bottom - r.top, 539);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 508) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 539) / 2);

    // The expected text of each part. Edit boxes start empty except m3u8名称 and 切片时间, which start
    // with their defaults.
    struct TextCase {
        MainPart part;
        const char* text;
    } texts[] = {
        {MainPart::分组框1, "第一步：加载ffmpeg"}, {MainPart::程序目录, ""}, {MainPart::加载, "加载"},
        {MainPart::分组框2, "第二步：打开MP4文件"}, {MainPart::视频目录, ""}, {MainPart::打开文件, "打开文件"},
        {MainPart::分组框4, "第三步：选择保存目录"}, {MainPart::保存目录, ""}, {MainPart::选择目录, "选择保存目录"},
        {MainPart::分组框3, "第四步：生成"}, {MainPart::透明标签2, "m3u8名称："}, {MainPart::m3u8名称, "playlist"},
        {MainPart::透明标签3, "视频名称："}, {MainPart::视频名称, ""}, {MainPart::透明标签1, "切片间隔："},
        {MainPart::切片时间, "10"}, {MainPart::生成TS, "1.TS"}, {MainPart::生成切片, "2.切片"},
        {MainPart::分组框5, "运行框"}, {MainPart::运行命令框, ""}, {MainPart::停止, "停止"},
    };
    for (const TextCase& t : texts) EXPECT_EQ(app.Text(t.part), t.text) << "part " << static_cast<int>(t.part);
    ExpectPlaces(app);

    // Minimise and maximise boxes but no sizing frame: the window can be maximised but not resized
    // by dragging.
    LONG style = GetWindowLongA(app.Main(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // The icon as the program carries it: one 32 x 32 image in 32-bit colour.
    HMODULE image = LoadLibraryExA(Paths().torvaneExe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    auto icon = static_cast<HICON>(LoadImageA(image, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0));
    ICONINFO info{};
    // Stops before GetObjectA reads hbmColor when there is no icon resource or no icon
    // information.
    ASSERT_TRUE(icon && GetIconInfo(icon, &info)) << "no icon of its own";
    BITMAP bm{};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    FreeLibrary(image);
    // The run box is a Unicode, multi-line, read-only box; Stop waits for a command.
    HWND runBox = app.Part(MainPart::运行命令框);
    LONG runStyle = GetWindowLongA(runBox, GWL_STYLE);
    // Multi-line with only vertical scrolling, so long lines wrap. Read-only, so keystrokes leave
    // it unchanged, which the tab test checks.
    EXPECT_TRUE((runStyle & ES_MULTILINE) && (runStyle & WS_VSCROLL) && (runStyle & ES_READONLY));
    EXPECT_FALSE(runStyle & (WS_HSCROLL | ES_AUTOHSCROLL));
    EXPECT_TRUE(IsWindowUnicode(runBox));
    // 停止 starts disabled, since no command is running yet.
    EXPECT_FALSE(IsWindowEnabled(app.Part(MainPart::停止)));
    for (MainPart p : {MainPart::m3u8名称, MainPart::视频名称, MainPart::切片时间})
        EXPECT_TRUE(GetWindowLongA(app.Part(p), GWL_STYLE) & ES_CENTER);
    EXPECT_TRUE(GetWindowLongA(app.Part(MainPart::程序目录), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // 生成TS is not a default push button, which goes with the tab test's check that Enter presses
    // nothing.
    EXPECT_FALSE(GetWindowLongA(app.Part(MainPart::生成TS), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

// The posted SC_MAXIMIZE is handled asynchronously, hence the wait on IsZoomed. After it, every
// part must be at its original client coordinates.
TEST(Startup, MaximisingMovesNoComponent) {
    Torvane app("maximise");
    app.Start();
    PostMessageA(app.Main(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return IsZoomed(app.Main()) != FALSE; }));
    ExpectPlaces(app);
}

TEST(Startup, TabMovesAmongTabStopsAndEnterDoesNothing) {
    Torvane app("tabs");
    app.Start();
    SetForegroundWindow(app.Main());
    ASSERT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::程序目录); })) << "first tab stop";
    SendKeyInput(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::加载); }));
    SendKeyInput(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::视频目录); }));
    SendKeyInput(VK_TAB, true);
    EXPECT_TRUE(WaitFor([&] { return app.Focus() == app.Part(MainPart::加载); }));

    // Enter neither presses the focused button (加载 would open the folder browser) nor anything else.
    SendKeyInput(VK_RETURN);
    // Enter arrives three ways: as real keyboard input to the focused 加载, and through PressKey to
    // an edit box and to 生成TS. None may raise a notice within 800 ms, open a #32770 dialog or end
    // the program.
    PressKey(app.Part(MainPart::程序目录), VK_RETURN);
    PressKey(app.Part(MainPart::生成TS), VK_RETURN);
    EXPECT_TRUE(app.TakeNotices(800).empty());
    EXPECT_EQ(app.FindWindowOf("#32770", nullptr), nullptr) << "a dialog opened on Enter";
    EXPECT_TRUE(app.Running());

    // Back round from the first tab stop to the last one: the run box (停止, before it, waits disabled). The
    // box is the program's to write: typing there changes nothing.
    HWND run = app.Part(MainPart::运行命令框);
    // Two backward Tabs from 加载: the first reaches the first stop, 程序目录, and the second wraps to
    // the last stop, the run box.
    SendKeyInput(VK_TAB, true);
    SendKeyInput(VK_TAB, true);
    ASSERT_TRUE(WaitFor([&] { return app.Focus() == run; })) << "focus on part " << GetDlgCtrlID(app.Focus());
    SendKeyInput('A');
    SendKeyInput(VK_RETURN);
    // Gives the typed key and the Enter time to be handled before checking that the box is still
    // empty.
    Sleep(300);
    EXPECT_EQ(WindowText(run), "");
    EXPECT_TRUE(app.Running());
}

// Each way of closing runs on a fresh instance: the close box, and Esc sent to an edit box, a
// button and the run box. Each must exit with code 0, report exactly one FreeAppState run, and
// save the typed folder to pz.ini.
TEST(Closing, EveryWayEndsNormallyAndSaves) {
    struct Case {
        const char* name;
        std::function<void(Torvane&)> close;
    } cases[] = {
        {"closebox", [](Torvane& a) { PostMessageA(a.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"esc-edit", [](Torvane& a) { PressKey(a.Part(MainPart::程序目录), VK_ESCAPE); }},
        {"esc-button", [](Torvane& a) { PressKey(a.Part(MainPart::加载), VK_ESCAPE); }},
        {"esc-runbox", [](Torvane& a) { PressKey(a.Part(MainPart::运行命令框), VK_ESCAPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("close-") + c.name);
        app.Start();
        app.SetText(MainPart::程序目录, "C:\\ffmpeg");
        c.close(app);
        auto code = app.WaitExit();
        ASSERT_TRUE(code.has_value()) << "still running";
        EXPECT_EQ(*code, 0u);
        EXPECT_EQ(app.FreeAppStateRuns(), 1);
        EXPECT_EQ(ReadFileBytes(IniPath(app)), SavedIni("C:\\ffmpeg"));
    }
}

// The cases cover: no file at all; a saved folder that does not exist, which is still shown and
// written back; an emptied box; other sections and unknown keys, which survive while the known
// keys follow in fixed order; and a section with no 程序目录 key.
TEST(Settings, RemembersTheFfmpegFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // pz.ini at start
        std::string shown;                  // 程序目录 at start
        std::optional<std::string> typed;   // what the user leaves in the box
        std::string after;                  // pz.ini at the end
    } cases[] = {
        {"none", std::nullopt, "", "C:\\tools\\ffmpeg", SavedIni("C:\\tools\\ffmpeg")},
        {"missing-folder", "[PEIZHI]\r\n程序目录=C:\\gone\\ffmpeg\r\n", "C:\\gone\\ffmpeg", std::nullopt,
         SavedIni("C:\\gone\\ffmpeg")},
        {"emptied", "[PEIZHI]\r\n程序目录=C:\\ffmpeg\r\n", "C:\\ffmpeg", "", SavedIni("")},
        {"others-kept", "[其他]\r\nk=v\r\n[PEIZHI]\r\n别的=1\r\n程序目录=D:\\视频 工具\r\n",
         "D:\\视频 工具", "E:\\ff",
         // Not below [PEIZHI] at the start, so the tests' 多码率=0 is not there: the item is on, as by default.
         "[其他]\r\nk=v\r\n[PEIZHI]\r\n别的=1\r\n程序目录=E:\\ff\r\n保存目录=\r\n切片间隔=10\r\nm3u8名称=playlist\r\n"
         "视频目录所在=\r\n总是转码=0\r\n多码率=1\r\n"},
        {"no-key", "[PEIZHI]\r\n别的=1\r\n", "", std::nullopt,
         std::string("[PEIZHI]\r\n") + kTestIniLines + "别的=1\r\n程序目录=\r\n保存目录=\r\n切片间隔=10\r\n"
         "m3u8名称=playlist\r\n视频目录所在=\r\n总是转码=0\r\n"},
    };
    // Each case gets its own instance, started with before as its initial pz.ini. A typed value of
    // nullopt leaves the loaded text in the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("settings-") + c.name, c.before);
        app.Start();
        EXPECT_EQ(app.Text(MainPart::程序目录), c.shown);
        if (c.typed) app.SetText(MainPart::程序目录, *c.typed);
        app.Close();
        ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
        EXPECT_EQ(ReadFileBytes(IniPath(app)), c.after);
    }
}

// A 12000-character value must come back as exactly 10239 characters; everything past that is cut
// off.
TEST(Settings, ReadsAtMostTheBuffer) {
    std::string longValue(12000, 'a');
    Torvane app("settings-long", "[PEIZHI]\r\n程序目录=" + longValue + "\r\n");
    app.Start();
    EXPECT_EQ(app.Text(MainPart::程序目录), std::string(10239, 'a'));
}

// A pz.ini of megabytes is no settings file of Torvane's: it is set aside whole, with a notice, and the settings
// start from their defaults rather than being read and rewritten at every value.
TEST(Settings, AFileTooLargeIsSetAsideWithANotice) {
    // The filler makes the file over 2 MB, while the keys before it look valid. 程序目录 must still
    // come back empty, so the size alone decides that the file is set aside.
    std::string big = "[PEIZHI]\r\n多码率=0\r\n程序目录=C:\\ffmpeg\r\n" + std::string(2 * 1048576, 'x') + "\r\n";
    Torvane app("settings-too-large", big);
    app.Start();
    auto notice = app.TakeBox("信息：");
    ASSERT_TRUE(notice) << app.Describe();
    EXPECT_EQ(*notice, "设置文件 pz.ini 过大（超过 1 MB），不是 Torvane 写的设置，已另存为 " + IniPath(app) +
                           ".damaged，设置恢复为默认");
    EXPECT_EQ(ReadFileBytes(IniPath(app) + ".damaged"), big);
    EXPECT_EQ(app.Text(MainPart::程序目录), "");
    app.SetText(MainPart::程序目录, "D:\\ff");
    app.Close();
    ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    std::string ini = ReadFileBytes(IniPath(app));
    EXPECT_NE(ini.find("程序目录=D:\\ff\r\n"), std::string::npos) << ini;
    // The rewritten file holds only this run's settings, well under 1 KB, so none of the large
    // content was carried over.
    EXPECT_LT(ini.size(), 1024u);
}

// Torvane ships no ffmpeg: its first start (no pz.ini yet) without one says what ffmpeg is and where to get it;
// with one beside torvane.exe, or after that first start, nothing is said.
TEST(Settings, AFirstStartWithoutFfmpegSaysWhereToGetIt) {
    const std::string notice =
        "Torvane 需要 ffmpeg 才能工作。ffmpeg 是免费的音视频处理程序，Torvane 用它转换和切片视频。\r\n\r\n"
        "请从 ffmpeg 官网的下载页 https://ffmpeg.org/download.html 找到 Windows 版的下载，解压后把 ffmpeg.exe "
        "放在 torvane.exe 旁边，或在第一步点“加载”选择它所在的文件夹即可。";
    // Deleting pz.ini makes this a first start. Closing writes pz.ini, so the second start in the
    // same folder must say nothing within 1.5 seconds.
    Torvane app("first-start");
    DeleteFileA(IniPath(app).c_str());
    app.Start();
    EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>(notice));
    EXPECT_EQ(app.Text(MainPart::程序目录), "");
    app.Close();
    ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    ASSERT_TRUE(PathExists(IniPath(app)));
    app.Start();
    EXPECT_TRUE(app.TakeNotices(1500).empty()) << "said at the first start only";
    app.Close();
    ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));

    Torvane beside("first-start-beside");
    DeleteFileA(IniPath(beside).c_str());
    // With ffmpeg.exe copied into the instance's folder, the first start gives no notice, and that
    // folder itself becomes 程序目录.
    CopyFileA(Paths().fakeFfmpeg.c_str(), (beside.folder() + "\\ffmpeg.exe").c_str(), FALSE);
    beside.Start();
    EXPECT_TRUE(beside.TakeNotices(1500).empty());
    EXPECT_EQ(beside.Text(MainPart::程序目录), beside.folder());
}

TEST(SegmentLengthFilter, TypedOnlyDigitsAndMinusPastedAnything) {
    Torvane app("filter");
    app.Start();
    HWND box = app.Part(MainPart::切片时间);
    app.SetText(MainPart::切片时间, "");
    TypeChars(box, "a1b-2. c3\xB2\xE2-");
    // Only digits and '-' are kept when typed. Letters, '.', the space and the two bytes above
    // 0x7F are dropped, leaving 1-23-.
    EXPECT_EQ(WindowText(box), "1-23-");
    TypeChars(box, "\b");  // Backspace is a control character and passes
    EXPECT_EQ(WindowText(box), "1-23");
    SetClipboardText("x y");
    TypeChars(box, "\x16");  // Ctrl+V
    // Pasting bypasses the typing filter, so the pasted letters and space end up in the box; the
    // wait gives the paste time to arrive.
    EXPECT_TRUE(WaitFor([&] { return WindowText(box) == "1-23x y"; })) << WindowText(box);
    // Other boxes take everything.
    app.SetText(MainPart::视频名称, "");
    TypeChars(app.Part(MainPart::视频名称), "a b.c");
    EXPECT_EQ(app.Text(MainPart::视频名称), "a b.c");
}

// One version, the project's: in the file's version resource as Explorer shows it, and in "关于 Torvane".
TEST(ToolsMenu, AboutTellsTheVersionExplorerShows) {
    std::wstring exe(Paths().torvaneExe.begin(), Paths().torvaneExe.end());
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        // Looks up strings in the 080404b0 block. A missing key or a null text yields an empty
        // string.
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return std::string();
        int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        // The first conversion returns the size including the terminator, so n - 1 characters are
        // kept, and the second call writes into that buffer.
        std::string utf8(n > 0 ? n - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
        return utf8;
    };
    EXPECT_EQ(value(L"ProductName"), "Torvane");
    EXPECT_EQ(value(L"ProductVersion"), TORVANE_VERSION);
    EXPECT_EQ(value(L"FileVersion"), TORVANE_VERSION);
    EXPECT_EQ(value(L"FileDescription"), u8"Torvane：把 MP4 视频转为 HLS 切片");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Only three numbers are compared: both words of the MS half and the high word of the LS half.
    // The low word of the LS half is ignored.
    std::string numbers = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                          std::to_string(LOWORD(fixed->dwProductVersionMS)) + "." +
                          std::to_string(HIWORD(fixed->dwProductVersionLS));
    EXPECT_EQ(numbers, TORVANE_VERSION);

    Torvane app("about");
    app.Start();
    // Tools item 9 must open the 关于 Torvane box. Its text starts with Torvane, the version and a
    // line break, and the program keeps running afterwards.
    ASSERT_TRUE(app.ChooseToolsItem(9));
    auto about = app.TakeBox("关于 Torvane");
    ASSERT_TRUE(about) << app.Describe();
    EXPECT_EQ(about->rfind(std::string("Torvane ") + TORVANE_VERSION + "\r\n", 0), 0u) << *about;
    EXPECT_TRUE(app.Running());
}

TEST(ToolsMenu, OpensOnTheWindowNotOnComponents) {
    Torvane app("menu");
    app.Start();
    SetForegroundWindow(app.Main());
    RECT group = WindowRect(app.Part(MainPart::分组框1));
    POINT empty{group.left + 200, group.top + 57};  // below the edit box, inside the group box
    RightClickAt(empty);
    HWND popup = app.WaitWindow("#32768", nullptr, 5000);
    ASSERT_NE(popup, nullptr) << "no popup on the group box's empty area";
    RECT r = WindowRect(popup);
    // The popup must open 3 pixels right of and below the click point.
    EXPECT_EQ(r.left, empty.x + 3);
    EXPECT_EQ(r.top, empty.y + 3);
    PressKey(popup, VK_ESCAPE);
    // Esc may either hide or destroy the popup, and either satisfies the wait.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(popup) || !IsWindow(popup); }, 5000));
    EXPECT_TRUE(app.Running()) << "Esc in the popup closes the popup only";

    // Right-clicking a button or a transparent label must open no #32768 menu window within 800
    // ms. Any popup that does open is dismissed so it cannot affect the next click.
    for (MainPart p : {MainPart::加载, MainPart::透明标签2}) {
        RightClickAt(ScreenCenter(app.Part(p)));
        Sleep(800);
        HWND other = app.FindWindowOf("#32768", nullptr);
        EXPECT_EQ(other, nullptr) << "popup on part " << static_cast<int>(p);
        if (other) PressKey(other, VK_ESCAPE);
    }
}
