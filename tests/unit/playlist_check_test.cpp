/*
 * Tests how the link check reads a fetched playlist body into a FetchedPlaylist.
 * ReadFetchedPlaylist classifies the body by kind and, within the limits, keeps its entries.
 * SampleIndices and SegmentsToAsk choose which segments to request, and CleanName makes segment
 * names fit for a status line.
 */
#include "link/playlist_check.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Builds large bodies for the size and entry-count limits.
Text Repeated(const Text& line, size_t times) {
    Text text;
    for (size_t i = 0; i < times; ++i) text += line;
    return text;
}

}  // namespace

TEST(FetchedPlaylist, WhatTheCheckMakesOfABody) {
    using Kind = FetchedPlaylist::Kind;
    // Entries are the parsed entries. Count is the total found, which is checked only when the
    // limit is exceeded.
    struct Case {
        const char* name;
        Text body;
        Kind kind;
        size_t entries, count;
    } cases[] = {
        {"media", "#EXTM3U\n#EXTINF:4.0,\na.ts\n#EXTINF:4.0,\nb.ts\n#EXT-X-ENDLIST\n", Kind::Media, 2, 2},
        {"with a BOM and CR LF", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:4,\r\na.ts\r\n", Kind::Media, 1, 1},
        {"no segments (the storage check's file)", "#EXTM3U\n#EXT-X-ENDLIST\n", Kind::Media, 0, 0},
        {"master", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n234p/a.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\n720p/a.m3u8\n",
         Kind::Master, 2, 2},
        {"a page", "<html><body>Not Found</body></html>\n", Kind::NotPlaylist, 0, 0},
        {"bytes", Text("\x00\x01\xFF\xFEgarbage.ts\n", 15), Kind::NotPlaylist, 0, 0},
        {"empty", "", Kind::NotPlaylist, 0, 0},
        {"the tag not first", "\n#EXTM3U\na.ts\n", Kind::NotPlaylist, 0, 0},
        {"over the size bound", "#EXTM3U\n" + Text(kFetchedPlaylistLimit, 'a'), Kind::TooLarge, 0, 0},
        {"at the size bound", "#EXTM3U\n" + Text(kFetchedPlaylistLimit - 8, '#'), Kind::Media, 0, 0},
        {"200,000 segments", "#EXTM3U\n" + Repeated("s.ts\n", 200000), Kind::TooManyEntries, 0, 200000},
        {"the most segments", "#EXTM3U\n" + Repeated("s.ts\n", kPlaylistEntryLimit), Kind::Media,
         kPlaylistEntryLimit, kPlaylistEntryLimit},
        {"too many renditions", "#EXTM3U\n" + Repeated("#EXT-X-STREAM-INF:BANDWIDTH=1\nr.m3u8\n", kRungLimit + 1),
         Kind::TooManyEntries, 0, kRungLimit + 1},
    };
    // "#EXTM3U\n" is 8 bytes, so the at-bound body is exactly kFetchedPlaylistLimit bytes and
    // still parses, while 8 bytes past it is TooLarge. Past the entry limit no entries are kept,
    // but the count still reports all 200000.
    for (const Case& c : cases) {
        FetchedPlaylist list = ReadFetchedPlaylist(c.body);
        EXPECT_EQ(list.kind, c.kind) << c.name;
        EXPECT_EQ(list.entries.size(), c.entries) << c.name;
        if (c.kind == Kind::TooManyEntries) {
            EXPECT_EQ(list.count, c.count) << c.name;
        }
    }
    // A URI keeps its space, and an unparsable duration such as "nan" reads as 0 seconds.
    FetchedPlaylist media = ReadFetchedPlaylist("#EXTM3U\n#EXTINF:4.5,\na b.ts\n#EXTINF:nan,\nc.ts\n");
    ASSERT_EQ(media.entries.size(), 2u);
    EXPECT_EQ(media.entries[0].uri, "a b.ts");
    EXPECT_DOUBLE_EQ(media.entries[0].seconds, 4.5);
    EXPECT_DOUBLE_EQ(media.entries[1].seconds, 0);
    // Any STREAM-INF tag marks a master, whatever its attributes.
    EXPECT_TRUE(ReadFetchedPlaylist("#EXTM3U\n" + Repeated("#EXT-X-STREAM-INF:B=1\nr.m3u8\n", 30)).master);
}

TEST(FetchedPlaylist, WhichSegmentsAreAskedFor) {
    struct Case {
        size_t total, limit;
        std::vector<size_t> indices;
    } cases[] = {
        {0, 300, {}},
        {3, 300, {0, 1, 2}},
        {5, 5, {0, 1, 2, 3, 4}},
        {10, 4, {0, 3, 6, 9}},
        {200000, 2, {0, 199999}},
        {7, 1, {0}},
        {7, 0, {}},
    };
    // The picks are spread evenly and include the first and last segment: 10 of 4 steps by
    // (10-1)/(4-1)=3, giving 0,3,6,9. A limit of 1 keeps only 0, and 0 keeps nothing.
    for (const Case& c : cases) EXPECT_EQ(SampleIndices(c.total, c.limit), c.indices) << c.total << " of " << c.limit;
    std::vector<size_t> many = SampleIndices(200000, kAskedSegmentLimit);
    ASSERT_EQ(many.size(), kAskedSegmentLimit);
    EXPECT_EQ(many.front(), 0u);
    EXPECT_EQ(many.back(), 199999u);
    for (size_t i = 1; i < many.size(); ++i) EXPECT_LT(many[i - 1], many[i]);

    // Across a master's renditions: an even share each, never fewer than a playlist's first and last.
    using Asked = std::vector<std::pair<size_t, size_t>>;
    // Pairs are (rendition, segment). With a roomy limit every segment of both renditions is asked
    // for.
    EXPECT_EQ(SegmentsToAsk({2, 3}, 300), (Asked{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(SegmentsToAsk({100, 100}, 4), (Asked{{0, 0}, {0, 99}, {1, 0}, {1, 99}}));
    // A share of 1 each is raised to the first and last segment, so 6 are asked for despite a
    // limit of 3.
    EXPECT_EQ(SegmentsToAsk({100, 100, 100}, 3), (Asked{{0, 0}, {0, 99}, {1, 0}, {1, 99}, {2, 0}, {2, 99}}));
    EXPECT_EQ(SegmentsToAsk({1000, 1000, 1000, 1000}, kAskedSegmentLimit).size(), kAskedSegmentLimit);
    EXPECT_TRUE(SegmentsToAsk({}, 300).empty());
}

TEST(FetchedPlaylist, NamesCleanedForTheStatus) {
    struct Case {
        const char* name;
        Text raw, clean;
    } cases[] = {
        {"plain", "clip001.ts", "clip001.ts"},
        {"CJK and emoji kept", u8"旅行🎉000.ts", u8"旅行🎉000.ts"},
        {"control characters left out", "a\x01\x1b[31mb\x7f.ts", "a[31mb.ts"},
        {"direction marks left out", u8"a\u202Egnp.ts", "agnp.ts"},
        {"bytes that are no UTF-8", "a\xFF\xC0\x80.ts", "a???.ts"},
        {"an unfinished sequence", "a.ts\xE6\x97", "a.ts??"},
        {"cut in the middle", Text(100, 'a') + "000.ts", Text(40, 'a') + u8"…" + Text(13, 'a') + "000.ts"},
        {"megabytes long", Text(4 << 20, 'x') + "-end.ts", Text(40, 'x') + u8"…" + Text(12, 'x') + "-end.ts"},
        {"long, its middle left out though the rest is short",
         "a" + Text(300, '\x01') + "MIDDLE" + Text(300, '\x02') + "b.ts", u8"a…b.ts"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanName(c.raw), c.clean) << c.name;
}
