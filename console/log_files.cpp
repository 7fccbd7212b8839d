/*
 * Names run logs from a stamp, a kind and a count within the second, and chooses old logs to
 * delete by parsing folder names back, sorting them by stamp then count and keeping the newest.
 */
#include "console/log_files.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace torvane {

namespace {

struct LogName {
    Text stamp;  // sorts as the time it was made
    long long n;
    Text name;
};

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<LogName> ParseLogName(const Text& name) {
    std::string_view s = name;
    // Twenty characters cover stamp, dash and ".log", so the indexing below stays in range; an
    // empty kind fails later.
    if (s.size() < 20 || s.substr(s.size() - 4) != ".log") return std::nullopt;
    if (!AllDigits(s.substr(0, 8)) || s[8] != '-' || !AllDigits(s.substr(9, 6)) || s[15] != '-') return std::nullopt;
    std::string_view rest = s.substr(16, s.size() - 20);
    size_t dash = rest.find('-');
    std::string_view kind = rest.substr(0, dash);
    if (kind != "ts" && kind != "hls" && kind != "git") return std::nullopt;
    long long n = 1;
    if (dash != std::string_view::npos) {
        std::string_view digits = rest.substr(dash + 1);
        // Nine digits at most keep stoll in range; a name without a count is its second's first
        // log, n 1.
        if (!AllDigits(digits) || digits.size() > 9) return std::nullopt;
        n = std::stoll(Text(digits));
    }
    return LogName{Text(s.substr(0, 15)), n, name};
}

}  // namespace

Text LogStamp(int year, int month, int day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", year, month, day, hour, minute, second);
    return text;
}

Text LogFileName(std::string_view stamp, std::string_view kind, int n) {
    Text name = Join({stamp, "-", kind});
    if (n > 1) name += "-" + std::to_string(n);
    return name + ".log";
}

TextList LogsToDelete(const TextList& names, size_t keep) {
    std::vector<LogName> logs;
    for (const Text& name : names)
        if (auto log = ParseLogName(name)) logs.push_back(*log);
    std::sort(logs.begin(), logs.end(), [](const LogName& a, const LogName& b) {
        // Fixed-width stamps sort as text in time order; n orders the logs of one second.
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
    });
    TextList old;
    // With five logs and keep 2, i runs 0 to 2, choosing the three oldest.
    for (size_t i = 0; i + keep < logs.size(); ++i) old.push_back(logs[i].name);
    return old;
}

}  // namespace torvane
