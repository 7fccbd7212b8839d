#include "jobs/selection.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/ui.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

constexpr const char* kMp4Filter = "mp4文件（*.mp4）|*.mp4";

bool HasNoParent(HWND hwnd) { return !GetParent(hwnd); }

// Shows the Open dialog of the component; true when a file was chosen, its full path then in fileName.
bool RunOpenDialog(OpenDialogComponent& dialog, HWND owner) {
    Text filter = BuildOpenFilter(dialog.filter);
    char file[MAX_PATH] = {};
    lstrcpynA(file, dialog.fileName.c_str(), MAX_PATH);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    if (!dialog.initialFolder.empty()) ofn.lpstrInitialDir = dialog.initialFolder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) return false;
    dialog.fileName = file;
    return true;
}

bool IsFolder(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Text WithoutTrailingSlash(Text folder) {
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool HasFfmpegExe(const Text& folder) { return IsFile(Join({WithoutTrailingSlash(folder), "\\ffmpeg.exe"})); }

// A folder for 程序目录 must hold ffmpeg.exe, or the first job would fail with cmd's "not a command".
void SetFfmpegFolder(MainWindow& window, const Text& folder) {
    if (!HasFfmpegExe(folder)) {
        ShowInfoBox("所选目录中没有ffmpeg.exe");
        return;
    }
    window.WriteText(MainPart::程序目录, folder);
}

void OpenMp4File(MainWindow& window, const Text& path) {
    window.WriteText(MainPart::视频目录, path);
    AppState& app = App();
    app.tsPath = DeriveTsPath(window.ReadText(MainPart::视频目录));
    Text name = PathFindFileNameA(app.tsPath.c_str());
    app.nameParts = SplitTsFileName(name);
    // A name without pieces cannot come from the dialog; it gives an empty video name rather than an error.
    window.WriteText(MainPart::视频名称, app.nameParts.empty() ? Text() : app.nameParts.front());
    window.openDialog().initialFolder = WithoutTrailingSlash(path.substr(0, FileNameStart(path)));
}

}  // namespace

Text BrowseForFolder(const Text& title) {
    HWND active = GetActiveWindow();
    if (!IsWindow(active)) active = nullptr;
    HWND foreground = GetForegroundWindow();
    std::vector<NotedWindow> noted = DisableTopLevelWindows(HasNoParent);

    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = active;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_EDITBOX;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info);

    RestoreWindows(noted);
    if (foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
    if (active && IsWindow(active)) SetActiveWindow(active);

    Text result;
    if (item) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(item, path) && path[0]) result = path;
        IMalloc* shellMalloc = nullptr;
        if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
            shellMalloc->Free(item);
            shellMalloc->Release();
        }
    }
    return result;
}

namespace {

// The folders of PATH, in order, without quotes or a trailing backslash.
TextList PathFolders() {
    TextList folders;
    char path[32768] = {};
    DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    if (length == 0 || length >= sizeof path) return folders;
    std::string_view rest(path, length);
    while (!rest.empty()) {
        size_t semicolon = rest.find(';');
        Text folder(rest.substr(0, semicolon));
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) folders.push_back(WithoutTrailingSlash(folder));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return folders;
}

bool FfmpegOnPath() {
    for (const Text& folder : PathFolders())
        if (HasFfmpegExe(folder)) return true;
    return false;
}

}  // namespace

Text FindFfmpegFolder(const Text& programFolder) {
    TextList candidates = {programFolder, Join({programFolder, "\\ffmpeg\\bin"})};
    for (Text& folder : PathFolders()) candidates.push_back(std::move(folder));
    for (const Text& folder : candidates)
        if (HasFfmpegExe(folder)) return folder;
    return "";
}

bool HoldsFfmpeg(const Text& folder) { return HasFfmpegExe(folder) || FfmpegOnPath(); }

// Cancel leaves the box as it was: emptying it would lose the remembered ffmpeg folder at the next save.
void OnLoadClicked(MainWindow& window) {
    Text folder = BrowseForFolder("选择ffmpeg.exe所在目录");
    if (!folder.empty()) SetFfmpegFolder(window, folder);
}

void OnChooseOutputClicked(MainWindow& window) {
    Text folder = BrowseForFolder("选择保存目录");
    if (!folder.empty()) window.WriteText(MainPart::保存目录, folder);
}

void OnOpenFileClicked(MainWindow& window) {
    OpenDialogComponent& dialog = window.openDialog();
    dialog.filter = kMp4Filter;
    if (!RunOpenDialog(dialog, window.hwnd())) return;
    OpenMp4File(window, dialog.fileName);
}

void OnDropped(MainWindow& window, unsigned count, const Text& name, std::optional<MainPart> group) {
    const char* refused = "请拖入一个mp4文件或文件夹";
    if (count != 1) {
        ShowInfoBox(refused);
        return;
    }
    // A name the ANSI code page cannot hold arrives with "?" in its place, and names no file.
    if (name.find('?') != Text::npos) {
        ShowInfoBox("文件名含有系统代码页无法表示的字符");
        return;
    }
    if (IsFolder(name)) {
        if (group == MainPart::分组框1)
            SetFfmpegFolder(window, name);
        else if (group == MainPart::分组框4)
            window.WriteText(MainPart::保存目录, name);
        else
            ShowInfoBox(refused);
        return;
    }
    std::string_view file = std::string_view(name).substr(FileNameStart(name));
    bool mp4 = file.size() > 4 && SamePathText(file.substr(file.size() - 4), ".mp4");
    if (!mp4 || !IsFile(name)) {
        ShowInfoBox(refused);
        return;
    }
    window.openDialog().fileName = name;
    OpenMp4File(window, name);
}

}  // namespace torvane
