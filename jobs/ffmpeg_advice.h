// What ffmpeg's usual failures mean, in the user's words. Pure.
#pragma once

#include <optional>

#include "common/text.h"

namespace torvane {

// The line below a failed ffmpeg run that says in Chinese what went wrong, from what ffmpeg printed (UTF-8, as
// ffmpeg 4.1 and current versions word it): no space left on the disk, no permission (a read-only folder, or a
// file another program holds open), no such file or folder, input that is not a video ffmpeg can read. The
// first cause in the table that the output names wins, so that a full disk is not reported as the invalid data
// it leaves behind. ffmpeg for Windows often cannot tell a full disk: its C library reports the failed write as
// "Invalid argument"; so `outputDiskFull`, the caller's finding that the disk of the output has next to no room
// left, counts as a full disk too. None for anything else.
std::optional<Text> FfmpegAdvice(std::string_view output, bool outputDiskFull);

// The same line, but only for a failure of the system underneath (a full disk, no permission, a file or folder
// gone): a run whose own checks have named a symptom already (a rung's playlist missing, too few segments) still
// needs the cause, which is one of these.
std::optional<Text> FfmpegSystemAdvice(std::string_view output, bool outputDiskFull);

// Below this many free bytes after a failed run, the output's disk counts as full: no disk has that little room
// unless something filled it.
inline constexpr unsigned long long kDiskFullBelow = 1024 * 1024;

}  // namespace torvane
