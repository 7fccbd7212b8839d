// The file that keeps a run's complete output.
#pragma once

#include "common/handle.h"
#include "common/text.h"

namespace torvane {

// Creates "<folder>\<yyyyMMdd-HHmmss>-<kind>.log" (with -2, -3 ... when that name is taken), making the folder
// when it is missing, and deletes all but the 20 newest logs there. Its full path goes to `path`. None when the
// folder or the file cannot be made: the run goes on without a log.
UniqueHandle CreateRunLog(const Text& folder, const Text& kind, Text& path);

}  // namespace torvane
