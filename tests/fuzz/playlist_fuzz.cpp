// A playlist fetched from any address (检查链接): the check's reader, the segment list, the subtitle renditions a
// master declares and the resolving of what it names against the playlist's address.
#include "jobs/ladder.h"
#include "jobs/segment_report.h"
#include "jobs/subtitles.h"
#include "link/cdn_link.h"
#include "link/playlist_check.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = fuzz::Bytes(data, size);
    FetchedPlaylist list = ReadFetchedPlaylist(body);
    for (const PlaylistEntry& entry : list.entries) {
        Text url = ResolveUri("https://cdn.example.com/gh/u/r@1/hls/playlist.m3u8", entry.uri);
        (void)CleanName(entry.uri);
        (void)SplitUrl(url);
    }
    (void)SampleIndices(list.entries.size(), kAskedSegmentLimit);
    for (const SubtitleRendition& r : SubtitleRenditions(body)) {
        if (r.uri.empty()) __builtin_trap();  // a rendition without a URI is none
        (void)ResolveUri("https://cdn.example.com/gh/u/r@1/hls/playlist.m3u8", r.uri);
        (void)CleanName(r.uri);
    }
    // A master declaring them again: every stream gains the group, nothing else is lost.
    (void)WithSubtitles(body, {{{"zh-Hans", "x"}, "a.m3u8"}});
    (void)IsMasterPlaylist(body);
    (void)PlaylistHundredths(ReadPlaylist(body));
    return 0;
}
