// How far ffmpeg has got, read from what it prints. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvane {

// A time of ffmpeg's form HH:MM:SS.xx (any number of hour digits, any number of fraction digits) at the start
// of `text`, in hundredths of a second; none for anything else, "N/A" included. A leading minus reads as 0.
std::optional<long long> ParseFfmpegTime(std::string_view text);

// How far a run has got: the first input's duration and the time of the last progress report, in hundredths
// of a second; each none until ffmpeg has printed it (a duration of "N/A" stays none).
struct RunTimes {
    std::optional<long long> duration, time;
};

// What one of rclone's JSON log lines (--use-json-log) says of the transfer: bytes done and to do, and the
// percent. None for a line without statistics.
struct TransferStats {
    uint64_t bytes = 0, totalBytes = 0;
    int percent = 0;
};
std::optional<TransferStats> ReadRcloneStats(std::string_view line);

class ProgressTracker {
public:
    // One line of output, as it ended (by CR or LF). The first "Duration: " seen is the first input's;
    // every "time=" is a progress report. A line of rclone's JSON statistics is an upload's progress instead.
    void OnLine(std::string_view line);
    // The whole percent of the last report over the first input's duration, 0 to 100; none while either is
    // unknown or the duration is N/A or zero.
    std::optional<int> Percent() const;
    RunTimes Times() const { return {duration_, time_}; }

private:
    bool durationSeen_ = false;
    std::optional<int> transferPercent_;
    std::optional<long long> duration_, time_;
};

}  // namespace torvane
