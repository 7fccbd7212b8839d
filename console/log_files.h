// Names of the run logs, and which old ones go. Pure.
#pragma once

#include <vector>

#include "common/text.h"

namespace torvane {

// "yyyyMMdd-HHmmss".
Text LogStamp(int year, int month, int day, int hour, int minute, int second);
// "<stamp>-<kind>.log", or "<stamp>-<kind>-<n>.log" for the n-th log of that second (n ≥ 2).
Text LogFileName(std::string_view stamp, std::string_view kind, int n);
// Of the names in the log folder, the logs beyond the `keep` newest (oldest first). Only names of the form
// LogFileName gives are ever counted or chosen, so nothing else in the folder is touched.
TextList LogsToDelete(const TextList& names, size_t keep);

}  // namespace torvane
