// What the run box's caption and the window title say about a run. Pure.
#pragma once

#include <optional>

#include "common/text.h"

namespace torvane {

enum class RunPhase {
    Idle,      // nothing has run yet
    Running,
    Done,      // ffmpeg exited with 0 and its result is whole
    Failed,    // no ffmpeg ran, or it exited with 0 but its result is not whole
    ExitCode,  // ffmpeg exited with a code other than 0
    Stopped,
};

// "运行框", "运行框（运行中）", "运行框（运行中 N%）", "运行框（完成）", "运行框（失败，退出码 N）", ...
Text RunCaption(RunPhase phase, std::optional<int> percent, unsigned long exitCode);
// "N% - Torvane" while a run with a known percentage goes on, else "Torvane".
Text WindowTitle(RunPhase phase, std::optional<int> percent);

// Whether a playlist's last line that is not empty (nor only blanks) is "#EXT-X-ENDLIST": ffmpeg writes it
// only once every segment is written.
bool PlaylistComplete(std::string_view playlist);

}  // namespace torvane
