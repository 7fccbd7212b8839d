/*
 * Tests reading ffmpeg's console output for progress. ParseFfmpegTime turns an "HH:MM:SS.ff"
 * timestamp into hundredths of a second. ProgressTracker takes each output line through OnLine,
 * keeps the first input's duration and the latest reported time, and Percent turns the two into a
 * whole percent.
 */
#include "console/run_progress.h"

#include <gtest/gtest.h>

using namespace torvane;

// Hours may run past two digits. Digits after the second decimal are cut, not rounded (1.999 gives
// 199), and a missing fraction is zero. A negative time gives 0 and text after the timestamp is
// ignored. "N/A", a two-part time and empty text give nullopt.
TEST(ParseFfmpegTime, ReadsHoursMinutesSecondsAndFractions) {
    struct Case {
        const char* text;
        std::optional<long long> hundredths;
    } cases[] = {
        {"00:00:00.00", 0},
        {"00:01:23.45 bitrate=", 8345},
        {"123:00:00.00", 123LL * 360000},  // hours over 99
        {"00:00:01.5", 150},
        {"00:00:01.999", 199},
        {"00:00:02", 200},
        {"-00:00:00.02", 0},
        {"N/A, start: 0", std::nullopt},
        {"00:01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFfmpegTime(c.text), c.hundredths) << c.text;
}

// Percent is time × 100 / duration rounded down and capped at 100, so 1 s of 3 s gives 33. It
// stays nullopt until both values are known, when the first Duration line reads N/A (later ones
// never replace it), and when the duration is zero. The cases with twelve digits of hours must not
// overflow the product by 100.
TEST(ProgressTracker, ThePercentOfTheLastReportOverTheFirstDuration) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::optional<int> percent;
    } cases[] = {
        {"no duration", {"frame=1 time=00:00:01.00 bitrate"}, std::nullopt},
        {"no report yet", {"  Duration: 00:00:20.00, start: 1.4, bitrate: 300 kb/s"}, std::nullopt},
        {"half", {"  Duration: 00:00:20.00, start: 1.4", "frame=1 time=00:00:10.00 bitrate"}, 50},
        {"whole percent, rounded down", {"Duration: 00:00:03.00,", "time=00:00:01.00"}, 33},
        {"the last report counts", {"Duration: 00:00:10.00,", "time=00:00:09.00", "time=00:00:02.00"}, 20},
        {"beyond the end", {"Duration: 00:00:10.00,", "time=00:00:12.00"}, 100},
        {"the first input's duration", {"Duration: 00:00:10.00,", "Duration: 00:01:40.00,", "time=00:00:05.00"}, 50},
        {"N/A gives none", {"Duration: N/A, bitrate: N/A", "Duration: 00:00:10.00,", "time=00:00:05.00"}, std::nullopt},
        {"zero duration", {"Duration: 00:00:00.00,", "time=00:00:05.00"}, std::nullopt},
        {"a report without a time keeps the last", {"Duration: 00:00:10.00,", "time=00:00:05.00", "time=N/A"}, 50},
        {"long clips", {"Duration: 100:00:00.00,", "time=50:00:00.00"}, 50},
        // Found by fuzzing: times of twelve digits of hours overflowed the product by 100.
        {"times past a long long's hundredths", {"Duration: 999999999999:00:00.00,", "time=999999999990:00:00.00"}, 99},
        {"a time far past the duration", {"Duration: 00:00:20.00,", "time=99999999999900:00:04.80"}, 100},
    };
    for (const Case& c : cases) {
        // A new tracker for each case, since it keeps its state across lines.
        ProgressTracker tracker;
        for (const char* l : c.lines) tracker.OnLine(l);
        EXPECT_EQ(tracker.Percent(), c.percent) << c.name;
    }
}
