/*
 * Tests the texts that show a run's state: the run box's caption and the window title from the
 * phase, the percent and the exit code, and whether an HLS playlist is finished.
 */
#include "jobs/run_status.h"

#include <gtest/gtest.h>

using namespace torvane;

// Only Running shows the percent, in the caption and the title alike, and 0% is still shown. The
// other phases ignore the percent, and only ExitCode prints the code, in full as an unsigned
// number.
TEST(RunStatus, CaptionsAndTitles) {
    struct Case {
        RunPhase phase;
        std::optional<int> percent;
        unsigned long code;
        const char *caption, *title;
    } cases[] = {
        {RunPhase::Idle, std::nullopt, 0, "运行框", "Torvane"},
        {RunPhase::Running, std::nullopt, 0, "运行框（运行中）", "Torvane"},
        {RunPhase::Running, 0, 0, "运行框（运行中 0%）", "0% - Torvane"},
        {RunPhase::Running, 57, 0, "运行框（运行中 57%）", "57% - Torvane"},
        {RunPhase::Done, 100, 0, "运行框（完成）", "Torvane"},
        {RunPhase::Failed, 40, 0, "运行框（失败）", "Torvane"},
        {RunPhase::ExitCode, std::nullopt, 3, "运行框（失败，退出码 3）", "Torvane"},
        {RunPhase::ExitCode, std::nullopt, 3221225477UL, "运行框（失败，退出码 3221225477）", "Torvane"},
        {RunPhase::Stopped, 10, 0, "运行框（已停止）", "Torvane"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCaption(c.phase, c.percent, c.code), c.caption);
        EXPECT_EQ(WindowTitle(c.phase, c.percent), c.title);
    }
}

// A playlist is complete when its last line that is not blank is #EXT-X-ENDLIST. CR and lines of
// spaces after it are passed over, and a final line end is not required. A segment after the
// ENDLIST, or an empty text, is not complete.
TEST(RunStatus, APlaylistIsCompleteWhenItsLastLineEndsIt) {
    struct Case {
        const char* text;
        bool complete;
    } cases[] = {
        {"#EXTM3U\n#EXTINF:4.0,\nclip000.ts\n#EXT-X-ENDLIST\n", true},
        {"#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXT-X-ENDLIST\r\n\r\n  \r\n", true},
        {"#EXTM3U\n#EXT-X-ENDLIST", true},
        {"#EXTM3U\n#EXTINF:4.0,\nclip000.ts\n", false},
        {"#EXT-X-ENDLIST\nclip001.ts\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaylistComplete(c.text), c.complete) << c.text;
}
