// What a job's run leaves behind: whether it is whole, and how a stopped run's partial files go.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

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
    Text interval;      // the segment interval as typed, in seconds
    FILETIME started{};
};

// Done when ffmpeg exited with 0 and the result is whole (a TS file that is not empty; a playlist ended by
// #EXT-X-ENDLIST); ExitCode when it exited with another code (in `exitCode`); Failed when no ffmpeg ran or its
// result is not whole.
RunPhase JudgeRun(const JobOutputs& outputs, const RunOutcome& outcome, unsigned long& exitCode);

// The names of an earlier segmentation's files in `folder`: the playlist file and every videoName + 3 digits +
// ".ts" (the extension in any letter case).
TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName);

// What the segments of a segmentation that ended well come to: a line for the run box (the summary, or the first
// segment the playlist lists that is missing or empty), and the notice for segments the CDN will not serve.
struct SegmentCheck {
    bool whole = true;
    std::u16string line;
    std::optional<Text> notice;
};
SegmentCheck CheckSegments(const JobOutputs& outputs);

// Removes what a stopped run was writing, so that no later step takes it for complete: the TS file; or the
// playlist, its .tmp and the segments written since the run began. Nothing else is touched.
void RemovePartialOutputs(const JobOutputs& outputs);

}  // namespace torvane
