/*
 * Wraps the Windows shell's Open, Save and folder dialogs and looks for files and tools on disk.
 * Paths travel as UTF-8 and become UTF-16 only at each API call (Wide, WidePath), coming back
 * through Utf8. The tool searches share PathFolders, which reads PATH afresh on every call, and
 * try their candidates in a fixed order, returning the first that exists. BrowseForFolder disables
 * the program's top-level windows for as long as the browser is open, then restores them and the
 * activation.
 */
#include "jobs/selection.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "common/ui.h"
#include "jobs/publish.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

// Picks the windows DisableTopLevelWindows disables: those without a parent.
bool HasNoParent(HWND hwnd) { return !GetParent(hwnd); }

}  // namespace

bool IsFolder(const Text& path) {
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, which would otherwise read as having every
    // flag set, the directory flag included.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const Text& path) {
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryExists(const Text& path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAW data;
    // Only whether a first match is found counts, so the search handle is closed at once.
    HANDLE found = FindFirstFileW(WidePath(path).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return true;
}

// A trailing backslash is dropped first, so "C:\ff\" and "C:\ff" both test "C:\ff\ffmpeg.exe".
bool HasFfmpegExe(const Text& folder) { return IsFile(Join({WithoutTrailingSlash(folder), "\\ffmpeg.exe"})); }

TextList RunFileDialog(const FileDialog& dialog) {
    std::wstring filter = Own(BuildOpenFilter(dialog.filter));  // the NULs between its parts convert as they are
    // Room for long paths and for many names.
    std::wstring buffer = Wide(dialog.name);
    // At least 65536 characters, and always one more than the starting name, so the name is
    // followed by a NUL.
    buffer.resize(std::max<size_t>(buffer.size() + 1, 65536), L'\0');
    std::wstring folder = Wide(dialog.folder);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog.owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    if (!folder.empty()) ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = dialog.extension;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                (dialog.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST) | (dialog.several ? OFN_ALLOWMULTISELECT : 0);
    // The dialog returns false for Cancel and for errors alike; both give no paths.
    if (!(dialog.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return {};
    // One file: its path. Several: the folder, then each name, each ended by a NUL, and a NUL more.
    std::wstring first = buffer.c_str();
    const wchar_t* next = buffer.c_str() + first.size() + 1;
    // Without `several`, or when only one file was picked, the first string is already the full
    // path.
    if (!dialog.several || !*next) return {Utf8(first)};
    TextList paths;
    // Example: a buffer of "C:\v", "a.mp4", "b.mp4" gives "C:\v\a.mp4" and "C:\v\b.mp4".
    for (; *next; next += wcslen(next) + 1) paths.push_back(Utf8(first + L"\\" + next));
    return paths;
}

bool RunOpenDialog(OpenDialogComponent& dialog, HWND owner) {
    // The fields fill owner, filter, folder and name in that order; save and several stay false,
    // so this is a single-file Open.
    TextList chosen = RunFileDialog({owner, dialog.filter, dialog.initialFolder, dialog.fileName});
    if (chosen.empty()) return false;
    // The first path replaces fileName, so the next use starts with it.
    dialog.fileName = chosen.front();
    return true;
}

namespace {

// Selects the folder in lParam (UTF-16) once the browser is ready.
int CALLBACK SelectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
    // With wParam TRUE the lParam is read as a path string, not an item list; it is the UTF-16
    // text BrowseForFolder passes in.
    if (message == BFFM_INITIALIZED && data) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

Text BrowseForFolder(const Text& title, const Text& initialFolder) {
    // The active and foreground windows are noted before any window is disabled, since disabling
    // can move the activation; both are given back after the browser closes.
    HWND active = GetActiveWindow();
    if (!IsWindow(active)) active = nullptr;
    HWND foreground = GetForegroundWindow();
    std::vector<NotedWindow> noted = DisableTopLevelWindows(HasNoParent);

    wchar_t displayName[MAX_PATH] = {};
    std::wstring heading = Own(title);
    BROWSEINFOW info{};
    info.hwndOwner = active;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = heading.c_str();
    info.ulFlags = BIF_EDITBOX;
    std::wstring initial = initialFolder.empty() ? std::wstring() : WidePath(initialFolder);
    if (!initial.empty()) {
        info.lpfn = SelectInitialFolder;
        // `initial` lives until SHBrowseForFolderW returns, so the pointer the callback receives
        // stays valid while the browser is open.
        info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    }
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);

    // Windows are enabled again before reactivating, as a disabled window cannot be activated.
    RestoreWindows(noted);
    if (foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
    if (active && IsWindow(active)) SetActiveWindow(active);

    Text result;
    if (item) {
        // 32768 characters hold the longest extended path; an item with no file-system path fails
        // the call or gives an empty string, leaving the result empty.
        std::wstring path(32768, L'\0');
        if (SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) && path[0])
            result = Utf8(path.c_str());
        IMalloc* shellMalloc = nullptr;
        // The item list belongs to the shell's allocator and is freed through it, whether or not
        // it had a path.
        if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
            shellMalloc->Free(item);
            shellMalloc->Release();
        }
    }
    return result;
}

namespace {

// An environment variable's value (UTF-8); empty when it is not set.
Text Variable(const char* name) {
    std::wstring wideName = Wide(name);
    // With no buffer the call returns the length needed including the NUL; 0 means the variable is
    // not set.
    DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) return "";
    std::wstring value(length, L'\0');
    length = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    // The second call returns the length without the NUL, so the resize drops the terminator.
    value.resize(length);
    return Utf8(value);
}

// The folders of PATH, in order, without quotes or a trailing backslash.
TextList PathFolders() {
    TextList folders;
    Text path = Variable("PATH");
    std::string_view rest(path);
    while (!rest.empty()) {
        size_t semicolon = rest.find(';');
        Text folder(rest.substr(0, semicolon));
        // Quotes around a folder, as in "C:\Program Files\x" written with quotes, are removed so a
        // file name can be joined to it.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
        // Empty pieces, as from ";;" or a trailing ";", are skipped.
        if (!folder.empty()) folders.push_back(WithoutTrailingSlash(folder));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return folders;
}

}  // namespace

Text FindFfmpegFolder(const Text& programFolder) {
    // The program folder and its ffmpeg\bin come before PATH, so a copy beside the program wins
    // over one found on PATH.
    TextList candidates = {programFolder, Join({programFolder, "\\ffmpeg\\bin"})};
    for (Text& folder : PathFolders()) candidates.push_back(std::move(folder));
    for (const Text& folder : candidates)
        if (HasFfmpegExe(folder)) return folder;
    return "";
}

// Unlike HasFfmpegExe, this also counts a copy on PATH.
bool HoldsFfmpeg(const Text& folder) { return !FfmpegExe(folder).empty(); }

namespace {

// The names of the folders in `folder` that match `pattern`.
TextList Folders(const Text& folder, const char* pattern) {
    TextList names;
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\", pattern})).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        // Only folders are kept; files that match the pattern are skipped.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(Utf8(data.cFileName));
    } while (FindNextFileW(found, &data));
    FindClose(found);
    return names;
}

}  // namespace

Text FindGit() {
    // PATH comes first; the fixed install locations are tried only when no folder on PATH holds
    // git.exe.
    for (const Text& folder : PathFolders())
        if (IsFile(Join({folder, "\\git.exe"}))) return Join({folder, "\\git.exe"});
    Text programFiles = Variable("ProgramFiles"), localAppData = Variable("LOCALAPPDATA");
    TextList candidates;
    if (!programFiles.empty()) candidates.push_back(Join({programFiles, "\\Git\\cmd\\git.exe"}));
    if (!localAppData.empty()) {
        candidates.push_back(Join({localAppData, "\\Programs\\Git\\cmd\\git.exe"}));
        Text desktop = Join({localAppData, "\\GitHubDesktop"});
        // NewestAppFolder chooses among the app-* folders; an empty answer, as when there are
        // none, adds no candidate.
        Text newest = NewestAppFolder(Folders(desktop, "app-*"));
        if (!newest.empty()) candidates.push_back(Join({desktop, "\\", newest, "\\resources\\app\\git\\cmd\\git.exe"}));
    }
    for (const Text& git : candidates)
        if (IsFile(git)) return git;
    return "";
}

Text FindRclone(const Text& chosenFolder, const Text& programFolder) {
    TextList candidates;
    // A chosen folder leads; the empty check below also skips the program folder when it is empty.
    if (!chosenFolder.empty()) candidates.push_back(WithoutTrailingSlash(chosenFolder));
    candidates.push_back(programFolder);
    for (Text& folder : PathFolders()) candidates.push_back(std::move(folder));
    for (const Text& folder : candidates)
        if (!folder.empty() && IsFile(Join({folder, "\\rclone.exe"}))) return Join({folder, "\\rclone.exe"});
    return "";
}

Text FfmpegExe(const Text& folder) {
    // The folder's own copy comes before PATH, the order in which cmd.exe finds a program.
    if (HasFfmpegExe(folder)) return Join({WithoutTrailingSlash(folder), "\\ffmpeg.exe"});
    for (const Text& f : PathFolders())
        if (HasFfmpegExe(f)) return Join({f, "\\ffmpeg.exe"});
    return "";
}

}  // namespace torvane
