// The end-to-end test driver's view of Torvane: start it in a program folder of its own, find its windows and
// components, act on them as a user would, and read what it shows.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_layout.h"
#include "batch/batch_layout.h"
#include "batch/batch_queue.h"
#include "link/link_layout.h"

namespace e2e {

using torvane::BatchPart;
using torvane::LinkPart;
using torvane::MainPart;

// Folders and programs the test run provides (from the environment, as Windows paths).
struct TestPaths {
    std::string torvaneExe;
    std::string fakeFfmpeg;
    std::string realFfmpegFolder;  // holds ffmpeg.exe; empty when not fetched
    std::string fixtures;          // the test videos
    std::string root;              // a scratch folder for this run
    std::string gitRelay;          // git_relay.exe
};
const TestPaths& Paths();

// A new, empty folder under the scratch root.
std::string FreshFolder(const std::string& name);
// Removes a folder and all it holds, whatever their names.
void RemoveFolder(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);
// A fresh folder holding an empty file of that name (the Open dialog needs a file that exists); its path.
std::string PlaceFile(const std::string& folderName, const std::string& fileName);
void CopyFileTo(const std::string& from, const std::string& to);

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

std::string ClipboardText();
std::wstring ClipboardUnicode();
void SetClipboardText(const std::string& text);

std::string WindowText(HWND hwnd);
std::wstring WindowTextW(HWND hwnd);  // the text as a Unicode window holds it
void SetWindowTextRemote(HWND hwnd, const std::string& text);
void SetWindowTextRemote(HWND hwnd, const std::wstring& text);
void Click(HWND button);                       // posted BM_CLICK: the handler may open a modal box
void TypeChars(HWND box, const std::string& text);  // one WM_CHAR per byte
void PressKey(HWND target, WORD vk);           // a posted key press, as the focused component gets it
void SendKeyInput(WORD vk, bool shift = false);  // a real key press through the input queue
void RightClickAt(POINT screen);
void LeftClickAt(POINT screen);
POINT ScreenCenter(HWND hwnd);
RECT WindowRect(HWND hwnd);
// A component's rectangle in the client area of `window`.
RECT ClientRectOf(HWND window, HWND part);
// The component of that control id anywhere inside `window` (in a group box too).
HWND Descendant(HWND window, int id);

// A copy of `size` bytes in the memory of process `pid`, for a message whose parameter points to it (the system
// carries only some messages' pointers to another process). Left to the process's end.
void* CopyIntoProcess(DWORD pid, const void* data, size_t size);

// Drops `names` at a screen point of a Torvane window, as Explorer does: the DROPFILES block is written into the
// program's memory (a block of the driver's own would name nothing there) and WM_DROPFILES goes to the window
// under the point that accepts files.
void DropFiles(DWORD pid, POINT screen, const std::vector<std::string>& names);
void DropFiles(DWORD pid, POINT screen, const std::vector<std::wstring>& names);  // as Explorer does, in UTF-16

// The tests start Torvane with 多码率输出 off, so that the files of their jobs are the playlist and its segments
// beside it, and with the CDN's rules heard, so that publishing a second video asks nothing; unless a test's pz.ini
// says otherwise (it names 多码率). The keys go right below the section's name.
inline constexpr const char* kTestIniLines = "多码率=0\r\nCDN规则不再提示=1\r\n";
inline std::string WithTestDefaults(const std::optional<std::string>& ini) {
    const std::string section = "[PEIZHI]\r\n";
    if (!ini) return section + kTestIniLines;
    if (ini->find("多码率=") != std::string::npos || ini->rfind(section, 0) != 0) return *ini;
    return section + kTestIniLines + ini->substr(section.size());
}

// pz.ini as Torvane writes it at close into a folder that had none but the tests' line above.
inline std::string SavedIni(const std::string& ffmpegFolder, const std::string& outputFolder = "",
                            const std::string& mp4Folder = "", const std::string& interval = "10",
                            const std::string& playlist = "playlist", bool alwaysConvert = false) {
    return std::string("[PEIZHI]\r\n") + kTestIniLines + "程序目录=" + ffmpegFolder + "\r\n保存目录=" + outputFolder + "\r\n切片间隔=" + interval +
           "\r\nm3u8名称=" + playlist + "\r\n视频目录所在=" + mp4Folder + "\r\n总是转码=" +
           (alwaysConvert ? "1" : "0") + "\r\n";
}

// Processes of that program name (any folder) alive on the machine.
int LiveProcesses(const char* exeName);

// A program run to its end with its output captured (standard output and error), in `folder`.
struct ProgramResult {
    DWORD exitCode = 0;
    std::string output;
};
ProgramResult RunProgram(const std::string& commandLine, const std::string& folder);
// A program started with a Unicode command line and waited for; its exit code, or none when it has not ended
// within `timeoutMs` (it is then ended).
std::optional<DWORD> RunToEnd(const std::wstring& commandLine, int timeoutMs);

// A text in code page `to` that was in code page `from` (936, CP_UTF8 ...).
std::string Recode(const std::string& text, UINT from, UINT to);

// UTF-8 and UTF-16, for names the ANSI code page cannot hold.
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);

// A Windows path as Linux sees it.
std::string UnixPath(const std::string& path);
// Runs a Linux shell command (as Wine lets a Windows program do) and waits until it has ended.
void RunShell(const std::string& command);

// A folder holding the tests' git.exe (git_relay.exe, which hands each call to Debian's git) under that name,
// made once; git runs with the tests' own configuration (C:\tt\gitconfig, written by the tests).
std::string GitRelayFolder();
// Runs git with these arguments (each put in quotes as needed) in `folder`, through the relay.
ProgramResult Git(const std::string& folder, const std::vector<std::string>& args);

// The CDN's folders (served by cdn_server.mjs, which the wrapper starts for the groups that need it): a fresh
// folder under C:\tt\cdn, and its base, "http://127.0.0.1:<port>".
std::string CdnFolder(const std::string& name);
std::string CdnBase();

// A fake ffmpeg folder: fake_ffmpeg.exe as ffmpeg.exe and the script it follows.
std::string FakeFfmpegFolder(const std::string& name, const std::string& script);
struct FakeCall {
    std::string line;
    // The cut's own arguments: without what a cut adds for the poster and previews (WithoutPreviews), which the
    // tests of those look at in the two below.
    std::vector<std::string> args;       // in the ANSI code page, as a program that reads narrow arguments has them
    std::vector<std::wstring> wideArgs;  // whole, as ffmpeg has them
    std::vector<std::string> allArgs;    // every argument, as called
    std::vector<std::wstring> allWideArgs;
    std::string cwd;
    std::string parent;  // the program that started it
};
std::vector<FakeCall> FakeCalls(const std::string& folder);

// A cut's arguments as they would be without the poster and previews: no "-skip_frame nokey", no part of the
// filter graph for them (no graph when it was theirs alone), none of their outputs (the last ones).
std::vector<std::string> WithoutPreviews(std::vector<std::string> args);
std::vector<std::wstring> WithoutPreviews(std::vector<std::wstring> args);
// The fake's calls to describe a file (before "1.TS"), kept apart from the jobs' calls.
std::vector<FakeCall> FakeProbes(const std::string& folder);

// One running Torvane in a program folder of its own.
class Torvane {
public:
    // Copies torvane.exe into a fresh folder and writes pz.ini there: the one given, with 多码率输出 off unless it
    // says otherwise (WithTestDefaults).
    explicit Torvane(const std::string& name, const std::optional<std::string>& ini = std::nullopt);
    // A Torvane already in `folder` (unpacked from the zip, or installed): nothing is copied or written there.
    struct InFolder {
        std::string folder;
    };
    explicit Torvane(InFolder at);
    ~Torvane();
    // What follows the program's quoted path on Torvane's command line, as Explorer writes it; before Start.
    void SetArguments(const std::wstring& arguments) { arguments_ = arguments; }
    // An environment variable for Torvane, set before Start (PATH, ProgramFiles, LOCALAPPDATA ...).
    void SetEnvironment(const std::string& name, const std::string& value) { environment_.push_back({name, value}); }

    const std::string& folder() const { return folder_; }
    DWORD pid() const { return pid_; }

    void Start();
    HWND Main() const { return main_; }
    HWND Part(MainPart part) const;
    std::string Text(MainPart part) const { return WindowText(Part(part)); }
    void SetText(MainPart part, const std::string& text) { SetWindowTextRemote(Part(part), text); }
    void Press(MainPart part) { Click(Part(part)); }
    // Presses a job's button with the run box's caption set back to idle first, so that WaitRunEnded waits for
    // the end of this run rather than reading the last one's.
    void PressForRun(MainPart part) {
        SetWindowTextRemote(Part(MainPart::分组框5), std::string("运行框"));
        Press(part);
    }

    // Top-level windows of the process: a box by caption, or by class.
    HWND FindWindowOf(const char* cls, const char* caption) const;
    HWND WaitWindow(const char* cls, const char* caption, int timeoutMs = 10000) const;
    // A notice (caption "信息：") or error box ("错误"): its text, after which OK is pressed.
    std::optional<std::string> TakeBox(const char* caption, int timeoutMs = 10000);
    // Every notice that appears until none has come for `quietMs`.
    std::vector<std::string> TakeNotices(int quietMs = 1500);
    HWND Focus() const;
    // The right-click menu "工具", opened on the empty area of the first group box; null when none opened.
    HWND OpenToolsMenu();
    // Chooses the n-th item (from 1) of that menu with the keyboard; false when the menu did not open.
    bool ChooseToolsItem(int n);
    // "生成jsd": the link window, or null.
    HWND OpenLinkWindow();

    // 打开文件 with the Open dialog: the dialog's file-name box is given `path` and OK is pressed. Returns what
    // the box held when the dialog opened.
    std::optional<std::string> OpenMp4(const std::string& path);
    std::optional<std::string> OpenMp4(const std::wstring& path);
    // The folder browser of 加载 or 选择目录, confirmed on `path` (or cancelled when it is empty).
    bool ChooseFolder(MainPart button, const std::string& path);
    // Waits until every interpreter this Torvane started has ended.
    bool WaitCommandsEnded(int timeoutMs = 30000) const;

    bool Running() const;
    // Waits for the end of the process; its exit code, or nullopt on a time-out.
    std::optional<DWORD> WaitExit(int timeoutMs = 15000);
    void Close() { PostMessageA(main_, WM_CLOSE, 0, 0); }
    // Ends the process at once, as the task manager would.
    void Kill() { TerminateProcess(process_, 9); }
    // The run box's caption, which tells the state of the run.
    std::string RunCaption() const { return Text(MainPart::分组框5); }
    // Waits until the caption tells that a run has ended (not idle, not running, not looking at the input
    // before a run); the caption then.
    std::string WaitRunEnded(int timeoutMs = 60000) const;
    // How often FreeAppState ran (seen through the program's debug output).
    int FreeAppStateRuns() const;
    // cmd.exe processes started by this Torvane and still alive.
    int LiveInterpreters() const;
    // A handle (SYNCHRONIZE) to a live cmd.exe started by this Torvane, for waiting on it; null when none.
    HANDLE OpenInterpreter() const;
    std::string Describe() const;

private:
    static DWORD WINAPI DebugLoop(void* self);
    std::optional<std::string> OpenThrough(bool cancel, const std::function<void(HWND)>& type);

    std::string folder_;
    HANDLE process_ = nullptr;
    HANDLE started_ = nullptr;
    HANDLE loopThread_ = nullptr;
    DWORD pid_ = 0;
    HWND main_ = nullptr;
    mutable CRITICAL_SECTION lock_;
    std::vector<std::string> debugStrings_;
    std::optional<DWORD> exitCode_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::wstring arguments_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // the driver's own, given back
};

// The batch queue as the Torvane keeps it in batch.queue beside it (read with the program's own reader); none
// while the file is not there or cannot be read.
std::optional<torvane::BatchQueue> QueueOf(const Torvane& app);
// Whether the queue holds `rows` rows and every one has been looked at.
bool AllLooked(const Torvane& app, size_t rows);

// Chooses the last item of an open popup menu (class #32768) with the keyboard: Up, then Enter. (Under Wine a
// menu's items cannot be read from another process; what an item does shows that it was chosen.)
void ChooseLastMenuItem(HWND popup);

// Chooses item `n` (from 1) of the popup menu that opens (复制播放代码's: 1 the iframe, 2 the script); false when
// none opens within 5 s.
bool ChoosePopupItem(int n);

// The file-name box of a file dialog (Open or Save); null when it is not found.
HWND FileNameBox(HWND dialog);

// "2.切片" into `out` with 切片时间 4, the run expected to end well with no notice; the run box's text once it has.
std::string SegmentInto(Torvane& app, const std::string& out);

// A cell of a list view (report view) in another process, in UTF-8.
std::string ListCellText(HWND list, int row, int column);

// The shell's folder browser: selects the item of `path` in its tree and confirms it.
bool ChooseInFolderBrowser(HWND browser, const std::string& path);
bool CancelBox(HWND box);

}  // namespace e2e
