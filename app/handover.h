// Paths handed to Torvane by Windows: on its command line (a drop on torvane.exe or a shortcut, 发送到, 打开方式)
// and, from a second start, through the first. One Torvane per user and program folder: a second start hands its
// paths to the first, brings it to the front and ends, without touching pz.ini or batch.queue.
#pragma once

#include <windows.h>

#include "common/handle.h"
#include "common/text.h"

namespace torvane {

// The paths on the command line after the program's own name, as CommandLineToArgvW splits them (UTF-8).
TextList CommandLinePaths();

// The program folder's mutex, held for the program's life by the first Torvane.
class FirstInstance {
public:
    // False when another Torvane of this user holds it for this program folder.
    bool Claim(const Text& programFolder);

private:
    UniqueHandle mutex_;
};

// The owner window's title, by which a second start finds the first.
Text InstanceWindowName(const Text& programFolder);

// The second start: hands `paths` (possibly none) to the first and lets it come to the front. False, after a
// notice, when the first could not be reached within a few seconds (it hangs, or is ending).
bool HandToFirst(const Text& programFolder, const TextList& paths);

// The owner window's procedure: it takes what a second start hands over and gives it to the main window when
// that can take it (no modal question up; for one MP4, no job running), retrying until then.
LRESULT CALLBACK OwnerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Paths of this start's own command line, taken as a second start's are.
void HandOver(HWND owner, const TextList& paths);

}  // namespace torvane
