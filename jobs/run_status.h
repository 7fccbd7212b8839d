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

// A time in hundredths of a second as "M:SS", or "H:MM:SS" from an hour on, rounded to the nearest second.
Text ClockText(long long hundredths);

// "输入文件不完整：只处理了 M:SS / 共 M:SS" when a run processed less of its input than the input lasts (by more
// than a second and more than 2 %): a file cut short, which ffmpeg reads to its end without an error. None
// when either time is unknown.
std::optional<Text> IncompleteInputLine(std::optional<long long> processed, std::optional<long long> total);

// Whether a playlist's last line that is not empty (nor only blanks) is "#EXT-X-ENDLIST": ffmpeg writes it
// only once every segment is written.
bool PlaylistComplete(std::string_view playlist);

}  // namespace torvane
