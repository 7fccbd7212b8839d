// What a finished segmentation made, told in terms of what the CDN will serve. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"

namespace torvane {

// A segment as the playlist lists it.
struct PlaylistEntry {
    Text uri;
    double seconds = 0;  // its #EXTINF duration; 0 when none precedes it
};

// A segment's duration from what follows "#EXTINF:"; anything but a number of seconds from 0 to a year (a
// negative, infinite or not-a-number value, or none) reads as 0.
inline constexpr double kLongestExtinf = 31536000.0;
double ExtinfSeconds(std::string_view value);

// The segments a playlist lists, in order: every line that is neither empty nor a tag or comment ("#..."), with
// the duration of the #EXTINF before it. CR LF and LF line ends; a URI keeps its blanks.
std::vector<PlaylistEntry> ReadPlaylist(std::string_view playlist);

inline constexpr uint64_t kMegaByte = 1048576;
// The CDN serves a file of a repository up to 20 MB; GitHub takes none over 100 MB.
inline constexpr uint64_t kCdnFileLimit = 20 * kMegaByte;
inline constexpr uint64_t kGitHubFileLimit = 100 * kMegaByte;

// Bytes in MB (1,048,576 bytes) with one decimal, rounded to the nearest: "30.0".
Text MegaBytes(uint64_t bytes);

// "切片完成：共 N 个切片，总计 X MB，最大 Y MB".
Text SegmentSummary(size_t count, uint64_t totalBytes, uint64_t largestBytes);

// The segment interval to advise: the largest whole number of seconds, at least 1, with
// S <= interval x 19 MB / largest, so that segments cut that often stay under the limit with a margin.
long long AdvisedInterval(long long intervalSeconds, uint64_t largestBytes);

struct SegmentSize {
    uint64_t bytes;
    double seconds;  // its #EXTINF
};

// The notice for segments the CDN will not serve; none when every one is within 20 MB. It advises a shorter
// interval, or converting the video, which caps its bitrate. When the largest segment lasts more than twice the
// interval, its keyframes are too far apart for a shorter interval to help, and the notice says so and advises
// converting alone.
std::optional<Text> OversizeNotice(const std::vector<SegmentSize>& segments, long long intervalSeconds);

// The notice for segments much longer than the interval (one lasts more than twice as long): the video's
// keyframes are too far apart for even segments, which converting the video mends. None otherwise.
std::optional<Text> SparseKeyframeNotice(const std::vector<SegmentSize>& segments, long long intervalSeconds);

// The seconds the segments of a playlist last together, in hundredths.
long long PlaylistHundredths(const std::vector<PlaylistEntry>& entries);

}  // namespace torvane
