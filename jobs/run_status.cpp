/*
 * Turns a run's state and ffmpeg's times into what the window shows: the run box caption, the
 * title, clock times, a notice for input read short, and whether an HLS playlist is finished.
 */
#include "jobs/run_status.h"

#include <algorithm>
#include <string>

namespace torvane {

Text RunCaption(RunPhase phase, std::optional<int> percent, unsigned long exitCode) {
    switch (phase) {
    case RunPhase::Idle: return "运行框";
    case RunPhase::Running:
        return percent ? "运行框（运行中 " + std::to_string(*percent) + "%）" : Text("运行框（运行中）");
    case RunPhase::Done: return "运行框（完成）";
    case RunPhase::Failed: return "运行框（失败）";
    case RunPhase::ExitCode: return "运行框（失败，退出码 " + std::to_string(exitCode) + "）";
    case RunPhase::Stopped: return "运行框（已停止）";
    }
    return "运行框";
}

Text WindowTitle(RunPhase phase, std::optional<int> percent) {
    if (phase == RunPhase::Running && percent) return std::to_string(*percent) + "% - Torvane";
    return "Torvane";
}

Text ClockText(long long hundredths) {
    // Adding 50 rounds to the nearest second and negatives count as 0: 6149 hundredths give 61 s,
    // "1:01"; 359950 give 3600 s, "1:00:00".
    long long seconds = (std::max(0LL, hundredths) + 50) / 100;
    auto two = [](long long n) { return Text(n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds >= 3600) return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

std::optional<Text> IncompleteInputLine(std::optional<long long> processed, std::optional<long long> total) {
    if (!processed || !total) return std::nullopt;
    long long missing = *total - *processed;
    // Both gaps must be passed: of a total of 60000 hundredths, 58000 processed leaves 2000, over
    // 100 and 2000 x 50 > 60000, so a line; 59000 leaves 1000 x 50 = 50000, within 2 %, so none.
    if (missing <= 100 || missing * 50 <= *total) return std::nullopt;
    return Join({"输入文件不完整：只处理了 ", ClockText(*processed), " / 共 ", ClockText(*total)});
}

bool PlaylistComplete(std::string_view playlist) {
    size_t end = playlist.size();
    while (end > 0) {
        // CR and LF each end a line, so CR LF leaves an empty line between them that the loop
        // skips.
        size_t start = playlist.find_last_of("\r\n", end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view line = playlist.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (!line.empty()) return line == "#EXT-X-ENDLIST";
        end = start == 0 ? 0 : start - 1;
    }
    return false;
}

}  // namespace torvane
