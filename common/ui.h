// What every subsystem shares on the Win32 side: notices, the clipboard, fatal errors, component texts.
#pragma once

#include <windows.h>

#include <vector>

#include "common/encoding.h"
#include "common/text.h"

namespace torvane {

// A notice: caption "信息：", one OK button, no icon, task-modal. Of the program's own words (936), or made with
// names (UTF-16: Own(...) + Wide(name)), which it shows whole.
void ShowInfoBox(std::string_view own);
void ShowInfoBox(std::wstring_view text);

// Puts a UTF-8 text (a command, a link) on the clipboard as CF_UNICODETEXT, which the system also offers as
// CF_TEXT to programs that ask for that. Failures are silent: a clipboard held elsewhere keeps its content.
void CopyToClipboard(std::string_view utf8);

// Shows the error box and ends the process with exit code -1. No window event runs from its start on, so
// nothing is saved.
[[noreturn]] void ReportFatalError(const FatalError& error);

// True once ReportFatalError has started; window procedures then only hand messages to the default procedure.
bool FatalErrorRaised();

// Places of fatal errors in the box's last line: the unit of the program, then the site in it.
enum FatalUnit { kUnitApp = 1, kUnitJobs = 2, kUnitConsole = 3, kUnitLink = 4, kUnitMemory = 9 };

// StartErrorReason with the system's own text for `code` and `subject` (a name), in UTF-8.
Text StartErrorReason(DWORD code, std::string_view subject);

// Puts a file written whole beside `file` in its place, written through to the disk. Another program that has
// `file` open for a moment (a virus scanner, a backup, something reading it) makes the move fail with a sharing
// violation: it is tried again for up to half a second before it counts as failed.
bool PutInPlace(const Text& temporary, const Text& file);
// Writes the file whole: through "<path>.tmp", then put in place; a full disk or a crash leaves the earlier file as
// it was, and no temporary file.
bool WriteWholeFile(const Text& path, std::string_view bytes);

// A caption or title of the program's own words (936).
Text ReadWindowText(HWND hwnd);
void WriteWindowText(HWND hwnd, std::string_view own);
// The same for a caption or title that is shown again and again while a run goes on: written only when it
// changed, as every write repaints it (and a title goes out to the window manager). No notifications hang on
// these: never for a box's text.
void ShowWindowText(HWND hwnd, std::string_view own);
void ShowWindowText(HWND hwnd, const std::wstring& text);
// What a box holds and is given, as a name (UTF-8), whole also in a box created as a Unicode window.
Text ReadName(HWND box);
void WriteName(HWND box, std::string_view utf8);

// A top-level window a modal window disabled, and whether it was enabled before.
struct NotedWindow {
    HWND hwnd;
    bool enabled;
};

// Notes and disables the top-level windows of this thread for which `take` holds, for a modal window's time.
std::vector<NotedWindow> DisableTopLevelWindows(bool (*take)(HWND));
// Gives each noted window that still exists its enabled state back, and empties the list.
void RestoreWindows(std::vector<NotedWindow>& noted);

// Keyboard handling every window of the program gives before a key reaches the focused component: Esc closes
// the top-level window, Tab and Shift+Tab move among tab stops. Returns true when the message was used.
bool HandleWindowKeys(MSG& msg);

// Marks a top-level window as one whose keys HandleWindowKeys looks after.
void AdoptWindowKeys(HWND topLevel);

}  // namespace torvane
