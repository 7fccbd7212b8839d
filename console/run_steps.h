// A run of several programs, one after another, into one run box (a publication: stage, commit, push). Pure:
// what a step is, and which comes next after it ended with an exit code.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"

namespace torvane {

struct RunStep {
    Text program;    // the program's full path
    Text arguments;  // its command line after the program's name, already quoted
    Text shown;      // the line the run box shows before the step's output, as a console would show it
    // Where an exit code leads: to the step of that index, or, for kEnd, to the end of the run, which went
    // well. A code not listed ends the run there with that code; unless listed otherwise, 0 leads to the next
    // step (or the end after the last one).
    std::vector<std::pair<unsigned long, size_t>> next;
};

inline constexpr size_t kEnd = static_cast<size_t>(-1);

struct StepOutcome {
    bool failed = false;         // the run ends with the step's exit code
    std::optional<size_t> next;  // the step to run next; none: the run has ended
};

StepOutcome NextStep(const std::vector<RunStep>& steps, size_t current, unsigned long exitCode);

}  // namespace torvane
