/*
 * Picks the step after one ends. A listed exit code's target wins, an unlisted nonzero code fails
 * the run, and 0 otherwise moves to the next step.
 */
#include "console/run_steps.h"

namespace torvane {

StepOutcome NextStep(const std::vector<RunStep>& steps, size_t current, unsigned long exitCode) {
    const RunStep& step = steps[current];
    for (const auto& [code, index] : step.next) {
        if (code != exitCode) continue;
        // An out-of-range index ends the run without failure, just as kEnd does.
        if (index == kEnd || index >= steps.size()) return {false, std::nullopt};
        return {false, index};
    }
    if (exitCode != 0) return {true, std::nullopt};
    if (current + 1 < steps.size()) return {false, current + 1};
    return {false, std::nullopt};
}

}  // namespace torvane
