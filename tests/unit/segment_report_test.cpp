/*
 * Tests the report made after segmenting. ReadPlaylist takes each segment's URI and EXTINF seconds
 * from a media playlist, and PlaylistHundredths sums them. The size helpers format megabytes,
 * advise a shorter interval, and build notices for segments over the CDN's 20 MB limit or much
 * longer than the interval. Each SegmentSize holds a segment's bytes, then its seconds, and the
 * notices take a list of them with the interval in seconds.
 */
#include "jobs/segment_report.h"

#include <gtest/gtest.h>

using namespace torvane;

// A duration belongs to the next URI line, even across blank lines, and a URI with no EXTINF
// before it gets 0. URIs keep their blanks, CR LF is accepted and the last line needs no line end.
// A duration that is out of range, negative, NaN or infinite reads as 0.
TEST(ReadPlaylist, TheSegmentsWithTheirDurations) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<const char*, double>> entries;
    } cases[] = {
        {"LF", "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.000000,\nclip000.ts\n#EXTINF:2.5,\nclip001.ts\n#EXT-X-ENDLIST\n",
         {{"clip000.ts", 4.0}, {"clip001.ts", 2.5}}},
        {"CR LF", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n#EXT-X-ENDLIST\r\n", {{"clip000.ts", 4.0}}},
        {"a URI with a blank", "#EXTINF:3,\n视频 名000.ts\n", {{"视频 名000.ts", 3.0}}},
        {"no ENDLIST, no last line end", "#EXTINF:3,\na.ts\n#EXTINF:1,\nb.ts", {{"a.ts", 3.0}, {"b.ts", 1.0}}},
        {"comments and blank lines", "#EXTM3U\n\n# a comment\n#EXTINF:3,\n\na.ts\n\n", {{"a.ts", 3.0}}},
        {"no EXTINF", "a.ts\n", {{"a.ts", 0.0}}},
        {"empty", "", {}},
        // Found by fuzzing: a duration that is no number of seconds summed to infinity or NaN, which then did not
        // fit the hundredths.
        {"durations that are none", "#EXTINF:1e308,\na.ts\n#EXTINF:-5,\nb.ts\n#EXTINF:nan,\nc.ts\n#EXTINF:inf,\nd.ts\n",
         {{"a.ts", 0}, {"b.ts", 0}, {"c.ts", 0}, {"d.ts", 0}}},
    };
    for (const Case& c : cases) {
        auto entries = ReadPlaylist(c.text);
        ASSERT_EQ(entries.size(), c.entries.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].uri, c.entries[i].first) << c.name;
            EXPECT_DOUBLE_EQ(entries[i].seconds, c.entries[i].second) << c.name;
        }
    }
}

TEST(SegmentReport, MegaBytesAndTheSummary) {
    EXPECT_EQ(MegaBytes(0), "0.0");
    EXPECT_EQ(MegaBytes(kMegaByte), "1.0");
    EXPECT_EQ(MegaBytes(kMegaByte * 3 / 2), "1.5");
    EXPECT_EQ(MegaBytes(1101005), "1.1");  // 1.05 MB is 1,101,004.8 bytes: a byte over rounds up
    EXPECT_EQ(MegaBytes(1101004), "1.0");  // a byte under rounds down
    EXPECT_EQ(MegaBytes(31457280), "30.0");
    // The summary takes the count, the total bytes and the largest segment's bytes.
    EXPECT_EQ(SegmentSummary(5, 3 * kMegaByte, kMegaByte), "切片完成：共 5 个切片，总计 3.0 MB，最大 1.0 MB");
}

// The advice is the interval × 19 MB / the largest segment, rounded down and at least 1. At 10 s
// with 20 MB that is 9.5, so 9; at 30 s with 30 MB it is 19; at 4 s with 19 MB it is 4; a zero
// interval gives 1.
TEST(SegmentReport, TheAdvisedIntervalLeavesAMargin) {
    struct Case {
        long long interval;
        uint64_t largest;
        long long advised;
    } cases[] = {
        {10, 20 * kMegaByte, 9},            // exactly 20 MB: 10 x 19 / 20 = 9.5
        {10, 20 * kMegaByte + 1, 9},        // just over
        {30, 30 * kMegaByte, 19},
        {10, 100 * kMegaByte, 1},           // 1.9
        {1, 25 * kMegaByte, 1},             // never below 1
        {10, 5000 * kMegaByte, 1},          // huge segments
        {4, 19 * kMegaByte, 4},
        {0, 30 * kMegaByte, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdvisedInterval(c.interval, c.largest), c.advised) << c.interval << " s, " << c.largest << " bytes";
}

// The notice counts the segments over 20 MB and shows the largest, with the interval from
// AdvisedInterval: 4 × 19 / 30 is 2.53, so 2 s. When the oversized segment lasts more than twice
// the interval, such as 25 s at 10, only re-encoding is advised. At exactly twice, 20 s at 10, a
// shorter interval is still advised: 10 × 19 / 40 is 4.75, so 4 s. A segment over 100 MB adds a
// second line after CR LF.
TEST(SegmentReport, TheNoticeForSegmentsTheCdnWillNotServe) {
    const uint64_t mb = kMegaByte;
    struct Case {
        const char* name;
        std::vector<SegmentSize> segments;
        long long interval;
        std::optional<Text> notice;
    } cases[] = {
        {"all within", {{20 * mb, 10}, {mb, 10}}, 10, std::nullopt},
        {"two over", {{30 * mb, 4}, {25 * mb, 4}, {mb, 1}}, 4,
         Text("有 2 个切片超过 20 MB（最大 30.0 MB），jsDelivr 不会分发它们。请把切片间隔改为 2 秒或更短后重新切片，或在右键菜单中"
              "勾选“总是转码为H.264”后从“1.TS”重新生成。")},
        {"over 100 MB", {{150 * mb, 30}}, 30,
         Text("有 1 个切片超过 20 MB（最大 150.0 MB），jsDelivr 不会分发它们。请把切片间隔改为 3 秒或更短后重新切片，或在右键菜单中"
              "勾选“总是转码为H.264”后从“1.TS”重新生成。\r\n超过 100 MB 的文件无法推送到 GitHub。")},
        {"sparse keyframes", {{40 * mb, 25}, {mb, 1}}, 10,
         Text("有 1 个切片超过 20 MB（最大 40.0 MB），jsDelivr 不会分发它们。视频的关键帧间隔过大，缩短切片间隔无效，请在右键菜单中"
              "勾选“总是转码为H.264”后从“1.TS”重新生成。")},
        {"exactly twice the interval", {{40 * mb, 20}}, 10,
         Text("有 1 个切片超过 20 MB（最大 40.0 MB），jsDelivr 不会分发它们。请把切片间隔改为 4 秒或更短后重新切片，或在右键菜单中"
              "勾选“总是转码为H.264”后从“1.TS”重新生成。")},
    };
    for (const Case& c : cases) EXPECT_EQ(OversizeNotice(c.segments, c.interval), c.notice) << c.name;
}

// A notice is made when the longest segment lasts more than twice the interval, and its seconds
// show to one decimal: 10.01 s at 4 shows as 10.0. Exactly 8 s at 4, and 5 s at 4, give none, as
// do a zero interval and an empty list.
TEST(SegmentReport, TheNoticeForSegmentsMuchLongerThanTheInterval) {
    struct Case {
        const char* name;
        std::vector<SegmentSize> segments;
        long long interval;
        std::optional<Text> notice;
    } cases[] = {
        // Keyframes every 10 s cut at 4 s: every segment but the last lasts 10 s.
        {"keyframes every 10 s", {{kMegaByte, 10.01}, {kMegaByte, 10}, {kMegaByte, 2}}, 4,
         Text("切片时长不均：最长的切片有 10.0 秒，远超切片间隔 4 秒，因为视频的关键帧间隔过大。如需均匀的切片，"
              "请在右键菜单中勾选“总是转码为H.264”后从“1.TS”重新生成。")},
        {"even", {{kMegaByte, 4}, {kMegaByte, 4.04}, {kMegaByte, 1.5}}, 4, std::nullopt},
        {"exactly twice", {{kMegaByte, 8}}, 4, std::nullopt},
        {"keyframes a little apart", {{kMegaByte, 5}, {kMegaByte, 5}}, 4, std::nullopt},
        {"no interval", {{kMegaByte, 50}}, 0, std::nullopt},
        {"nothing", {}, 4, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SparseKeyframeNotice(c.segments, c.interval), c.notice) << c.name;
    // The durations sum to 4 + 4.004 + 1.5 = 9.504 s, which is 950 hundredths.
    EXPECT_EQ(PlaylistHundredths(ReadPlaylist("#EXTINF:4.000000,\na.ts\n#EXTINF:4.004,\nb.ts\n#EXTINF:1.5,\nc.ts\n")),
              950);
    EXPECT_EQ(PlaylistHundredths({}), 0);
    // Found by fuzzing: a sum past what a long long holds in hundredths saturates rather than being undefined.
    EXPECT_EQ(PlaylistHundredths({{"a.ts", 1e300}}), 9000000000000000000LL);
}
