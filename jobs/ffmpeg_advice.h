// What ffmpeg's usual failures mean, in the user's words. Pure.
#pragma once

#include <optional>

#include "common/text.h"

namespace torvane {

// The line below a failed ffmpeg run that says in Chinese what went wrong, from what ffmpeg printed (UTF-8, as
// ffmpeg 4.1 and current versions word it): no space left on the disk, no permission (a read-only folder, or a
// file another program holds open), no such file or folder, input that is not a video ffmpeg can read. The
// first cause in the table that the output names wins, so that a full disk is not reported as the invalid data
// it leaves behind. None for anything else.
std::optional<Text> FfmpegAdvice(std::string_view output);

}  // namespace torvane
