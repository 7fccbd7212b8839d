// What 检查链接 makes of a playlist fetched from any address, within bounds: the address may be a typo, a broken
// server or someone hostile, and the check must end, in little memory, with a status a person can read. Pure.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "common/text.h"
#include "jobs/segment_report.h"

namespace torvane {

// Bytes read of one playlist; a larger one is refused unread (a 10-second segment takes about 30 bytes of a
// playlist, so this is some 1,500 hours of video).
inline constexpr size_t kFetchedPlaylistLimit = 4 * 1048576;
// Segments one playlist may list, and renditions one master may list; more are refused.
inline constexpr size_t kPlaylistEntryLimit = 50000;
inline constexpr size_t kRungLimit = 20;
// Segments asked for in one check; of a longer video some are asked for, the first and last of each playlist
// always, the rest spread evenly between them.
inline constexpr size_t kAskedSegmentLimit = 300;
// The whole check, whatever the host does; a single request step has 15 seconds within it.
inline constexpr int kCheckSeconds = 90;

struct FetchedPlaylist {
    enum class Kind { Media, Master, NotPlaylist, TooLarge, TooManyEntries } kind = Kind::NotPlaylist;
    std::vector<PlaylistEntry> entries;  // Media: its segments; Master: its renditions
    size_t count = 0;                    // TooManyEntries: how many it lists
    bool master = false;                 // it lists renditions (#EXT-X-STREAM-INF), whatever its kind
};

// `body` as the check read it, at most kFetchedPlaylistLimit + 1 bytes (one more tells it was larger). A playlist
// begins with "#EXTM3U" (after a UTF-8 BOM, if any); a master is one with "#EXT-X-STREAM-INF:".
FetchedPlaylist ReadFetchedPlaylist(std::string_view body);

// Which of `total` items to ask for when at most `limit` may be: all of them, or `limit` spread evenly from the
// first to the last, in order.
std::vector<size_t> SampleIndices(size_t total, size_t limit);

// Which segments of each playlist to ask for (the playlist's place in `counts`, then the segment's), when
// playlists of these counts are checked together and at most `limit` segments may be asked for: each playlist
// gets an even share, never fewer than its first and last.
std::vector<std::pair<size_t, size_t>> SegmentsToAsk(const std::vector<size_t>& counts, size_t limit);

// A name from a fetched playlist as a status line may show it: well-formed UTF-8 (a byte that is not becomes
// "?"), without control characters or characters that turn the direction of text, and cut to `maxChars`
// characters with "…" in the middle, so that both its start and its extension show.
Text CleanName(std::string_view name, size_t maxChars = 60);

}  // namespace torvane
