// The one program-wide record, and the program folder.
#pragma once

#include <windows.h>

#include "common/text.h"

namespace torvane {

struct AppState {
    Text tsPath;         // derived when an MP4 is opened (a name: UTF-8, as every name inside)
    TextList nameParts;  // the pieces of the TS file name
    Text lastCommand;    // the command either job launched last
    // The run itself (its job, pipes, processes and pump) belongs to the main window, which shows it.
};

// Only valid between InitAppState and FreeAppState, and only on the user-interface thread.
AppState& App();

void InitAppState();
void FreeAppState();

// Routines run once, in the order registered, at the normal end of the program.
void RegisterExitRoutine(void (*routine)());
void RunExitRoutines();

// The folder of the program's executable (UTF-8), never ending in a backslash. Set once at start-up.
const Text& ProgramFolder();
void SetProgramFolder(Text folder);

// The hidden window that owns the program's modal windows, so they get no taskbar button of their own.
HWND OwnerWindow();
void SetOwnerWindow(HWND owner);

}  // namespace torvane
