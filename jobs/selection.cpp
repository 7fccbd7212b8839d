#include "jobs/selection.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "common/ui.h"
#include "jobs/publish.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

bool HasNoParent(HWND hwnd) { return !GetParent(hwnd); }

}  // namespace

bool IsFolder(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryExists(const Text& path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(path.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return true;
}

Text WithoutTrailingSlash(Text folder) {
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool HasFfmpegExe(const Text& folder) { return IsFile(Join({WithoutTrailingSlash(folder), "\\ffmpeg.exe"})); }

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

}  // namespace

Text FindFfmpegFolder(const Text& programFolder) {
    TextList candidates = {programFolder, Join({programFolder, "\\ffmpeg\\bin"})};
    for (Text& folder : PathFolders()) candidates.push_back(std::move(folder));
    for (const Text& folder : candidates)
        if (HasFfmpegExe(folder)) return folder;
    return "";
}

bool HoldsFfmpeg(const Text& folder) { return !FfmpegExe(folder).empty(); }

namespace {

Text Variable(const char* name) {
    char value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? Text(value) : Text();
}

// The names of the folders in `folder` that match `pattern`.
TextList Folders(const Text& folder, const char* pattern) {
    TextList names;
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(Join({folder, "\\", pattern}).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(data.cFileName);
    } while (FindNextFileA(found, &data));
    FindClose(found);
    return names;
}

}  // namespace

Text FindGit() {
    for (const Text& folder : PathFolders())
        if (IsFile(Join({folder, "\\git.exe"}))) return Join({folder, "\\git.exe"});
    Text programFiles = Variable("ProgramFiles"), localAppData = Variable("LOCALAPPDATA");
    TextList candidates;
    if (!programFiles.empty()) candidates.push_back(Join({programFiles, "\\Git\\cmd\\git.exe"}));
    if (!localAppData.empty()) {
        candidates.push_back(Join({localAppData, "\\Programs\\Git\\cmd\\git.exe"}));
        Text desktop = Join({localAppData, "\\GitHubDesktop"});
        Text newest = NewestAppFolder(Folders(desktop, "app-*"));
        if (!newest.empty()) candidates.push_back(Join({desktop, "\\", newest, "\\resources\\app\\git\\cmd\\git.exe"}));
    }
    for (const Text& git : candidates)
        if (IsFile(git)) return git;
    return "";
}

Text FfmpegExe(const Text& folder) {
    if (HasFfmpegExe(folder)) return Join({WithoutTrailingSlash(folder), "\\ffmpeg.exe"});
    for (const Text& f : PathFolders())
        if (HasFfmpegExe(f)) return Join({f, "\\ffmpeg.exe"});
    return "";
}

}  // namespace torvane
