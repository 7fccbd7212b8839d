// The program's private window messages: the only way a worker thread reaches the user-interface thread.
#pragma once

#include <windows.h>

namespace torvane {

// Posted by a run's output pump to the main window when its sink holds something the run box does not show yet
// (text, a new percentage, the end of the output) and the window was not told of it already. wParam: 0.
// lParam: the OutputSink*; a sink that is not the run box's current one is ignored, so the pointer is only
// compared, never followed, until it is known to be alive. Nothing is to be freed.
inline constexpr UINT WM_APP_OUTPUT_READY = WM_APP + 1;

// Posted by the main window to itself while the run box is behind its sink, so that each edit of the box
// comes after the messages already queued (the user's input among them). wParam, lParam: 0.
inline constexpr UINT WM_APP_OUTPUT_FLUSH = WM_APP + 2;

// Posted once by a run's watcher thread when every process of the run has ended and its output has been read
// to the end. wParam: 0. lParam: the ConsoleRun*, which the window owns; a run that is no longer the window's
// current one is ignored. Nothing is to be freed.
inline constexpr UINT WM_APP_RUN_ENDED = WM_APP + 3;

// Posted once by a CaptureRun's watcher thread (or by its start, when the program could not be started) when
// the program has ended and its output is read. wParam: 0. lParam: the CaptureRun*, which the window owns; one
// that is no longer the window's current capture is ignored. Nothing is to be freed.
inline constexpr UINT WM_APP_CAPTURE_ENDED = WM_APP + 4;

// Posted by a link check's worker to the link window after each segment it has asked for. wParam: the
// segments asked for so far. lParam: how many the playlist lists. Nothing is to be freed.
inline constexpr UINT WM_APP_CHECK_PROGRESS = WM_APP + 5;

// Posted once by a link check's worker when it has its answer. wParam: 0. lParam: the LinkCheck*, which the
// link window owns; one that is no longer the window's current check is ignored. Nothing is to be freed.
inline constexpr UINT WM_APP_CHECK_ENDED = WM_APP + 6;

// Posted by the owner window to itself when a second start of Torvane has handed it paths (WM_COPYDATA, which is
// sent, and may arrive while a modal question runs its own loop), and again by its timer while they wait for the
// program to be free to take them. wParam, lParam: 0. The paths wait in the app's own list.
inline constexpr UINT WM_APP_HANDED_PATHS = WM_APP + 7;

}  // namespace torvane
