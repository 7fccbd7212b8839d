// Starting a program without an interpreter, hidden, inside a run's job object.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "common/handle.h"
#include "common/text.h"

namespace torvane {

// A new job object that kills every process in it when its last handle is closed; none when it could not be
// made.
UniqueHandle NewKillOnCloseJob();

// Starts `program` (its full path) with `arguments` (already quoted) in `folder` (empty: Torvane's current one)
// and `environment` (a block; empty: Torvane's own), all UTF-8, hidden, with nothing to read and its output and errors
// into `output`, and puts it into `job` before it runs, so that nothing it starts escapes the job. The
// process's handle; none when it could not be started, and then `error` gets the system's error code.
UniqueHandle StartInJob(const Text& program, const Text& arguments, const Text& folder, const Text& environment,
                        HANDLE output, HANDLE job, DWORD& error);

// This process's environment with `additions` set (a name that is there already gets the new value), as a block
// in UTF-8 (StartInJob and a run give it to the program in UTF-16); empty when there are no additions, for
// "Torvane's own".
Text EnvironmentWith(const std::vector<std::pair<Text, Text>>& additions);

}  // namespace torvane
