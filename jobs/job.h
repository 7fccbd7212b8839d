// A job as the main window runs it: what is typed into the interpreter and where, what it writes, and so what
// is checked when it ends. Plain data; the window runs it in the run box and hands the outcome back to jobs/.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"
#include "console/run_steps.h"
#include "jobs/previews.h"
#include "jobs/subtitles.h"

namespace torvane {

// A rung of "多码率输出" as a segmentation writes it: its playlist and segments in <folder>\<name>, named as they
// are without rungs.
struct RungFiles {
    Text name;
    int width = 0, height = 0;  // as shown
    Text fps;                   // as ffmpeg prints it; empty when not known
};

// The files a job writes, noted when it is launched (the boxes may change while it runs).
struct JobOutputs {
    enum class Kind { Ts, Segments, Publish, Upload } kind = Kind::Ts;
    Text tsPath;                // the TS job's output, written under TsPartPath until it has ended well
    Text playlistPath;          // the segmentation's playlist
    Text folder;                // the segmentation's output folder, where a publication is made
    Text videoName;             // the segments are videoName + 3 digits + ".ts"
    Text interval;              // the segment interval as typed, in seconds
    // The segmentation's MP4, in hundredths of a second, as ffmpeg read it before the run: the segments must
    // cover it, whatever the TS holds. None when the MP4 is gone or its duration unknown: the TS's own counts.
    std::optional<long long> mp4Duration;
    uint64_t started = 0;       // when the job was launched, as a FILETIME
    // 多码率输出: the rungs, lowest first, the top rung last; playlistPath is then the master playlist, written by
    // Torvane once every rung is whole. Empty: the segments are beside the playlist.
    std::vector<RungFiles> rungs;
    // The poster and seek previews the command makes beside the playlist; none: it makes none (no picture).
    std::optional<PreviewPlan> previews;
    // Where the page beside the playlist loads its player from: the CDN (its base, "https://cdn.jsdelivr.net") that
    // serves npm packages; whoever launches a cut sets it.
    Text playerBase;
    // The subtitles made into renditions beside the playlist once the cut is whole (a stream of the MP4 written by
    // the run itself); empty: none, and the cut's files are exactly those without subtitles.
    std::vector<SubtitleSource> subtitles;
};

struct Job {
    JobOutputs outputs;
    Text command;        // one line for the interpreter; for steps, what they run, a line each (the clipboard's)
    std::vector<RunStep> steps;  // instead of the interpreter: these programs, one after another
    Text workingFolder;  // the interpreter's (or the steps') working folder
    Text logKind;        // the kind in the log's name: "ts", "hls", "git"
    Text preface;        // Torvane's own first lines of the run box (UTF-8, "\r\n" between); none when empty
    std::vector<std::pair<Text, Text>> environment;  // set for the interpreter on top of Torvane's own
    // The verdict's notice goes to whoever started the job rather than into a box: a batch runs unattended.
    bool noticeToCaller = false;
};

}  // namespace torvane
