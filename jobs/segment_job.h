// "2.切片": cuts the TS file into HLS segments and a playlist. Pure: what the boxes must hold, and the job.
#pragma once

#include "common/text.h"
#include "jobs/job.h"
#include "jobs/ladder.h"

namespace torvane {

// The boxes the segmentation reads, as they are.
struct SegmentBoxes {
    Text mp4, folder, interval, ffmpegFolder, playlist, videoName;
};

// The notices for empty boxes, one for each in the order they are shown; none when every box the command
// needs is filled (the MP4 box is not one of them, but is named when another is empty).
TextList SegmentNotices(const SegmentBoxes& boxes);

// The job that runs `command` in the ffmpeg folder, writing the playlist and segments of `boxes`.
Job SegmentJob(Text command, const SegmentBoxes& boxes);

// The files of each rung of a ladder whose pictures run at `fps` (as ffmpeg prints it), lowest first.
std::vector<RungFiles> RungFilesOf(const std::vector<Rung>& rungs, const Text& fps);

}  // namespace torvane
