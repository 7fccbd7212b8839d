/*
 * Tests NextStep, which chooses the step after a finished one from its exit code and each step's
 * table of exit codes to steps.
 */
#include "console/run_steps.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(NextStep, ZeroGoesOnOtherCodesEndUnlessListed) {
    // Stage; see whether anything changed (0: nothing, so no commit; 1: changes); commit; push.
    std::vector<RunStep> steps(4);
    // Only step 1 has a table. A code the table does not hold goes on to the following step when
    // it is 0 and fails otherwise, and going past the last step gives nullopt without failing.
    steps[1].next = {{0, 3}, {1, 2}};
    struct Case {
        size_t current;
        unsigned long code;
        bool failed;
        std::optional<size_t> next;
    } cases[] = {
        {0, 0, false, 1},  {0, 128, true, std::nullopt}, {1, 0, false, 3}, {1, 1, false, 2},
        {1, 129, true, std::nullopt}, {2, 0, false, 3}, {2, 1, true, std::nullopt}, {3, 0, false, std::nullopt},
        {3, 1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        StepOutcome o = NextStep(steps, c.current, c.code);
        EXPECT_EQ(o.failed, c.failed) << c.current << " " << c.code;
        EXPECT_EQ(o.next, c.next) << c.current << " " << c.code;
    }
    // A code sent to kEnd ends the run without a next step, and a listed nonzero code such as 5 is
    // then no failure.
    steps[0].next = {{0, kEnd}, {5, kEnd}};
    EXPECT_EQ(NextStep(steps, 0, 0).next, std::nullopt);
    EXPECT_FALSE(NextStep(steps, 0, 5).failed);
}
