// Paths handed to Torvane by Windows: on its command line (a drop on torvane.exe, 发送到, 打开方式), and from a
// second start to the first, which alone writes pz.ini and batch.queue; the 发送到 menu item's shortcut.
#include "tests/e2e/harness.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "batch/batch_queue.h"

using namespace e2e;

namespace {

// A file of that name (any characters) in `folder`, empty.
std::wstring MakeFile(const std::string& folder, const std::wstring& name) {
    std::wstring path = FromUtf8(Recode(folder, CP_ACP, CP_UTF8)) + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    return path;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring ExePath(const Torvane& app) { return FromUtf8(Recode(app.folder() + "\\torvane.exe", CP_ACP, CP_UTF8)); }

size_t QueuedRows(const Torvane& app) {
    auto q = torvane::ReadQueueFile(ReadFileBytes(app.folder() + "\\batch.queue"));
    return q ? q->rows().size() : 0;
}

std::wstring SendToShortcut() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder + L"\\Torvane.lnk";
}

std::wstring ShortcutTarget(const std::wstring& shortcut) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring target(32768, L'\0');
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH))) {
        target.resize(wcslen(target.c_str()));
    } else {
        target.clear();
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return target;
}

// Every thread of a process stopped (as a program that hangs is stopped), or started again.
std::vector<HANDLE> SuspendProcess(DWORD pid) {
    std::vector<HANDLE> threads;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            SuspendThread(thread);
            threads.push_back(thread);
        }
    }
    CloseHandle(snap);
    return threads;
}

void ResumeProcess(const std::vector<HANDLE>& threads) {
    for (HANDLE thread : threads) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
}

// A visible dialog of that process, or null.
HWND DialogOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            char cls[16] = {};
            GetClassNameA(hwnd, cls, sizeof cls);
            if (owner != s->pid || !IsWindowVisible(hwnd) || lstrcmpA(cls, "#32770") != 0) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// Started with paths, as Explorer starts it: one MP4 (quoted or not, with any characters) is opened; several
// files and a folder go to the batch; another kind of file is refused with the notice a drop gives.
TEST(Handover, StartedWithPaths) {
    std::string fake = FakeFfmpegFolder("handover-args-ffmpeg", "");
    std::string folder = FreshFolder("handover-args");
    std::string out = FreshFolder("handover-args-out");
    std::wstring odd = MakeFile(folder, L"旅行🎉 a&b %PATH% 한국어.mp4");
    std::wstring plain = MakeFile(folder, L"plain.mp4");
    std::wstring text = MakeFile(folder, L"notes & more.txt");
    std::string sub = FreshFolder("handover-args-course");
    MakeFile(sub, L"one.mp4");
    MakeFile(sub, L"two.mp4");
    std::wstring course = FromUtf8(Recode(sub, CP_ACP, CP_UTF8));
    struct Case {
        const char* name;
        std::wstring arguments;
        std::wstring opened;  // the MP4 the main window holds; empty: none
        size_t queued;        // rows in the batch
        const char* notice;
    } cases[] = {
        {"one mp4, quoted", Quoted(odd), odd, 0, nullptr},
        {"one mp4, unquoted", plain, plain, 0, nullptr},
        {"three mp4s and a folder", Quoted(odd) + L" " + plain + L" " + Quoted(plain) + L" " + Quoted(course), L"", 4,
         nullptr},
        {"a text file", Quoted(text), L"", 0, "请拖入一个mp4文件或文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torvane app(std::string("handover-args-") + std::to_string(&c - cases), SavedIni(fake, out));
        app.SetArguments(c.arguments);
        app.Start();
        if (c.notice) {
            EXPECT_EQ(app.TakeBox("信息："), std::optional<std::string>(c.notice));
        }
        if (!c.opened.empty()) {
            EXPECT_TRUE(WaitFor([&] { return WindowTextW(app.Part(MainPart::视频目录)) == c.opened; }))
                << ToUtf8(WindowTextW(app.Part(MainPart::视频目录)));
        }
        if (c.queued) {
            EXPECT_NE(app.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
            EXPECT_TRUE(WaitFor([&] { return QueuedRows(app) == c.queued; })) << QueuedRows(app);
        } else {
            EXPECT_EQ(app.FindWindowOf(torvane::kBatchWindowClass, nullptr), nullptr);
        }
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}

// A second start of the same torvane.exe hands its paths to the first and ends at once, writing nothing: one
// MP4 is opened there, after the job that runs there has ended; two go to the first's batch.
TEST(Handover, ASecondStartHandsItsPathsToTheFirst) {
    std::string fake = FakeFfmpegFolder("handover-second-ffmpeg", "pause 3000\ncopy-last ts.bin\n");
    WriteFileBytes(fake + "\\ts.bin", std::string(1000, 'T'));
    std::string folder = FreshFolder("handover-second");
    std::string out = FreshFolder("handover-second-out");
    Torvane first("handover-first", SavedIni(fake, out));
    first.Start();
    std::string ini = ReadFileBytes(first.folder() + "\\pz.ini");
    std::wstring exe = Quoted(ExePath(first));

    std::wstring odd = MakeFile(folder, L"旅行🎉 a&b 한국어.mp4");
    EXPECT_EQ(RunToEnd(exe + L" " + Quoted(odd), 20000), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitFor([&] { return WindowTextW(first.Part(MainPart::视频目录)) == odd; }));
    EXPECT_EQ(LiveProcesses("torvane.exe"), 1);

    // While a job runs, the MP4 waits for its end: the job's file stays the main window's until then.
    std::string running = folder + "\\running.mp4";
    WriteFileBytes(running, "");
    ASSERT_TRUE(first.OpenMp4(running));
    first.PressForRun(MainPart::生成TS);
    ASSERT_TRUE(WaitFor([&] { return first.RunCaption().find("运行中") != std::string::npos; }));
    std::wstring next = MakeFile(folder, L"next.mp4");
    EXPECT_EQ(RunToEnd(exe + L" " + Quoted(next), 20000), std::optional<DWORD>(0));
    EXPECT_EQ(first.Text(MainPart::视频目录), running);
    EXPECT_EQ(first.WaitRunEnded(), "运行框（完成）");
    EXPECT_TRUE(WaitFor([&] { return WindowTextW(first.Part(MainPart::视频目录)) == next; }));
    EXPECT_TRUE(PathExists(folder + "\\running.ts"));

    // Two files open the first's batch window with them.
    EXPECT_EQ(RunToEnd(exe + L" " + Quoted(odd) + L" " + Quoted(next), 20000), std::optional<DWORD>(0));
    EXPECT_NE(first.WaitWindow(torvane::kBatchWindowClass, nullptr), nullptr);
    EXPECT_TRUE(WaitFor([&] { return QueuedRows(first) == 2; }));
    Sleep(1000);
    std::string queue = ReadFileBytes(first.folder() + "\\batch.queue");
    // Started with nothing: the first comes to the front, and nothing is written.
    EXPECT_EQ(RunToEnd(exe, 20000), std::optional<DWORD>(0));
    Sleep(500);
    EXPECT_EQ(ReadFileBytes(first.folder() + "\\batch.queue"), queue);
    EXPECT_EQ(ReadFileBytes(first.folder() + "\\pz.ini"), ini);
    EXPECT_EQ(LiveProcesses("torvane.exe"), 1);
    EXPECT_TRUE(first.Running());
}

// A first Torvane that hangs does not hold a second start: after a few seconds the second says so and ends, and
// the first, once it goes on, has lost nothing.
TEST(Handover, ASecondStartTellsWhenTheFirstHangs) {
    Torvane first("handover-hung");
    first.Start();
    std::vector<HANDLE> stopped = SuspendProcess(first.pid());
    ASSERT_FALSE(stopped.empty());
    std::wstring line = Quoted(ExePath(first));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    // The second waited for the first with its own messages held, so the system may take it for hung itself
    // for a moment after its notice appears: the notice is read once it answers.
    HWND box = nullptr;
    std::string said;
    EXPECT_TRUE(WaitFor([&] {
        box = DialogOf(pi.dwProcessId);
        said = box ? WindowText(GetDlgItem(box, 0xFFFF)) : "";
        return said.rfind("Torvane 已经在运行，但它没有响应", 0) == 0;
    }, 30000)) << said;
    if (box) {
        EXPECT_EQ(WindowText(box), "信息：");
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 1u);
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hProcess);
    ResumeProcess(stopped);
    EXPECT_TRUE(first.Running());
    first.Close();
    EXPECT_EQ(first.WaitExit(), std::optional<DWORD>(0));
}

// "添加到“发送到”菜单" puts a shortcut to this torvane.exe in the user's SendTo folder; chosen again, removes it.
TEST(Handover, TheSendToItemAddsAndRemovesTheShortcut) {
    std::wstring shortcut = SendToShortcut();
    DeleteFileW(shortcut.c_str());
    Torvane app("handover-sendto");
    app.Start();
    ASSERT_TRUE(app.ChooseToolsItem(5));
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(shortcut.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_EQ(CompareStringOrdinal(ShortcutTarget(shortcut).c_str(), -1, ExePath(app).c_str(), -1, TRUE), CSTR_EQUAL)
        << ToUtf8(ShortcutTarget(shortcut));
    ASSERT_TRUE(app.ChooseToolsItem(5));
    EXPECT_TRUE(WaitFor([&] { return GetFileAttributesW(shortcut.c_str()) == INVALID_FILE_ATTRIBUTES; }));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// pz.ini and batch.queue changed by someone else while Torvane runs: a setting the user did not change keeps the
// file's new value; a queue written over is kept aside with a notice, not lost.
TEST(Handover, FilesChangedOnDiskAreNotOverwrittenUnseen) {
    std::string fake = FakeFfmpegFolder("handover-changed-ffmpeg", "");
    std::string out = FreshFolder("handover-changed-out"), elsewhere = FreshFolder("handover-changed-elsewhere");
    std::string videos = FreshFolder("handover-changed-videos");
    WriteFileBytes(videos + "\\a.mp4", "");
    WriteFileBytes(videos + "\\b.mp4", "");
    Torvane app("handover-changed", SavedIni(fake, out));
    torvane::BatchQueue mine;
    mine.Add(videos + "\\a.mp4", out + "\\a", "a");
    WriteFileBytes(app.folder() + "\\batch.queue", torvane::WriteQueueFile(mine));
    app.Start();
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        auto q = torvane::ReadQueueFile(ReadFileBytes(app.folder() + "\\batch.queue"));
        return q && q->rows().size() == 1 && q->rows()[0].input != torvane::InputKind::Unknown;
    }));
    Sleep(500);
    // Another program writes both files meanwhile.
    WriteFileBytes(app.folder() + "\\pz.ini", SavedIni(fake, elsewhere));
    torvane::BatchQueue theirs;
    theirs.Add("C:\\other\\x.mp4", out + "\\x", "x");
    std::string other = torvane::WriteQueueFile(theirs);
    WriteFileBytes(app.folder() + "\\batch.queue", other);

    DropFiles(app.pid(), ScreenCenter(batch), {videos + "\\b.mp4"});
    auto notice = app.TakeBox("信息：");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->rfind("批量队列文件在本窗口打开后被其他程序改写过，那个版本已另存为 " + app.folder() +
                                "\\batch.queue.changed",
                            0),
              0u)
        << *notice;
    EXPECT_EQ(ReadFileBytes(app.folder() + "\\batch.queue.changed"), other);
    EXPECT_TRUE(WaitFor([&] { return QueuedRows(app) == 2; }));

    app.SetText(MainPart::切片时间, "6");
    app.Close();
    ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    std::string ini = ReadFileBytes(app.folder() + "\\pz.ini");
    EXPECT_NE(ini.find("保存目录=" + elsewhere + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("切片间隔=6\r\n"), std::string::npos) << ini;
}

// How every new user starts: videos handed over before any 保存目录 was chosen. They are queued, never dropped;
// 保存目录 is asked for at once (at the first video's folder), and, cancelled there, at 开始 at the latest, and
// the folder chosen is the main window's 保存目录.
TEST(Handover, VideosHandedOverBeforeAnySaveFolderAreQueued) {
    std::string fake = FakeFfmpegFolder("handover-nosave-ffmpeg", "exit 1\n");
    struct Case {
        const char* name;
        bool chooseAtOnce;
    } cases[] = {{"chosen at once", true}, {"cancelled, then chosen at 开始", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tag = c.chooseAtOnce ? "at-once" : "at-start";
        std::string folder = FreshFolder("handover-nosave-" + tag), out = FreshFolder("handover-nosave-out-" + tag);
        Torvane first("handover-nosave-" + tag, SavedIni(fake, ""));
        first.Start();
        std::wstring videos;
        for (const wchar_t* name : {L"第1课.mp4", L"第2课.mp4", L"第3课 🎉.mp4"}) videos += Quoted(MakeFile(folder, name)) + L" ";
        EXPECT_EQ(RunToEnd(Quoted(ExePath(first)) + L" " + videos, 20000), std::optional<DWORD>(0));
        HWND browser = first.WaitWindow("#32770", nullptr, 15000);
        ASSERT_NE(browser, nullptr) << first.Describe();
        if (c.chooseAtOnce) {
            ASSERT_TRUE(ChooseInFolderBrowser(browser, out));
        } else {
            ASSERT_TRUE(CancelBox(browser));
            EXPECT_EQ(first.TakeBox("信息："),
                      std::optional<std::string>("尚未选择保存目录：3 个视频已加入队列，开始前请在主窗口第三步选择保存目录"));
            ASSERT_TRUE(WaitFor([&] { return QueuedRows(first) == 3; })) << QueuedRows(first);
            EXPECT_EQ(first.Text(MainPart::保存目录), "");
            // 开始 asks again; cancelled, nothing starts and the videos wait.
            HWND batch = first.WaitWindow(torvane::kBatchWindowClass, nullptr);
            ASSERT_NE(batch, nullptr);
            Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
            HWND again = first.WaitWindow("#32770", nullptr, 15000);
            ASSERT_NE(again, nullptr);
            ASSERT_TRUE(CancelBox(again));
            EXPECT_EQ(first.TakeBox("信息："),
                      std::optional<std::string>("请先在主窗口第三步选择保存目录：3 个视频在队列中等待"));
            EXPECT_EQ(QueuedRows(first), 3u);
            Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
            HWND third = first.WaitWindow("#32770", nullptr, 15000);
            ASSERT_NE(third, nullptr);
            ASSERT_TRUE(ChooseInFolderBrowser(third, out));
        }
        // Every video goes under the folder chosen, which is the main window's 保存目录 now.
        ASSERT_TRUE(WaitFor([&] {
            auto q = QueueOf(first);
            if (!q || q->rows().size() != 3) return false;
            for (const auto& row : q->rows())
                if (row.outputFolder.rfind(out + "\\", 0) != 0) return false;
            return true;
        })) << ReadFileBytes(first.folder() + "\\batch.queue");
        EXPECT_EQ(first.Text(MainPart::保存目录), out);
        // The batch started at 开始 runs to its end (the fake ffmpeg fails each video) before Torvane is closed.
        if (!c.chooseAtOnce) {
            EXPECT_TRUE(WaitFor([&] {
                auto q = QueueOf(first);
                return q && std::all_of(q->rows().begin(), q->rows().end(), [](const torvane::BatchRow& r) {
                    return r.state == torvane::RowState::Failed;
                });
            }, 60000)) << ReadFileBytes(first.folder() + "\\batch.queue");
        }
        first.TakeNotices(1500);
        first.Close();
        EXPECT_EQ(first.WaitExit(), std::optional<DWORD>(0));
    }
}
