// What steps 1 to 3 of the main window choose with: the shell's folder browser, the Open dialog, and where
// ffmpeg.exe is. Paths and names are UTF-8 (common/encoding.h).
#pragma once

#include <windows.h>

#include "common/text.h"

namespace torvane {

// The Open-file dialog component: invisible on the window, it keeps its file name between uses.
struct OpenDialogComponent {
    Text fileName;
    Text filter = "*.mp4";  // the program's own (936), in the form BuildOpenFilter takes
    Text initialFolder;  // the folder of the last MP4 opened, remembered in pz.ini; where the dialog starts
};

// Shows the Open dialog of the component, modal to `owner`; true when a file was chosen, its full path then in
// fileName.
bool RunOpenDialog(OpenDialogComponent& dialog, HWND owner);

// The shell's file dialog, modal to `owner`: Open (several files at once with `several`) or Save (asking before it
// replaces a file). `filter` is the program's own "desc|pattern"; `name` the file name it starts with, `folder`
// where. The chosen paths; none for Cancel.
struct FileDialog {
    HWND owner = nullptr;
    Text filter, folder, name;
    bool save = false, several = false;
    const wchar_t* extension = nullptr;  // added to a name typed without one
};
TextList RunFileDialog(const FileDialog& dialog);

// The shell's folder browser, modal for the whole program, with a title of the program's own (936), opened at
// `initialFolder` when one is given. Returns the chosen folder, or the empty text for Cancel and for an item that
// has no file-system path.
Text BrowseForFolder(const Text& title, const Text& initialFolder = "");

bool IsFolder(const Text& path);
bool IsFile(const Text& path);
// Whether a file or folder of that name is there; false for the empty text.
bool EntryExists(const Text& path);

// Whether the folder holds ffmpeg.exe.
bool HasFfmpegExe(const Text& folder);
// The first folder that holds ffmpeg.exe: the program's folder, its ffmpeg\bin, then each folder of PATH; empty
// when there is none.
Text FindFfmpegFolder(const Text& programFolder);
// The ffmpeg.exe a job run in `folder` starts: the one in the folder or, failing that, the first on PATH (as
// cmd.exe finds it); empty when there is none.
Text FfmpegExe(const Text& folder);
// Whether there is such an ffmpeg.exe.
bool HoldsFfmpeg(const Text& folder);

// The user's git.exe: the first on PATH, else Git for Windows' in %ProgramFiles%\Git\cmd or
// %LOCALAPPDATA%\Programs\Git\cmd, else the one the newest GitHub Desktop brings
// (%LOCALAPPDATA%\GitHubDesktop\app-<version>\resources\app\git\cmd). Empty when there is none.
Text FindGit();

// The user's rclone.exe: in the folder chosen for it (empty: none chosen), else beside torvane.exe, else the first
// on PATH. Empty when there is none.
Text FindRclone(const Text& chosenFolder, const Text& programFolder);

}  // namespace torvane
