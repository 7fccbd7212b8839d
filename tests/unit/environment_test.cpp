/*
 * Checks MergeEnvironment, which folds name/value pairs into a NUL-separated environment block. An
 * existing name, matched in any letter case, is replaced in place using the addition's spelling,
 * and later duplicates are dropped. New names are appended at the end in the order given.
 */
#include "console/environment.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Each entry ends in a NUL and the block gets one more. Block with no entries would give a single
// NUL, which is why the empty cases write Text(2, '\0') instead.
Text Block(std::initializer_list<const char*> entries) {
    Text block;
    for (const char* e : entries) block += Text(e) + '\0';
    return block + '\0';
}

}  // namespace

TEST(MergeEnvironment, SetsReplacesAndKeepsTheRest) {
    struct Case {
        const char* name;
        Text block;
        std::vector<std::pair<Text, Text>> additions;
        Text merged;
    } cases[] = {
        {"appended", Block({"=C:=C:\\v", "PATH=C:\\w", "TEMP=C:\\t"}), {{"GIT_TERMINAL_PROMPT", "0"}},
         Block({"=C:=C:\\v", "PATH=C:\\w", "TEMP=C:\\t", "GIT_TERMINAL_PROMPT=0"})},
        {"replaced in place, in any letter case", Block({"Path=C:\\w", "LC_ALL=zh_CN", "X=1"}),
         {{"LC_ALL", "C"}, {"PATH", "C:\\git;C:\\w"}},
         Block({"PATH=C:\\git;C:\\w", "LC_ALL=C", "X=1"})},
        {"a name that only starts the same", Block({"LC_ALL_X=1"}), {{"LC_ALL", "C"}}, Block({"LC_ALL_X=1", "LC_ALL=C"})},
        {"an empty value", Block({"A=1"}), {{"A", ""}}, Block({"A="})},
        {"twice in the block", Block({"A=1", "a=2"}), {{"A", "3"}}, Block({"A=3"})},
        {"nothing to add", Block({"A=1"}), {}, Block({"A=1"})},
        {"an empty block", Text(2, '\0'), {{"A", "1"}}, Block({"A=1"})},
        {"an empty block, nothing added", Text(2, '\0'), {}, Text(2, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeEnvironment(c.block, c.additions), c.merged) << c.name;
}
