#include "console/run_progress.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/text.h"

namespace torvane {

namespace {

// Digits at `at`, at least one; their value saturates rather than overflows.
std::optional<long long> Digits(std::string_view text, size_t& at, size_t maxDigits = 12) {
    size_t start = at;
    long long value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        if (at - start < maxDigits) value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start) return std::nullopt;
    return value;
}

// A whole number after `key` in `text` from `from` on; none when the key is not there.
std::optional<uint64_t> NumberAfter(std::string_view text, std::string_view key, size_t from) {
    size_t at = text.find(key, from);
    if (at == std::string_view::npos) return std::nullopt;
    at += key.size();
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    return std::strtoull(std::string(text.substr(at, 24)).c_str(), nullptr, 10);
}

}  // namespace

std::optional<TransferStats> ReadRcloneStats(std::string_view line) {
    size_t stats = line.find("\"stats\":{");
    if (stats == std::string_view::npos) return std::nullopt;
    // The statistics' own keys come in order, before those of each transfer under way.
    auto bytes = NumberAfter(line, "\"bytes\":", stats);
    auto total = NumberAfter(line, "\"totalBytes\":", stats);
    if (!bytes || !total) return std::nullopt;
    TransferStats s{*bytes, *total, 0};
    s.percent = *total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(100, *bytes * 100 / *total));
    return s;
}

std::optional<long long> ParseFfmpegTime(std::string_view text) {
    size_t at = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    auto hours = Digits(text, at);
    if (!hours || at >= text.size() || text[at++] != ':') return std::nullopt;
    auto minutes = Digits(text, at);
    if (!minutes || at >= text.size() || text[at++] != ':') return std::nullopt;
    auto seconds = Digits(text, at);
    if (!seconds) return std::nullopt;
    long long hundredths = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        while (at < text.size() && IsDigit(text[at])) {
            if (at - start < 2) hundredths = hundredths * 10 + (text[at] - '0');
            ++at;
        }
        if (at - start == 1) hundredths *= 10;
    }
    if (negative) return 0;
    return ((*hours * 60 + *minutes) * 60 + *seconds) * 100 + hundredths;
}

void ProgressTracker::OnLine(std::string_view line) {
    if (auto stats = ReadRcloneStats(line)) {
        transferPercent_ = stats->percent;
        return;
    }
    if (!durationSeen_) {
        size_t at = line.find("Duration: ");
        if (at != std::string_view::npos) {
            durationSeen_ = true;
            duration_ = ParseFfmpegTime(line.substr(at + 10));
        }
    }
    size_t at = line.rfind("time=");
    if (at != std::string_view::npos) {
        if (auto t = ParseFfmpegTime(line.substr(at + 5))) time_ = t;
    }
}

std::optional<int> ProgressTracker::Percent() const {
    if (transferPercent_) return transferPercent_;
    if (!duration_ || *duration_ <= 0 || !time_) return std::nullopt;
    // A time past the duration is the end. Below it, a time of ffmpeg's form (up to twelve digits of hours) may not
    // fit a long long times 100: then the duration is divided instead.
    if (*time_ >= *duration_) return 100;
    long long percent = *time_ <= LLONG_MAX / 100 ? *time_ * 100 / *duration_ : *time_ / (*duration_ / 100);
    return static_cast<int>(std::clamp(percent, 0LL, 100LL));
}

}  // namespace torvane
