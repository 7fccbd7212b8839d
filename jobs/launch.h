// What both jobs do once their checks have passed.
#pragma once

#include <optional>

#include "common/text.h"
#include "jobs/job_run.h"

namespace torvane {

class MainWindow;

// The command, unless the ffmpeg folder holds no ffmpeg.exe (nor does PATH), or the command could not be
// composed safely, or cmd.exe would change it (a defined %NAME%): then a notice says so and there is none.
std::optional<Text> CheckedCommand(MainWindow& window, std::optional<Text> command);

// Makes the command the last one, runs it in the ffmpeg folder with its output in the run box and its complete
// output in a log of `logKind`, and copies it to the clipboard.
void RunJobCommand(MainWindow& window, Text command, JobOutputs outputs, const char* logKind);

}  // namespace torvane
