// "1.TS": remuxes the chosen MP4 into the TS file beside it, converting what browsers cannot play. Pure: what
// the boxes must hold, and the job once the command is known.
#pragma once

#include "common/text.h"
#include "jobs/job.h"

namespace torvane {

// The notices for boxes "1.TS" cannot start with, one a problem, in the order they are shown; none when the
// job can go on. `tsPath` is the path derived when the MP4 was opened; the boxes are read as they are.
TextList TsNotices(const Text& tsPath, const Text& mp4Box, const Text& ffmpegFolderBox);

// The job that runs `command` in the ffmpeg folder and writes `tsPath`, its first line `preface`.
Job TsJob(Text command, const Text& tsPath, const Text& ffmpegFolder, Text preface);

}  // namespace torvane
