// What a Windows user downloads (tools/package.sh): the zip unpacked into folders named with spaces and CJK, and
// the installer run silently, as the wrapper's --package prepares them.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <vector>

#include "common/version.h"

using namespace e2e;

namespace {

std::string Env(const char* name) {
    char value[4096];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::wstring WideEnv(const char* name) {
    wchar_t value[4096];
    std::wstring wide(name, name + strlen(name));
    DWORD n = GetEnvironmentVariableW(wide.c_str(), value, 4096);
    return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
}

const std::string kNoFfmpeg =
    "Torvane 需要 ffmpeg 才能工作。ffmpeg 是免费的音视频处理程序，Torvane 用它转换和切片视频。\r\n\r\n"
    "请从 ffmpeg 官网的下载页 https://ffmpeg.org/download.html 找到 Windows 版的下载，解压后把 ffmpeg.exe "
    "放在 torvane.exe 旁边，或在第一步点“加载”选择它所在的文件夹即可。";

// The unpacked zip's folder: "C:\tt\绿色 版 Torvane <n>\Torvane-<version>".
std::string Unpacked(int n) {
    return Paths().root + "\\绿色 版 Torvane " + std::to_string(n) + "\\" + Env("TORVANE_PACKAGE_NAME");
}

std::string ProductVersionOf(const std::string& exe) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
    if (!size) return "";
    std::vector<char> info(size);
    char* text = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(exe.c_str(), 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\StringFileInfo\\080404b0\\ProductVersion", reinterpret_cast<void**>(&text),
                        &length) || !text)
        return "";
    return text;
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = Recode(ToUtf8(path), CP_UTF8, CP_ACP);
    CoTaskMemFree(path);
    return folder;
}

std::string UninstallValue(const char* name) {
    char value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvane", name,
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "";
    return value;
}

bool UninstallEntry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvane", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

// The 绿色版: unpacked anywhere it starts; without ffmpeg it says where to get it, with the tests' ffmpeg beside
// it it does the main job (check_Package.sh plays the playlist in hls.js); unpacked twice, two Torvanes run.
TEST(Package, TheZipStartsAnywhereAndDoesTheMainJob) {
    if (Env("TORVANE_PACKAGE_NAME").empty()) GTEST_SKIP() << "no package (the wrapper's --package unpacks it)";
    std::string folder = Unpacked(1);
    for (const char* file : {"torvane.exe", "使用说明.html", "使用说明\\torvane.png", "LICENSE.txt",
                             "licenses\\GPL-3.0.txt", "licenses\\GCC 运行库与 C++ 标准库.txt",
                             "licenses\\MinGW-w64 运行库与 winpthreads.txt"})
        EXPECT_TRUE(PathExists(folder + "\\" + file)) << file;
    EXPECT_FALSE(PathExists(folder + "\\ffmpeg.exe")) << "the tests' ffmpeg 4.1 is not shipped";
    EXPECT_FALSE(PathExists(folder + "\\pz.ini"));
    EXPECT_EQ(ProductVersionOf(folder + "\\torvane.exe"), TORVANE_VERSION);
    EXPECT_EQ(Env("TORVANE_PACKAGE_NAME"), std::string("Torvane-") + TORVANE_VERSION);

    {
        Torvane app(Torvane::InFolder{folder});
        app.Start();
        EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>(kNoFfmpeg));
        // The same zip unpacked elsewhere is a Torvane of its own.
        Torvane other(Torvane::InFolder{Unpacked(2)});
        other.Start();
        EXPECT_EQ(other.TakeBox("信息："), std::optional<std::string>(kNoFfmpeg));
        EXPECT_NE(other.pid(), app.pid());
        EXPECT_EQ(LiveProcesses("torvane.exe"), 2);
        other.Close();
        EXPECT_EQ(other.WaitExit(), std::optional<DWORD>(0));
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
    // Unpacked into a folder whose name no code page holds, it starts too.
    {
        std::wstring exe = FromUtf8(Recode(Paths().root, CP_ACP, CP_UTF8)) + L"\\绿色 版 Torvane \U0001F389\\" +
                           FromUtf8(Env("TORVANE_PACKAGE_NAME")) + L"\\torvane.exe";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring cmd = L"\"" + exe + L"\"";
        ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        struct Search {
            DWORD pid;
            bool found;
        } search{pi.dwProcessId, false};
        EXPECT_TRUE(WaitFor([&] {
            EnumWindows([](HWND hwnd, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                DWORD owner = 0;
                char cls[64] = {};
                GetWindowThreadProcessId(hwnd, &owner);
                GetClassNameA(hwnd, cls, sizeof cls);
                if (owner == s->pid && IsWindowVisible(hwnd) && lstrcmpA(cls, torvane::kMainWindowClass) == 0)
                    s->found = true;
                return !s->found;
            }, reinterpret_cast<LPARAM>(&search));
            return search.found;
        }, 30000)) << "no main window from the emoji folder";
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (Paths().realFfmpegFolder.empty()) GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    CopyFileTo(Paths().realFfmpegFolder + "\\ffmpeg.exe", folder + "\\ffmpeg.exe");
    std::string videos = FreshFolder("package 视频"), out = Paths().root + "\\package-out";
    RemoveFolder(out);
    CreateDirectoryA(out.c_str(), nullptr);
    CopyFileTo(Paths().fixtures + "\\clip.mp4", videos + "\\clip.mp4");
    Torvane app(Torvane::InFolder{folder});
    app.Start();
    EXPECT_EQ(app.Text(MainPart::程序目录), folder);
    ASSERT_TRUE(app.OpenMp4(videos + "\\clip.mp4"));
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    app.PressForRun(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    app.PressForRun(MainPart::生成切片);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_TRUE(PathExists(out + "\\playlist.m3u8"));
    EXPECT_TRUE(app.TakeNotices(500).empty());
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// setup.exe /S installs for this user alone (no administrator): the files, the Start-menu shortcut and the entry
// of Apps & features; the installed Torvane starts and takes videos handed to it before any 保存目录; installing
// again (waiting for a running Torvane to close) keeps what the user made; uninstall /S removes the program, the
// shortcut and the entry and keeps the settings.
TEST(Package, TheInstallerInstallsUpgradesAndUninstalls) {
    std::wstring setup = WideEnv("TORVANE_SETUP");
    if (setup.empty()) GTEST_SKIP() << "no package (the wrapper's --package makes it)";
    std::string installed = KnownFolder(FOLDERID_LocalAppData) + "\\Programs\\Torvane";
    std::string shortcut = KnownFolder(FOLDERID_Programs) + "\\Torvane.lnk";
    RemoveFolder(installed);

    ASSERT_EQ(RunToEnd(L"\"" + setup + L"\" /S", 120000), std::optional<DWORD>(0));
    for (const char* file : {"torvane.exe", "uninstall.exe", "使用说明.html", "LICENSE.txt", "licenses\\GPL-3.0.txt"})
        EXPECT_TRUE(PathExists(installed + "\\" + file)) << file;
    EXPECT_TRUE(PathExists(shortcut));
    EXPECT_EQ(UninstallValue("DisplayName"), "Torvane");
    EXPECT_EQ(UninstallValue("DisplayVersion"), TORVANE_VERSION);
    EXPECT_EQ(UninstallValue("Publisher"), "Torvane");
    EXPECT_EQ(UninstallValue("UninstallString"), "\"" + installed + "\\uninstall.exe\"");
    DWORD size = 0, bytes = sizeof size;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvane",
                           "EstimatedSize", RRF_RT_REG_DWORD, nullptr, &size, &bytes), ERROR_SUCCESS);
    EXPECT_GT(size, 100u) << "kilobytes";

    std::string videos = FreshFolder("package-handed"), out = FreshFolder("package-handed-out");
    std::wstring handed;
    for (const char* name : {"第1课.mp4", "第2课.mp4", "第3课.mp4"}) {
        WriteFileBytes(videos + "\\" + name, "");
        handed += L" \"" + FromUtf8(Recode(videos + "\\" + name, CP_ACP, CP_UTF8)) + L"\"";
    }
    {
        Torvane app(Torvane::InFolder{installed});
        app.Start();
        EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>(kNoFfmpeg));
        // A second start hands three videos over before any 保存目录 is chosen: they are queued once it is.
        std::wstring exe = FromUtf8(Recode(installed + "\\torvane.exe", CP_ACP, CP_UTF8));
        EXPECT_EQ(RunToEnd(L"\"" + exe + L"\"" + handed, 20000), std::optional<DWORD>(0));
        HWND browser = app.WaitWindow("#32770", nullptr, 15000);
        ASSERT_NE(browser, nullptr) << app.Describe();
        ASSERT_TRUE(ChooseInFolderBrowser(browser, out));
        ASSERT_TRUE(WaitFor([&] {
            auto q = QueueOf(app);
            return q && q->rows().size() == 3 &&
                   q->rows()[2].outputFolder == Recode(out + "\\第3课", CP_ACP, CP_UTF8);
        })) << ReadFileBytes(installed + "\\batch.queue");

        // Installing again while it runs waits for it to close.
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
    std::string ini = ReadFileBytes(installed + "\\pz.ini") + "自己加的=1\r\n";
    WriteFileBytes(installed + "\\pz.ini", ini);
    {
        Torvane running(Torvane::InFolder{installed});
        running.Start();
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        struct Closer {
            Torvane* app;
            HANDLE done;
        } closer{&running, done};
        // Closed three seconds into the second install, which waits for it.
        HANDLE thread = CreateThread(nullptr, 0, [](void* p) -> DWORD {
            auto* c = static_cast<Closer*>(p);
            Sleep(3000);
            PostMessageA(c->app->Main(), WM_CLOSE, 0, 0);
            SetEvent(c->done);
            return 0;
        }, &closer, 0, nullptr);
        EXPECT_EQ(RunToEnd(L"\"" + setup + L"\" /S", 120000), std::optional<DWORD>(0));
        WaitForSingleObject(done, 10000);
        EXPECT_EQ(running.WaitExit(), std::optional<DWORD>(0));
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(done);
    }
    EXPECT_EQ(ReadFileBytes(installed + "\\pz.ini"), ini);
    // The queue too (the Torvane that ran meanwhile gave its rows their settings).
    auto kept = torvane::ReadQueueFile(ReadFileBytes(installed + "\\batch.queue"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rows().size(), 3u);

    // The uninstaller runs from a copy of itself, so its end is the files' going.
    std::wstring uninstall = FromUtf8(Recode(installed + "\\uninstall.exe", CP_ACP, CP_UTF8));
    EXPECT_TRUE(RunToEnd(L"\"" + uninstall + L"\" /S", 120000).has_value());
    EXPECT_TRUE(WaitFor([&] { return !PathExists(installed + "\\torvane.exe"); }, 60000));
    EXPECT_TRUE(WaitFor([&] { return !PathExists(installed + "\\uninstall.exe"); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return !PathExists(shortcut); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return !UninstallEntry(); }, 30000));
    EXPECT_EQ(ReadFileBytes(installed + "\\pz.ini"), ini) << "a silent uninstall keeps the settings";
    EXPECT_TRUE(PathExists(installed + "\\batch.queue"));
}
