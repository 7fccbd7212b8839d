// What 2.切片 reads back of what ffmpeg wrote: the playlist (segments, durations, made a VOD playlist) and the
// first bytes of a segment (its codecs, for the master playlist).
#include "jobs/ladder.h"
#include "jobs/run_status.h"
#include "jobs/segment_report.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::Bytes(data, size);
    std::vector<PlaylistEntry> entries = ReadPlaylist(bytes);
    (void)PlaylistHundredths(entries);
    std::vector<SegmentSize> sizes;
    for (const PlaylistEntry& e : entries) sizes.push_back({e.uri.size() * 1048576ULL, e.seconds});
    (void)OversizeNotice(sizes, 10);
    (void)SparseKeyframeNotice(sizes, 10);
    (void)AsVodPlaylist(bytes);
    (void)PlaylistComplete(bytes);
    (void)SegmentCodecs(bytes);
    return 0;
}
