/*
 * Tests how log file names are built from a time stamp, a kind and a counter, and which logs
 * LogsToDelete picks to remove. LogsToDelete counts only names it recognises as its own logs and
 * removes the oldest of them beyond the number kept.
 */
#include "console/log_files.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(LogFiles, NamesCarryTheTimeTheKindAndACounter) {
    EXPECT_EQ(LogStamp(2026, 1, 2, 3, 4, 5), "20260102-030405");
    // A counter of 1 adds nothing to the name; 2 and above are added after the kind.
    EXPECT_EQ(LogFileName("20260102-030405", "ts", 1), "20260102-030405-ts.log");
    EXPECT_EQ(LogFileName("20260102-030405", "hls", 2), "20260102-030405-hls-2.log");
}

TEST(LogFiles, OnlyTheOldestOfOurOwnLogsGo) {
    TextList names = {"20260102-030405-ts.log", "20260102-030405-ts-2.log", "20260102-030405-ts-10.log",
                      "20251231-235959-hls.log", "notes.txt", "20260102-030405-mp4.log", "2026-ts.log",
                      "20260102-030406-hls.log"};
    // Five names count: the three ts logs and the two hls logs. The mp4 name, the short stamp and
    // notes.txt are not among them. Keeping 3 removes the 2 oldest, oldest first. Within one stamp
    // the counterless name is oldest, so -2 and -10 stay.
    EXPECT_EQ(LogsToDelete(names, 3), (TextList{"20251231-235959-hls.log", "20260102-030405-ts.log"}));
    EXPECT_TRUE(LogsToDelete(names, 20).empty());
    // Keeping none removes every one of the five counted logs.
    EXPECT_EQ(LogsToDelete(names, 0).size(), 5u);
    // A publication's log counts among them.
    names.push_back("20250101-000000-git.log");
    EXPECT_EQ(LogsToDelete(names, 5), (TextList{"20250101-000000-git.log"}));
}
