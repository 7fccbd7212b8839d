// What both jobs do once their checks have passed.
#pragma once

#include <optional>

#include "common/text.h"
#include "jobs/job_run.h"

namespace torvane {

class MainWindow;

// Refuses a command that could not be composed safely, or that cmd.exe would change (a defined %NAME%), with a
// notice; otherwise makes it the last command, runs it in the ffmpeg folder with its output in the run box
// and its complete output in a log of `logKind`, and copies it to the clipboard.
void LaunchJobCommand(MainWindow& window, std::optional<Text> command, JobOutputs outputs, const char* logKind);

}  // namespace torvane
