// What a job's run leaves behind: whether it is whole, and how a stopped run's partial files go.
#pragma once

#include <windows.h>

#include "common/text.h"
#include "console/console_run.h"
#include "jobs/run_status.h"

namespace torvane {

// The files a job writes, noted when it is launched (the boxes may change while it runs).
struct JobOutputs {
    enum class Kind { Ts, Segments } kind = Kind::Ts;
    Text tsPath;        // the TS job's output
    Text playlistPath;  // the segmentation's playlist
    Text folder;        // the segmentation's output folder
    Text videoName;     // its segments are videoName + 3 digits + ".ts"
    FILETIME started{};
};

// Done when ffmpeg exited with 0 and the result is whole (a TS file that is not empty; a playlist ended by
// #EXT-X-ENDLIST); ExitCode when it exited with another code (in `exitCode`); Failed when no ffmpeg ran or its
// result is not whole.
RunPhase JudgeRun(const JobOutputs& outputs, const RunOutcome& outcome, unsigned long& exitCode);

// Removes what a stopped run was writing, so that no later step takes it for complete: the TS file; or the
// playlist, its .tmp and the segments written since the run began. Nothing else is touched.
void RemovePartialOutputs(const JobOutputs& outputs);

}  // namespace torvane
