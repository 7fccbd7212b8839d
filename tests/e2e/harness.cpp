/*
 * Copies torvane.exe into a fresh folder and drives it from outside, under Wine as EnvPath and
 * UnixPath show, along with the shell, other programs and the fake ffmpeg's logs. A Torvane object
 * writes pz.ini and starts the program under a debugger thread that records its debug strings and
 * exit code. Its methods then find windows by that process id, read and set control texts by
 * messages, post keys and clicks, and answer message boxes, file dialogs and folder browsers. Free
 * helpers handle files under Paths().root, the clipboard, Explorer-style drops, child programs, a
 * git relay and fake ffmpeg call logs, which WithoutPreviews strips. g_watched names the Torvane
 * last constructed, whose Describe is printed when a test fails; Start must run before any method
 * that uses the main window or process id.
 */
#include "tests/e2e/harness.h"

#include "tests/e2e/file_bytes.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

// The test run hands its folders over as Unix paths; under Wine those live on drive Z:.
std::string EnvPath(const char* name) {
    // An unset or empty variable gives "". Otherwise a leading slash gets the drive and every
    // slash becomes a backslash: "/tmp/run/x" becomes "Z:\tmp\run\x".
    const char* value = std::getenv(name);
    if (!value || !*value) return "";
    std::string path = value;
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Set by each Torvane constructor and cleared by the destructor only while it still points at that
// object, so an older object's end cannot clear a newer one.
const Torvane* g_watched = nullptr;

// In and out block for FindTopLevel: a null cls or caption matches any class or caption, and found
// stays null when nothing matches.
struct FindData {
    DWORD pid;
    const char* cls;
    const char* caption;
    HWND found;
};

// EnumWindows callback that takes only visible top-level windows of the given process; returning
// FALSE at the first match stops the enumeration, so the first matching window in Z order wins.
BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM param) {
    auto* d = reinterpret_cast<FindData*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != d->pid || !IsWindowVisible(hwnd)) return TRUE;
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (d->cls && lstrcmpA(cls, d->cls) != 0) return TRUE;
    if (d->caption && WindowText(hwnd) != d->caption) return TRUE;
    d->found = hwnd;
    return FALSE;
}

// EnumChildWindows visits every descendant, not just direct children, so a control nested in a
// group box is found too; the first window with that id wins, and the result is null when none has
// it.
HWND FindDescendant(HWND parent, int id) {
    HWND found = nullptr;
    struct Ctx {
        int id;
        HWND* found;
    } ctx{id, &found};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(p);
            if (GetDlgCtrlID(hwnd) == c->id) {
                *c->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return found;
}

// Prints the watched program's state after each failed test; with no Torvane alive the section is
// printed empty.
class FailureReporter : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        if (!info.result()->Failed()) return;
        std::printf("--- what the test saw ---\n%s\n", g_watched ? g_watched->Describe().c_str() : "");
    }
};

// The constructor of this namespace-scope object runs before main, so the listener is in place
// before any test starts; googletest's listener list takes ownership of it.
struct ReporterInstaller {
    ReporterInstaller() { testing::UnitTest::GetInstance()->listeners().Append(new FailureReporter); }
} g_installReporter;

}  // namespace

// Read once, on first use, from environment variables, except the root, which is fixed at C:\tt;
// later changes to the variables are not seen.
const TestPaths& Paths() {
    static TestPaths paths{EnvPath("TORVANE_EXE"),      EnvPath("TORVANE_FAKE_FFMPEG"), EnvPath("TORVANE_REAL_FFMPEG"),
                           EnvPath("TORVANE_FIXTURES"), "C:\\tt",                   EnvPath("TORVANE_GIT_RELAY")};
    return paths;
}

// By wide names, so that a file whose name the ANSI code page cannot hold goes too.
static void RemoveTree(const std::wstring& path) {
    // Children go first, so the folder is empty when RemoveDirectoryW runs. A path that does not
    // exist leaves both calls failing and nothing changed, and failures are not reported.
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Git keeps its objects read-only.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(h, &data));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

// The ANSI path is carried through UTF-8 to UTF-16 before the wide walk.
static void RemoveTree(const std::string& path) { RemoveTree(FromUtf8(Recode(path, CP_ACP, CP_UTF8))); }

void RemoveFolder(const std::string& path) { RemoveTree(path); }

// Any earlier folder of that name is removed with its content, so each test starts from an empty
// folder. Only the root and this one level are created, so a name holding a backslash needs its
// parent to exist already.
std::string FreshFolder(const std::string& name) {
    CreateDirectoryA(Paths().root.c_str(), nullptr);
    std::string path = Paths().root + "\\" + name;
    RemoveTree(path);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// Binary mode writes the bytes as given, "\r\n" included. On failure the assertion returns from
// this function only, and the caller goes on.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadFileBytes(const std::string& path) { return ReadWholeFile(path); }

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A fresh folder holding one empty file; the full path of the file is returned.
std::string PlaceFile(const std::string& folderName, const std::string& fileName) {
    std::string folder = FreshFolder(folderName);
    WriteFileBytes(folder + "\\" + fileName, "");
    return folder + "\\" + fileName;
}

// Passing FALSE lets an existing target be overwritten.
void CopyFileTo(const std::string& from, const std::string& to) {
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

// Polls every 25 ms. After the time is up the condition is asked once more, so one that became
// true during the last sleep still counts. The unsigned tick difference stays right when the
// counter wraps.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (static_cast<int>(GetTickCount() - start) > timeoutMs) return condition();
        Sleep(25);
    }
}

namespace {

// The clipboard may be held open by another process: opening is tried up to 20 times, 25 ms apart.
// A format that is absent gives an empty string.
template <typename Char>
std::basic_string<Char> ReadClipboard(UINT format) {
    std::basic_string<Char> text;
    for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) Sleep(25);
    if (HANDLE data = GetClipboardData(format)) {
        if (const Char* p = static_cast<const Char*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

std::string ClipboardText() { return ReadClipboard<char>(CF_TEXT); }

std::wstring ClipboardUnicode() { return ReadClipboard<wchar_t>(CF_UNICODETEXT); }

// Empties the clipboard, then puts a CF_TEXT copy that includes the terminating NUL; once
// SetClipboardData succeeds the block belongs to the clipboard.
void SetClipboardText(const std::string& text) {
    for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) Sleep(25);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// SMTO_ABORTIFHUNG with a 5 s limit returns "<no answer>" for a hung window instead of blocking
// the test. The result is cut to the count of characters WM_GETTEXT reports as copied.
std::string WindowText(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<no answer>";
    // Room to spare: the text may grow between the two questions (a caption that changes as a run ends).
    length += 4096;
    std::string text(length + 1, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &got);
    text.resize(got);
    return text;
}

// Unlike the ANSI reader this one gives no spare room, so text that grows between the two messages
// comes back cut to the first length.
std::wstring WindowTextW(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &got);
    text.resize(got);
    return text;
}

// Sent, so the control has taken the text when the call returns; the system carries WM_SETTEXT's
// string across to the other process.
void SetWindowTextRemote(HWND hwnd, const std::string& text) {
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetWindowTextRemote(HWND hwnd, const std::wstring& text) {
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Posted, so the caller is not blocked when the click opens a modal window; callers wait for that
// window afterwards.
void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void TypeChars(HWND box, const std::string& text) {
    // Sent, not posted, so that each character has been handled when the call returns.
    for (unsigned char c : text) SendMessageA(box, WM_CHAR, c, 1);
}

// lParam holds a repeat count of 1 and the scan code in bits 16 to 23; the key-up adds bits 30 and
// 31 (was down, being released). Posted to the window itself, so it needs no keyboard focus.
void PressKey(HWND target, WORD vk) {
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    PostMessageA(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

// Unlike PressKey, SendInput goes to whichever window has the system's keyboard focus; with shift,
// Shift is held around the key.
void SendKeyInput(WORD vk, bool shift) {
    std::vector<INPUT> in;
    auto key = [&](WORD k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    if (shift) key(VK_SHIFT, false);
    key(vk, false);
    key(vk, true);
    if (shift) key(VK_SHIFT, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// The cursor is moved first and given 100 ms; the two events carry no move flags, so they press
// and release at the cursor's position.
static void ClickAt(POINT screen, DWORD down, DWORD up) {
    SetCursorPos(screen.x, screen.y);
    Sleep(100);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = down;
    in[1].mi.dwFlags = up;
    SendInput(2, in, sizeof(INPUT));
}

void RightClickAt(POINT screen) { ClickAt(screen, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }
void LeftClickAt(POINT screen) { ClickAt(screen, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

HWND Descendant(HWND window, int id) { return FindDescendant(window, id); }

// Both corners of the part's screen rectangle are mapped as two POINTs into the window's client
// coordinates.
RECT ClientRectOf(HWND window, HWND part) {
    RECT r = WindowRect(part);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT ScreenCenter(HWND hwnd) {
    RECT r = WindowRect(hwnd);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

namespace {

// The DROPFILES block Explorer hands over: the header, then the names, each ended by a NUL, and one NUL more.
void DropBlock(DWORD pid, POINT screen, bool wide, const std::string& names) {
    // Climbs from the window under the point to the first ancestor that accepts files; the drop
    // point is then made relative to that window's client area.
    HWND target = WindowFromPoint(screen);
    while (target && !(GetWindowLongA(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) target = GetParent(target);
    ASSERT_NE(target, nullptr) << "no window accepts files there";
    POINT at = screen;
    ScreenToClient(target, &at);
    // pFiles holds the header's size, so the names start right after it; fNC FALSE marks pt as a
    // client-area point.
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = at;
    header.fNC = FALSE;
    header.fWide = wide;
    memcpy(block.data(), &header, sizeof header);
    block += names;
    // WM_DROPFILES is read by the receiver in its own address space, so the block is copied there
    // and its remote address is what wParam carries.
    void* remote = CopyIntoProcess(pid, block.data(), block.size());
    ASSERT_NE(remote, nullptr);
    PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace

// Each name ends with a NUL and one more NUL ends the list: {"a","b"} becomes "a\0b\0\0".
void DropFiles(DWORD pid, POINT screen, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += name + '\0';
    DropBlock(pid, screen, false, list + '\0');
}

// The same layout in UTF-16, handed over as raw bytes with fWide set, so names outside the ANSI
// code page survive.
void DropFiles(DWORD pid, POINT screen, const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    DropBlock(pid, screen, true, std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t)));
}

// CreateProcessW may write into the command-line buffer, so a copy is passed. nullopt means the
// program did not start or did not end in time; in the second case it is killed with code 9.
std::optional<DWORD> RunToEnd(const std::wstring& commandLine, int timeoutMs) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::nullopt;
    CloseHandle(pi.hThread);
    std::optional<DWORD> code;
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0) {
        DWORD c = 0;
        GetExitCodeProcess(pi.hProcess, &c);
        code = c;
    } else {
        TerminateProcess(pi.hProcess, 9);
    }
    CloseHandle(pi.hProcess);
    return code;
}

// Standard output and error share one pipe. The read end is made non-inheritable so the child
// holds only the write end, and the parent closes its own write copy so ReadFile ends once the
// child side closes. Reading to the end before waiting keeps a child that fills the pipe from
// blocking. A program that cannot start gives exit code 9009 and no output.
ProgramResult RunProgram(const std::string& commandLine, const std::string& folder) {
    ProgramResult result;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inheritable, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = si.hStdError = write;
    PROCESS_INFORMATION pi{};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder.c_str(), &si,
                        &pi)) {
        CloseHandle(read);
        CloseHandle(write);
        result.exitCode = 9009;
        return result;
    }
    CloseHandle(write);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) result.output.append(buffer, got);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(read);
    return result;
}

// Converts through UTF-16. Each input byte yields at most one UTF-16 unit, and four output bytes
// per unit are enough for UTF-8. Empty input returns early because the conversion calls reject a
// zero length; a failed conversion returns 0 and so gives an empty string.
std::string Recode(const std::string& text, UINT from, UINT to) {
    if (text.empty()) return "";
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()),
                                                        wide.data(), static_cast<int>(wide.size()))));
    std::string out(wide.size() * 4, '\0');
    out.resize(static_cast<size_t>(WideCharToMultiByte(to, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                                       static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// Each UTF-8 byte yields at most one UTF-16 unit, so the first buffer is large enough; a failed
// conversion gives an empty string.
std::wstring FromUtf8(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

namespace {

std::wstring FromAnsi(const std::string& text) { return FromUtf8(Recode(text, CP_ACP, CP_UTF8)); }

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    std::string out(text.size() * 4, '\0');
    out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                                       static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// wine_get_unix_file_name is looked up at run time, so off Wine the function returns "". Its
// result is allocated on the process heap and freed here. The length -1 counts the terminating
// NUL, hence the minus one.
std::string UnixPath(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1));
    char* name = unixName ? unixName(wide.c_str()) : nullptr;
    std::string out = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
}

void RunShell(const std::string& command) {
    // The Linux process gives back no handle to wait on: it leaves a file when it is done.
    std::string done = Paths().root + "\\shell-done";
    // Deleted first so that a marker left by an earlier command cannot end this wait at once.
    DeleteFileA(done.c_str());
    // The command sits inside double quotes, so it must carry no unescaped double quote of its
    // own; the wait for the marker lasts at most 30 s.
    std::string line = "/bin/sh -c \"" + command + "; touch '" + UnixPath(done) + "'\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    WaitFor([&] { return PathExists(done); }, 30000);
}

// Built once per test run, since the folder name is kept in a static: the relay is copied in as
// git.exe and relay.env is written beside it.
std::string GitRelayFolder() {
    static std::string folder;
    if (folder.empty()) {
        folder = FreshFolder("gitbin");
        CopyFileTo(Paths().gitRelay, folder + "\\git.exe");
        // Git looks no higher than drive C for a repository: the build folder, where the prefix is, may well be
        // in a clone itself. The list is colon-separated, so the drive is named by its folder, not by the link
        // "dosdevices/c:" that Wine's paths go through.
        std::string drive = UnixPath("C:\\");
        // A path through the link is cut back to the Wine prefix: "/home/u/.wine/dosdevices/c:/"
        // becomes "/home/u/.wine/drive_c".
        size_t link = drive.find("/dosdevices/c:");
        if (link != std::string::npos) drive = drive.substr(0, link) + "/drive_c";
        WriteFileBytes(folder + "\\relay.env", "GIT_CONFIG_GLOBAL=" + UnixPath(Paths().root + "\\gitconfig") +
                                                   "\nGIT_CONFIG_NOSYSTEM=1\nGIT_CEILING_DIRECTORIES=" + drive + "\n");
    }
    return folder;
}

// Each argument is wrapped in double quotes without escaping, so arguments must hold no double
// quote; the program runs with folder as its working directory.
ProgramResult Git(const std::string& folder, const std::vector<std::string>& args) {
    std::string line = "\"" + GitRelayFolder() + "\\git.exe\"";
    for (const std::string& a : args) line += " \"" + a + "\"";
    return RunProgram(line, folder);
}

// The cdn parent is made first because FreshFolder creates only the root and the last level.
std::string CdnFolder(const std::string& name) {
    CreateDirectoryA((Paths().root + "\\cdn").c_str(), nullptr);
    return FreshFolder("cdn\\" + name);
}

// Waits up to 10 s for cdn-port.txt under the root to have content; if none comes, the port part
// of the address is left empty.
std::string CdnBase() {
    std::string port;
    WaitFor([&] { return !(port = ReadFileBytes(Paths().root + "\\cdn-port.txt")).empty(); }, 10000);
    return "http://127.0.0.1:" + port;
}

// Commits read-write pages in the target process and writes the data there. The address returned
// is valid only in that process, is never freed here, and is null when the process or memory
// cannot be had.
void* CopyIntoProcess(DWORD pid, const void* data, size_t size) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return nullptr;
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (remote) WriteProcessMemory(process, remote, data, size, nullptr);
    CloseHandle(process);
    return remote;
}

// Counts every process of that executable name, compared case-insensitively, whatever its parent.
int LiveProcesses(const char* exeName) {
    int n = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (lstrcmpiA(pe.szExeFile, exeName) == 0) ++n;
    CloseHandle(snap);
    return n;
}

std::string FakeFfmpegFolder(const std::string& name, const std::string& script) {
    std::string folder = FreshFolder(name);
    CopyFileTo(Paths().fakeFfmpeg, folder + "\\ffmpeg.exe");
    WriteFileBytes(folder + "\\script.txt", script);
    return folder;
}

// "call" starts a record, and the lines after it fill that record by their prefix; lines before
// the first "call" and lines with any other prefix are skipped. Wide arguments are logged in UTF-8
// and converted back here.
static std::vector<FakeCall> ReadCalls(const std::string& log) {
    std::vector<FakeCall> calls;
    for (const std::string& line : LinesOf(ReadFileBytes(log))) {
        if (line == "call") calls.emplace_back();
        else if (calls.empty()) continue;
        else if (line.rfind("line ", 0) == 0) calls.back().line = line.substr(5);
        else if (line.rfind("arg ", 0) == 0) calls.back().args.push_back(line.substr(4));
        else if (line.rfind("wide ", 0) == 0) calls.back().wideArgs.push_back(FromUtf8(line.substr(5)));
        else if (line.rfind("cwd ", 0) == 0) calls.back().cwd = line.substr(4);
        else if (line.rfind("parent ", 0) == 0) calls.back().parent = line.substr(7);
    }
    return calls;
}

namespace {

// Removes the first "-skip_frame nokey" pair, then cuts everything from "-map [thumbs]" on. It
// then edits only the first -filter_complex. If the preview chain stands alone the pair goes;
// otherwise the graph is cut at the last ';' before it, "[pv]" is removed and the first split
// count drops by one. For
// "[0:v]split=2[s0][pv];[s0]scale=x[o0];setpts=PTS-STARTPTS,split=2[pvt][pvp]..." the steps give
// "[0:v]split=1[s0];[s0]scale=x[o0]" and then "[0:v]scale=x[o0]".
template <typename S>
std::vector<S> StripPreviews(std::vector<S> args) {
    auto is = [](const S& s, const char* text) { return s == S(text, text + strlen(text)); };
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (is(args[i], "-skip_frame") && is(args[i + 1], "nokey")) {
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (is(args[i], "-map") && is(args[i + 1], "[thumbs]")) {
            args.resize(i);
            break;
        }
    const std::string own = "setpts=PTS-STARTPTS,split=2[pvt][pvp]";
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (!is(args[i], "-filter_complex")) continue;
        S& graph = args[i + 1];
        auto find = [&](const std::string& text, size_t from = 0) { return graph.find(S(text.begin(), text.end()), from); };
        size_t at = find(own);
        if (at == S::npos) break;
        size_t tail = graph.rfind(';', at);
        if (tail == S::npos) {  // the previews' graph alone
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
        graph.erase(tail);
        graph.erase(find("[pv]"), 4);
        size_t split = find("split=") + 6;
        size_t digits = 0;
        while (split + digits < graph.size() && graph[split + digits] >= '0' && graph[split + digits] <= '9') ++digits;
        int copies = std::stoi(std::string(graph.begin() + static_cast<long>(split),
                                           graph.begin() + static_cast<long>(split + digits))) - 1;
        std::string n = std::to_string(copies);
        graph.replace(split, digits, S(n.begin(), n.end()));
        // One copy left for one lower rung: no split at all, as without the previews.
        size_t one = find("split=1[s0];[s0]");
        if (one != S::npos) graph.erase(one, 16);
        break;
    }
    return args;
}

}  // namespace

// The same stripping for narrow and wide argument lists.
std::vector<std::string> WithoutPreviews(std::vector<std::string> args) { return StripPreviews(std::move(args)); }
std::vector<std::wstring> WithoutPreviews(std::vector<std::wstring> args) { return StripPreviews(std::move(args)); }

// allArgs and allWideArgs keep what the fake was given; args and wideArgs hold the same lists with
// the preview parts stripped.
std::vector<FakeCall> FakeCalls(const std::string& folder) {
    std::vector<FakeCall> calls = ReadCalls(folder + "\\calls.log");
    for (FakeCall& call : calls) {
        call.allArgs = call.args;
        call.allWideArgs = call.wideArgs;
        call.args = WithoutPreviews(call.args);
        call.wideArgs = WithoutPreviews(call.wideArgs);
    }
    return calls;
}

// Probe records are returned as logged, with nothing stripped.
std::vector<FakeCall> FakeProbes(const std::string& folder) { return ReadCalls(folder + "\\probes.log"); }

// Replaces any earlier folder of that name, copies the program in and writes pz.ini before
// anything starts, so the first read of the settings sees them.
Torvane::Torvane(const std::string& name, const std::optional<std::string>& ini) {
    InitializeCriticalSection(&lock_);
    folder_ = FreshFolder(name);
    CopyFileTo(Paths().torvaneExe, folder_ + "\\torvane.exe");
    WriteFileBytes(folder_ + "\\pz.ini", WithTestDefaults(ini));
    g_watched = this;
}

// Takes an existing folder as it is: nothing is copied or written.
Torvane::Torvane(InFolder at) {
    InitializeCriticalSection(&lock_);
    folder_ = at.folder;
    g_watched = this;
}

// Kills a program still running, then waits up to 10 s for the debug thread, which returns once it
// sees the exit. Then every process whose parent is this program's id is killed.
Torvane::~Torvane() {
    if (g_watched == this) g_watched = nullptr;
    if (process_ && Running()) TerminateProcess(process_, 1);
    if (loopThread_) {
        WaitForSingleObject(loopThread_, 10000);
        CloseHandle(loopThread_);
    }
    // Interpreters and ffmpegs this run left behind must not outlive the test.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe)) {
        if (pe.th32ParentProcessID != pid_ || !pid_) continue;
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pe.th32ProcessID)) {
            TerminateProcess(h, 1);
            CloseHandle(h);
        }
    }
    CloseHandle(snap);
    if (process_) CloseHandle(process_);
    if (started_) CloseHandle(started_);
    DeleteCriticalSection(&lock_);
}

// Torvane runs under this debugger so that its debug output (FreeAppState announces itself) can be read. The
// thread that creates a debugged process must be the one that waits for its debug events.
DWORD WINAPI Torvane::DebugLoop(void* param) {
    auto* self = static_cast<Torvane*>(param);
    // The arguments are appended as given, so callers quote paths themselves; the working
    // directory is the test root.
    std::wstring exe = FromAnsi(self->folder_ + "\\torvane.exe");
    std::wstring cmd = L"\"" + exe + L"\"" + (self->arguments_.empty() ? L"" : L" " + self->arguments_);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        FromAnsi(Paths().root).c_str(), &si, &pi)) {
        SetEvent(self->started_);
        return 1;
    }
    CloseHandle(pi.hThread);
    self->process_ = pi.hProcess;
    // The child has its own copy of the environment once created, so the driver's values saved by
    // Start are restored here.
    for (auto& [name, value] : self->saved_) SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    self->pid_ = pi.dwProcessId;
    // pid_ is set before the event, so Start reads a real id; when creation fails the event is set
    // with pid_ still 0 and Start's assertion reports it.
    SetEvent(self->started_);
    for (;;) {
        DEBUG_EVENT ev{};
        if (!WaitForDebugEvent(&ev, INFINITE)) break;
        DWORD status = DBG_CONTINUE;
        switch (ev.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The file handles these events hand over are closed so the debugger does not keep the
            // program's image and DLL files open.
            if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            const auto& info = ev.u.DebugString;
            std::string text(info.nDebugStringLength, '\0');
            SIZE_T got = 0;
            // The string is read from the program's memory; strnlen cuts it at the first NUL
            // within the bytes actually read.
            ReadProcessMemory(pi.hProcess, info.lpDebugStringData, text.data(), text.size(), &got);
            text.resize(strnlen(text.c_str(), got));
            EnterCriticalSection(&self->lock_);
            self->debugStrings_.push_back(text);
            LeaveCriticalSection(&self->lock_);
            break;
        }
        // Breakpoints are continued as handled. Any other exception is passed back so the
        // program's own handlers see it.
        case EXCEPTION_DEBUG_EVENT:
            if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            // The exit code is stored under the lock that Running and WaitExit read; the thread
            // then ends.
            EnterCriticalSection(&self->lock_);
            self->exitCode_ = ev.u.ExitProcess.dwExitCode;
            LeaveCriticalSection(&self->lock_);
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, DBG_CONTINUE);
            return 0;
        }
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
    }
    return 0;
}

void Torvane::Start() {
    // Torvane inherits the driver's environment: the variables it is to have are set for the moment it starts.
    for (auto& [name, value] : environment_) {
        char old[32768];
        DWORD n = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
        saved_.push_back({name, n > 0 && n < sizeof old ? std::optional<std::string>(old) : std::nullopt});
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    started_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    loopThread_ = CreateThread(nullptr, 0, DebugLoop, this, 0, nullptr);
    // Waits up to 30 s for the debug thread to report creation, then up to 30 s more for the main
    // window.
    WaitForSingleObject(started_, 30000);
    ASSERT_NE(pid_, 0u) << "torvane.exe did not start";
    ASSERT_TRUE(WaitFor([&] { return (main_ = FindWindowOf(torvane::kMainWindowClass, nullptr)) != nullptr; }, 30000))
        << "no main window";
    // The window is shown once its components exist and the settings are read; wait until it takes input.
    DWORD_PTR ignored;
    SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
}

// Searches from the main window found by Start, so it finds nothing before Start.
HWND Torvane::Part(MainPart part) const { return FindDescendant(main_, static_cast<int>(part)); }

// The first visible top-level window of this process matching the class and caption, either of
// which may be null.
HWND Torvane::FindWindowOf(const char* cls, const char* caption) const {
    FindData d{pid_, cls, caption, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

// Null when nothing has appeared within the time allowed.
HWND Torvane::WaitWindow(const char* cls, const char* caption, int timeoutMs) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindWindowOf(cls, caption)) != nullptr; }, timeoutMs);
    return found;
}

std::optional<std::string> Torvane::TakeBox(const char* caption, int timeoutMs) {
    HWND box = WaitWindow("#32770", caption, timeoutMs);
    if (!box) return std::nullopt;
    // 0xFFFF is the id of the text control in a standard message box. The box's OK is then posted,
    // and the text is returned even if the box has not closed within 5 s.
    std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    WaitFor([&] { return !IsWindow(box); }, 5000);
    return text;
}

// Keeps taking "信息：" boxes until none appears within quietMs; the texts come back in the order the
// boxes were taken.
std::vector<std::string> Torvane::TakeNotices(int quietMs) {
    std::vector<std::string> notices;
    while (auto text = TakeBox("信息：", quietMs)) notices.push_back(*text);
    return notices;
}

HWND Torvane::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Focus is per GUI thread, so it is asked of the thread that owns the main window; null when
    // nothing there has focus.
    GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
    return info.hwndFocus;
}

HWND Torvane::OpenToolsMenu() {
    // SendInput acts on the foreground window, so the main window is brought forward before the
    // right click.
    SetForegroundWindow(main_);
    RECT group = WindowRect(Part(MainPart::分组框1));
    RightClickAt({group.left + 200, group.bottom - 6});  // below the edit box, inside the group box, at any DPI
    return WaitWindow("#32768", nullptr, 5000);
}

// After the menu opens, n Down presses then Enter; the item chosen is the one those presses reach.
bool Torvane::ChooseToolsItem(int n) {
    HWND popup = OpenToolsMenu();
    if (!popup) return false;
    for (int i = 0; i < n; ++i) PressKey(popup, VK_DOWN);
    PressKey(popup, VK_RETURN);
    return true;
}

HWND Torvane::OpenLinkWindow() {
    // One Down press opens the link window.
    if (!ChooseToolsItem(1)) return nullptr;
    return WaitWindow(torvane::kLinkWindowClass, nullptr, 5000);
}

// Takes any visible popup menu on the desktop, of whatever process; false when none shows within 5
// s.
bool ChoosePopupItem(int n) {
    HWND popup = nullptr;
    if (!WaitFor([&] {
            popup = FindWindowA("#32768", nullptr);
            return popup && IsWindowVisible(popup);
        }, 5000))
        return false;
    for (int i = 0; i < n; ++i) PressKey(popup, VK_DOWN);
    PressKey(popup, VK_RETURN);
    return true;
}

void ChooseLastMenuItem(HWND popup) {
    // One Up press, then Enter.
    PressKey(popup, VK_UP);
    PressKey(popup, VK_RETURN);
}

HWND FileNameBox(HWND dialog) {
    // The edit inside control 0x47C (a ComboBoxEx, around a combo box, around the edit).
    HWND edit = nullptr;
    // Retries for up to 5 s while the dialog builds its controls; null if no edit turns up.
    WaitFor([&] {
        EnumChildWindows(GetDlgItem(dialog, 0x47C), [](HWND h, LPARAM p) -> BOOL {
            char cls[16] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (lstrcmpiA(cls, "Edit") != 0) return TRUE;
            *reinterpret_cast<HWND*>(p) = h;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&edit));
        return edit != nullptr;
    }, 5000);
    return edit;
}

std::optional<std::string> Torvane::OpenMp4(const std::string& path) {
    // An empty path cancels the dialog instead of opening anything.
    return OpenThrough(path.empty(), [&](HWND edit) { SetWindowTextRemote(edit, path); });
}

std::optional<std::string> Torvane::OpenMp4(const std::wstring& path) {
    return OpenThrough(path.empty(), [&](HWND edit) { SetWindowTextRemote(edit, path); });
}

// Returns the file-name box's text as it stood before typing, empty if it stayed empty for 1 s.
// nullopt means the dialog or its edit never appeared, or the dialog was still open 10 s after OK.
// OK is posted, so a box the program raises while handling it does not block the test.
std::optional<std::string> Torvane::OpenThrough(bool cancel, const std::function<void(HWND)>& type) {
    Press(MainPart::打开文件);
    HWND dialog = WaitWindow("#32770", nullptr, 15000);
    if (!dialog) return std::nullopt;
    HWND edit = FileNameBox(dialog);
    if (!edit) return std::nullopt;
    std::string before;
    WaitFor([&] { return !(before = WindowText(edit)).empty(); }, 1000);
    if (cancel) {
        CancelBox(dialog);
        return before;
    }
    type(edit);
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return !IsWindow(dialog); }, 10000)) return std::nullopt;
    return before;
}

bool Torvane::ChooseFolder(MainPart button, const std::string& path) {
    Press(button);
    HWND browser = WaitWindow("#32770", nullptr, 15000);
    if (!browser) return false;
    // An empty path cancels the browser; true only when the browser has closed within 10 s.
    bool done = path.empty() ? CancelBox(browser) : ChooseInFolderBrowser(browser, path);
    return done && WaitFor([&] { return !IsWindow(browser); }, 10000);
}

bool Torvane::WaitCommandsEnded(int timeoutMs) const {
    // Only cmd.exe processes whose parent is this program count.
    return WaitFor([&] { return LiveInterpreters() == 0; }, timeoutMs);
}

// A run counts as ended once the caption is neither the bare "运行框" nor holds "运行中" or "正在". The
// last caption read is returned even on timeout, for example "运行框（完成）" after a run that finished.
std::string Torvane::WaitRunEnded(int timeoutMs) const {
    std::string caption;
    WaitFor([&] {
        caption = RunCaption();
        return caption != "运行框" && caption.find("运行中") == std::string::npos &&
               caption.find("正在") == std::string::npos;
    }, timeoutMs);
    return caption;
}

bool Torvane::Running() const {
    EnterCriticalSection(&lock_);
    // exitCode_ is set only when the debug thread sees the exit, so this is also true before
    // Start.
    bool running = !exitCode_.has_value();
    LeaveCriticalSection(&lock_);
    return running;
}

std::optional<DWORD> Torvane::WaitExit(int timeoutMs) {
    // nullopt on timeout, otherwise the code the program ended with.
    if (!WaitFor([&] { return !Running(); }, timeoutMs)) return std::nullopt;
    EnterCriticalSection(&lock_);
    auto code = exitCode_;
    LeaveCriticalSection(&lock_);
    return code;
}

int Torvane::FreeAppStateRuns() const {
    EnterCriticalSection(&lock_);
    int n = 0;
    // Each debug string holding the marker counts, so a program that frees its state twice gives
    // 2.
    for (const auto& s : debugStrings_)
        if (s.find("torvane: FreeAppState") != std::string::npos) ++n;
    LeaveCriticalSection(&lock_);
    return n;
}

int Torvane::LiveInterpreters() const {
    int n = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (pe.th32ParentProcessID == pid_ && lstrcmpiA(pe.szExeFile, "cmd.exe") == 0) ++n;
    CloseHandle(snap);
    return n;
}

// The first cmd.exe child found, opened only for waiting; the caller closes the handle, and null
// means there is none.
HANDLE Torvane::OpenInterpreter() const {
    HANDLE found = nullptr;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok && !found; ok = Process32Next(snap, &pe))
        if (pe.th32ParentProcessID == pid_ && lstrcmpiA(pe.szExeFile, "cmd.exe") == 0)
            found = OpenProcess(SYNCHRONIZE, FALSE, pe.th32ProcessID);
    CloseHandle(snap);
    return found;
}

std::string Torvane::Describe() const {
    std::string out = "program folder: " + folder_ + "\n";
    if (!main_ || !IsWindow(main_)) return out + "(no main window)\n";
    // Every main part's text, cut to 2000 characters, followed by any open info or error box and
    // its message.
    for (int id = torvane::kFirstMainPart; id < torvane::kFirstMainPart + torvane::kMainPartCount; ++id) {
        std::string text = WindowText(FindDescendant(main_, id));
        if (text.size() > 2000) text = text.substr(0, 2000) + "...";
        out += "  part " + std::to_string(id) + ": [" + text + "]\n";
    }
    for (const char* caption : {"信息：", "错误"})
        if (HWND box = FindWindowOf("#32770", caption))
            out += std::string("  open box ") + caption + " [" + WindowText(GetDlgItem(box, 0xFFFF)) + "]\n";
    return out;
}

namespace {

// Tree items live in the other process: their texts are read through a buffer allocated there.
std::string TreeItemText(HWND tree, HTREEITEM item) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tree, &pid);
    HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!proc) return "";
    const SIZE_T textSize = 520;
    // The item and its text buffer share one block in the other process, with the text right after
    // the struct, so one write and one read cover both.
    char* remote = static_cast<char*>(
        VirtualAllocEx(proc, nullptr, sizeof(TVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE));
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = remote + sizeof(TVITEMA);
    tv.cchTextMax = static_cast<int>(textSize);
    WriteProcessMemory(proc, remote, &tv, sizeof tv, nullptr);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
    char text[520] = {};
    // At most 519 bytes are read into a zeroed 520-byte buffer, so the copy always ends with a
    // NUL.
    ReadProcessMemory(proc, remote + sizeof(TVITEMA), text, textSize - 1, nullptr);
    VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
    CloseHandle(proc);
    return text;
}

}  // namespace

// Row goes in wParam and column in iSubItem; the cell is read in UTF-16 through a remote buffer of
// 1024 characters, at most 1023 of them text, and returned in UTF-8.
std::string ListCellText(HWND list, int row, int column) {
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!proc) return "";
    const int textChars = 1024;
    char* remote = static_cast<char*>(
        VirtualAllocEx(proc, nullptr, sizeof(LVITEMW) + textChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    item.cchTextMax = textChars;
    WriteProcessMemory(proc, remote, &item, sizeof item, nullptr);
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
    std::wstring text(textChars, L'\0');
    ReadProcessMemory(proc, remote + sizeof(LVITEMW), text.data(), (textChars - 1) * sizeof(wchar_t), nullptr);
    VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
    CloseHandle(proc);
    text.resize(wcslen(text.c_str()));
    return ToUtf8(text);
}

namespace {

HTREEITEM FindChild(HWND tree, HTREEITEM parent, const std::function<bool(const std::string&)>& match) {
    // The browser fills an item's children when it expands, so the item is expanded first and the
    // children are searched again for up to 5 s; null when none matches.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    HTREEITEM found = nullptr;
    WaitFor([&] {
        for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child))
            if (match(TreeItemText(tree, child))) {
                found = child;
                return true;
            }
        return false;
    }, 5000);
    return found;
}

}  // namespace

// For "C:\tt\out" the drive text is "C:". The computer item is the first child of the root whose
// own children include an item showing "C:". From index 3, each part of the path ("tt", then
// "out") is matched case-insensitively one level deeper.
bool ChooseInFolderBrowser(HWND browser, const std::string& path) {
    HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    if (!tree) return false;
    HTREEITEM root = TreeView_GetRoot(tree);
    // Desktop, then the computer (the item that holds the drive), the drive, then each folder.
    std::string drive = path.substr(0, 2);
    HTREEITEM computer = nullptr;
    for (HTREEITEM child = (SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)),
                           TreeView_GetChild(tree, root));
         child && !computer; child = TreeView_GetNextSibling(tree, child)) {
        if (FindChild(tree, child, [&](const std::string& t) { return t.find(drive) != std::string::npos; }))
            computer = child;
    }
    if (!computer) return false;
    HTREEITEM item = FindChild(tree, computer, [&](const std::string& t) { return t.find(drive) != std::string::npos; });
    size_t at = 3;
    while (item && at < path.size()) {
        size_t end = path.find('\\', at);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(at, end - at);
        item = FindChild(tree, item, [&](const std::string& t) { return lstrcmpiA(t.c_str(), name.c_str()) == 0; });
        at = end + 1;
    }
    if (!item) return false;
    // True means the folder was selected and OK was posted, not that the browser has closed;
    // callers wait for that.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    PostMessageA(GetDlgItem(browser, IDOK), BM_CLICK, 0, 0);
    return true;
}

// Null gives false; otherwise Cancel is posted and the result tells whether the box closed within
// 5 s.
bool CancelBox(HWND box) {
    if (!box) return false;
    PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    return WaitFor([&] { return !IsWindow(box); }, 5000);
}

std::optional<torvane::BatchQueue> QueueOf(const Torvane& app) {
    return torvane::ReadQueueFile(ReadFileBytes(app.folder() + "\\batch.queue"));
}

// True only with exactly that many rows, none of whose input is still Unknown.
bool AllLooked(const Torvane& app, size_t rows) {
    auto q = QueueOf(app);
    if (!q || q->rows().size() != rows) return false;
    for (const torvane::BatchRow& r : q->rows())
        if (r.input == torvane::InputKind::Unknown) return false;
    return true;
}

// Sets the save folder and an interval of 4, and clears the clipboard. It then waits up to 300 s
// for "运行框（完成）" and counts every notice shown after the run as a failure. The command box's text
// is returned.
std::string SegmentInto(Torvane& app, const std::string& out) {
    app.SetText(MainPart::保存目录, out);
    app.SetText(MainPart::切片时间, "4");
    SetClipboardText("");
    app.PressForRun(MainPart::生成切片);
    EXPECT_EQ(app.WaitRunEnded(300000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    for (const std::string& notice : app.TakeNotices(500)) ADD_FAILURE() << "after 2.切片: " << notice;
    return app.Text(MainPart::运行命令框);
}

}  // namespace e2e
