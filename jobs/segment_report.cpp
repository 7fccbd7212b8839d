/*
 * Reads back what a segmentation wrote and words the result for the user: ReadPlaylist pairs each
 * segment URI with its #EXTINF duration, PlaylistHundredths adds those up, and SegmentSummary,
 * OversizeNotice and SparseKeyframeNotice report sizes in MB against the 20 MB limit and the
 * interval. Both notices end in the same remedy, converting the video.
 */
#include "jobs/segment_report.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace torvane {

double ExtinfSeconds(std::string_view value) {
    // The copy is capped at 32 characters and ends in a NUL for strtod, which stops at the comma
    // before the title: "10.010000,Intro" reads as 10.01.
    Text number(value.substr(0, std::min<size_t>(value.size(), 32)));
    double seconds = std::strtod(number.c_str(), nullptr);
    // A NaN fails both comparisons, so it falls to 0 like a negative or too large value.
    return seconds >= 0 && seconds < kLongestExtinf ? seconds : 0;
}

std::vector<PlaylistEntry> ReadPlaylist(std::string_view playlist) {
    std::vector<PlaylistEntry> entries;
    double seconds = 0;
    for (std::string_view line : SplitLines(playlist)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            // The duration waits for the next URI line and is cleared once used, so a URI without
            // its own #EXTINF gets 0.
            if (line.rfind("#EXTINF:", 0) == 0) seconds = ExtinfSeconds(line.substr(8));
            continue;
        }
        entries.push_back({Text(line), seconds});
        seconds = 0;
    }
    return entries;
}

Text MegaBytes(uint64_t bytes) {
    // Adding half a megabyte before dividing rounds to the nearest tenth: 1,572,864 bytes give 15
    // tenths, "1.5".
    uint64_t tenths = (bytes * 10 + kMegaByte / 2) / kMegaByte;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

Text SegmentSummary(size_t count, uint64_t totalBytes, uint64_t largestBytes) {
    return "切片完成：共 " + std::to_string(count) + " 个切片，总计 " + MegaBytes(totalBytes) + " MB，最大 " +
           MegaBytes(largestBytes) + " MB";
}

long long AdvisedInterval(long long intervalSeconds, uint64_t largestBytes) {
    if (intervalSeconds <= 0 || largestBytes == 0) return 1;
    // In whole numbers: S = floor(interval x 19 MB / largest), at least 1.
    unsigned long long s = static_cast<unsigned long long>(intervalSeconds) * 19 * kMegaByte / largestBytes;
    return std::max<long long>(1, static_cast<long long>(s));
}

namespace {

// What the segmentation's notices name as the remedy that always works: converting the video, which forces a
// keyframe every interval and caps the bitrate.
constexpr const char* kConvertRemedy = "在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成";

bool KeyframesTooSparse(double seconds, long long intervalSeconds) {
    // With a 4 s interval a 9.6 s segment passes 8 s and counts as too sparse; with no interval
    // set nothing does.
    return intervalSeconds > 0 && seconds > 2.0 * static_cast<double>(intervalSeconds);
}

const SegmentSize* Longest(const std::vector<SegmentSize>& segments) {
    const SegmentSize* longest = nullptr;
    // Strict > keeps the first of equally long segments.
    for (const SegmentSize& s : segments)
        if (!longest || s.seconds > longest->seconds) longest = &s;
    return longest;
}

Text Seconds(double seconds) {
    // Rounds to the nearest tenth: 9.96 s gives 100 tenths, "10.0".
    long long tenths = static_cast<long long>(seconds * 10 + 0.5);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

std::optional<Text> OversizeNotice(const std::vector<SegmentSize>& segments, long long intervalSeconds) {
    size_t over = 0;
    const SegmentSize* largest = nullptr;
    for (const SegmentSize& s : segments) {
        // Only the count looks at the limit; the largest segment by bytes supplies both the size
        // shown and the duration that picks the advice.
        if (s.bytes > kCdnFileLimit) ++over;
        if (!largest || s.bytes > largest->bytes) largest = &s;
    }
    if (over == 0) return std::nullopt;
    Text notice = "有 " + std::to_string(over) + " 个切片超过 20 MB（最大 " + MegaBytes(largest->bytes) +
                  " MB），jsDelivr 不会分发它们。";
    if (KeyframesTooSparse(largest->seconds, intervalSeconds))
        notice += Join({"视频的关键帧间隔过大，缩短切片间隔无效，请", kConvertRemedy, "。"});
    else
        notice += "请把切片间隔改为 " + std::to_string(AdvisedInterval(intervalSeconds, largest->bytes)) +
                  " 秒或更短后重新切片，或" + kConvertRemedy + "。";
    if (largest->bytes > kGitHubFileLimit) notice += "\r\n超过 100 MB 的文件无法推送到 GitHub。";
    return notice;
}

std::optional<Text> SparseKeyframeNotice(const std::vector<SegmentSize>& segments, long long intervalSeconds) {
    const SegmentSize* longest = Longest(segments);
    if (!longest || !KeyframesTooSparse(longest->seconds, intervalSeconds)) return std::nullopt;
    return Join({"切片时长不均：最长的切片有 ", Seconds(longest->seconds), " 秒，远超切片间隔 ",
                 std::to_string(intervalSeconds), " 秒，因为视频的关键帧间隔过大。如需均匀的切片，请",
                 kConvertRemedy, "。"});
}

long long PlaylistHundredths(const std::vector<PlaylistEntry>& entries) {
    double seconds = 0;
    // Example: three entries of 10.01 s sum to 30.03 s, returned as 3003.
    for (const PlaylistEntry& e : entries) seconds += e.seconds;
    // Each is below a year; only a sum of billions of them could pass what a long long holds.
    return seconds < 9.0e16 ? static_cast<long long>(seconds * 100 + 0.5) : 9000000000000000000LL;
}

}  // namespace torvane
