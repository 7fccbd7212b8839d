/*
 * Checks the multi-rate ladder. ChooseLadder picks fixed lower rungs below a source's size and
 * rate, with the source itself as the top rung. LadderBytes and DescribeLadder estimate and
 * describe the extra size, and the two ladder sources take width, height and rate from an MP4's
 * probe or a TS's. The rest covers the output: a master playlist from measured segments, rung
 * playlists marked VOD, codec strings read from TS segments, and the ffmpeg commands that make
 * every rung in one run.
 */
#include "jobs/ladder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "jobs/job_commands.h"

using namespace torvane;

namespace {

// A rung as "432p 768x432 730+96", the top rung as "1080p 1920x1080 top".
Text Said(const Rung& r) {
    // The top rung shows top instead of its rates, so its bitrates never enter the comparison.
    Text size = std::to_string(r.width) + "x" + std::to_string(r.height);
    Text rate = r.top() ? Text("top") : std::to_string(r.videoKbps) + "+" + std::to_string(r.audioKbps);
    return Join({r.name, " ", size, " ", rate});
}

TextList Said(const std::vector<Rung>& rungs) {
    TextList said;
    for (const Rung& r : rungs) said.push_back(Said(r));
    return said;
}

// Reads a sample whole, in binary, from the folder the TORVANE_SEGMENT_SAMPLES macro names. A
// missing file gives an empty string, which the codec test asserts against.
std::string Sample(const char* name) {
    std::ifstream in(std::string(TORVANE_SEGMENT_SAMPLES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// The lower rungs are 234p at 145+64, 432p at 730+96, 720p at 1800+128 and 1080p at 5000+128 kb/s.
// Each appears only below the source's height and where the rate leaves room, as the 3 Mb/s and
// 1.2 Mb/s cases show. Widths follow the source's shape: 234 × 16/9 = 416, and 234 × 4/3 = 312;
// portrait swaps the two. The top keeps the source's own size, odd or not, and is named by its
// height, as 1079p.
TEST(Ladder, RungsForEachShapeAndRate) {
    struct Case {
        const char* what;
        int width, height, kbps;
        TextList rungs;
    } cases[] = {
        {"1080p phone video", 1920, 1080, 8000,
         {"234p 416x234 145+64", "432p 768x432 730+96", "720p 1280x720 1800+128", "1080p 1920x1080 top"}},
        {"4K", 3840, 2160, 45000,
         {"234p 416x234 145+64", "432p 768x432 730+96", "720p 1280x720 1800+128", "1080p 1920x1080 5000+128",
          "2160p 3840x2160 top"}},
        {"720p at 2.5 Mb/s: no 720p rung, none near its rate", 1280, 720, 2500,
         {"234p 416x234 145+64", "432p 768x432 730+96", "720p 1280x720 top"}},
        {"1080p at 3 Mb/s: 720p would save too little", 1920, 1080, 3000,
         {"234p 416x234 145+64", "432p 768x432 730+96", "1080p 1920x1080 top"}},
        {"portrait keeps its shape", 1080, 1920, 8000,
         {"234p 234x416 145+64", "432p 432x768 730+96", "720p 720x1280 1800+128", "1080p 1080x1920 top"}},
        {"4:3", 1440, 1080, 6000,
         {"234p 312x234 145+64", "432p 576x432 730+96", "720p 960x720 1800+128", "1080p 1440x1080 top"}},
        {"odd size: even rungs", 1917, 1079, 8000,
         {"234p 416x234 145+64", "432p 768x432 730+96", "720p 1280x720 1800+128", "1079p 1917x1079 top"}},
        {"small rate: one rung", 1920, 1080, 1200, {"1080p 1920x1080 top"}},
        {"small picture: nothing below it", 320, 180, 5000, {"180p 320x180 top"}},
        {"just above the lowest step", 426, 240, 2000, {"234p 416x234 145+64", "240p 426x240 top"}},
        {"rate unknown: taken as large", 1280, 720, 0,
         {"234p 416x234 145+64", "432p 768x432 730+96", "720p 1280x720 top"}},
        {"no picture", 0, 0, 128, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Said(ChooseLadder(c.width, c.height, c.kbps)), c.rungs) << c.what;
}

// Each added rung costs its video plus audio rate over the whole duration. At 8 Mb/s that is 2963
// × 1000 / 8 × 60 s = 22,222,500 bytes. At 2 Mb/s only 209 and 826 kb/s are added. 9 MB a minute,
// 1.2 Mb/s, adds nothing, and without a duration the top's bytes come back unchanged.
TEST(Ladder, SizeEstimatedBeforeABatch) {
    const uint64_t mb = 1000000;
    struct Case {
        const char* what;
        uint64_t top;
        std::optional<long long> hundredths;
        uint64_t total;
    } cases[] = {
        // 60 MB in a minute: 8 Mb/s; 234p, 432p and 720p add 2963 kb/s.
        {"8 Mb/s", 60 * mb, 6000, 60 * mb + 2963 * 1000 / 8 * 60},
        {"2 Mb/s: 234p and 432p", 15 * mb, 6000, 15 * mb + (209 + 826) * 1000 / 8 * 60},
        {"small: one rung", 9 * mb, 6000, 9 * mb},
        {"duration unknown", 60 * mb, std::nullopt, 60 * mb},
    };
    for (const Case& c : cases) EXPECT_EQ(LadderBytes(c.top, c.hundredths), c.total) << c.what;
}

TEST(Ladder, SourceFromTheMp4OrTheTs) {
    MediaInfo mp4;
    mp4.duration = 6000;  // a minute
    mp4.video = VideoStream{};
    mp4.video->width = 1920;
    mp4.video->height = 1080;
    mp4.video->fps = "29.97";
    // The rate comes from the file's bytes over its duration: 60,000,000 × 8 / 60 s = 8,000,000
    // b/s, which is 8000 kb/s.
    auto s = LadderSourceOfMp4(mp4, 60000000);  // 60 MB: 8 Mb/s
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 1920);
    EXPECT_EQ(s->height, 1080);
    EXPECT_EQ(s->kbps, 8000);
    EXPECT_EQ(s->fps, "29.97");
    mp4.video->rotation = 90;  // a phone held upright: turned by "1.TS"
    // A rotation of 90 swaps width and height, so the source is 1080 wide.
    EXPECT_EQ(LadderSourceOfMp4(mp4, 60000000)->width, 1080);
    mp4.video->width = 1919;  // odd: what the TS holds depends on whether it was converted
    // An odd MP4 width, zero bytes or a missing duration each leave no source.
    EXPECT_FALSE(LadderSourceOfMp4(mp4, 60000000));
    mp4.video->width = 1920;
    EXPECT_FALSE(LadderSourceOfMp4(mp4, 0));
    mp4.duration.reset();
    EXPECT_FALSE(LadderSourceOfMp4(mp4, 60000000));
    MediaInfo ts;
    EXPECT_FALSE(LadderSourceOfTs(ts));
    ts.video = VideoStream{};
    ts.video->width = 1281;
    ts.video->height = 720;
    ts.kbps = 3210;
    // A TS source takes an odd width as it stands and its rate from the probe's kbps, not from
    // bytes. A TS without video gives no source.
    EXPECT_EQ(LadderSourceOfTs(ts)->width, 1281);
    EXPECT_EQ(LadderSourceOfTs(ts)->kbps, 3210);
}

TEST(Ladder, RunBoxLineAndRungNames) {
    // Each rung's rate is its video and audio sum in Mb/s to one decimal, so 1928 kb/s shows as
    // 1.9. The added size is 2963 / 8000 = 37%. A ladder with only the top gets the other note,
    // and an unknown rate leaves the percentage out.
    EXPECT_EQ(DescribeLadder(ChooseLadder(1920, 1080, 8000), 8000),
              "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、720p 1.9 Mb/s、1080p 原画（低码率各路重新编码，约增加体积 37%）");
    EXPECT_EQ(DescribeLadder(ChooseLadder(640, 480, 900), 900), "→ 多码率：480p 原画（码率已低，不再另做低码率）");
    EXPECT_EQ(DescribeLadder(ChooseLadder(1280, 720, 0), 0),
              "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、720p 原画（低码率各路重新编码）");
    // A rung name is ASCII digits followed by a lowercase p, with nothing before or after.
    for (const char* yes : {"234p", "1080p", "2160p"}) EXPECT_TRUE(IsRungName(yes)) << yes;
    for (const char* no : {"p", "1080", "1080P", "hd1080p", "10a0p", ""}) EXPECT_FALSE(IsRungName(no)) << no;
}

TEST(Ladder, MasterPlaylistFromMeasuredSegments) {
    MadeRung low{"234p/playlist.m3u8", 416, 234, "29.97", "avc1.64000d,mp4a.40.2", {{250000, 10.0}, {125000, 4.0}}};
    MadeRung top{"1080p/playlist.m3u8", 1920, 1080, "30", "avc1.640028,mp4a.40.2", {{10000000, 10.0}, {6000000, 4.0}}};
    MadeRung bare{"a b/playlist.m3u8", 0, 0, "", "", {{1000, 0.0}}};
    // A segment's first field is its bytes and the second its seconds. BANDWIDTH is the highest
    // segment rate, 125000 × 8 / 4 = 250000. AVERAGE-BANDWIDTH is all bytes over all seconds:
    // 375000 × 8 / 14 = 214285.7, written as 214286. A rung with no size, codecs or frame rate
    // gets only the bandwidths, and a zero duration gives 0.
    EXPECT_EQ(MasterPlaylist({low, top, bare}),
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=250000,AVERAGE-BANDWIDTH=214286,CODECS=\"avc1.64000d,mp4a.40.2\","
              "RESOLUTION=416x234,FRAME-RATE=29.970\n234p/playlist.m3u8\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=12000000,AVERAGE-BANDWIDTH=9142857,CODECS=\"avc1.640028,mp4a.40.2\","
              "RESOLUTION=1920x1080,FRAME-RATE=30.000\n1080p/playlist.m3u8\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=0,AVERAGE-BANDWIDTH=0\na b/playlist.m3u8\n");
    EXPECT_TRUE(IsMasterPlaylist(MasterPlaylist({low})));
    EXPECT_FALSE(IsMasterPlaylist("#EXTM3U\n#EXTINF:10,\nclip000.ts\n#EXT-X-ENDLIST\n"));
    EXPECT_EQ(ReadPlaylist(MasterPlaylist({low, top}))[1].uri, "1080p/playlist.m3u8");
}

TEST(Ladder, RungPlaylistMarkedAsWholeVideo) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"#EXTM3U\n#EXT-X-TARGETDURATION:11\n#EXTINF:10.0,\na000.ts\n#EXT-X-ENDLIST\n",
         "#EXTM3U\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:11\n#EXTINF:10.0,\na000.ts\n#EXT-X-ENDLIST\n"},
        {"#EXTM3U\r\n#EXTINF:1,\r\na000.ts\r\n", "#EXTM3U\r\n#EXT-X-PLAYLIST-TYPE:VOD\r\n#EXTINF:1,\r\na000.ts\r\n"},
        {"#EXTM3U\n#EXT-X-PLAYLIST-TYPE:VOD\na000.ts\n", "#EXTM3U\n#EXT-X-PLAYLIST-TYPE:VOD\na000.ts\n"},
        {"not a playlist", "not a playlist"},
    };
    // The VOD tag goes right after #EXTM3U with that line's own end, so \r\n is kept. A playlist
    // that already has the tag, or has no #EXTM3U, comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(AsVodPlaylist(c.in), c.out) << c.in;
}

TEST(Ladder, CodecsReadFromSegments) {
    struct Case {
        const char* file;
        const char* codecs;
    } cases[] = {
        {"high-aac.ts", "avc1.64001f,mp4a.40.2"},      // High 3.1, AAC-LC
        {"baseline-mp3.ts", "avc1.42c01e,mp4a.40.34"},  // Constrained Baseline 3.0, MP3
    };
    for (const Case& c : cases) {
        std::string ts = Sample(c.file);
        ASSERT_FALSE(ts.empty()) << c.file;
        EXPECT_EQ(SegmentCodecs(ts), c.codecs) << c.file;
    }
    EXPECT_EQ(SegmentCodecs(""), "");
    // Empty input, packets of nothing but '\x47', and a sample cut inside its third packet all
    // give an empty string.
    EXPECT_EQ(SegmentCodecs(std::string(188 * 4, '\x47')), "");
    std::string cut = Sample("high-aac.ts").substr(0, 188 * 2 + 100);  // PAT, PMT and part of a packet
    EXPECT_EQ(SegmentCodecs(cut), "");
}

TEST(LadderCommand, SegmentsFromTheTs) {
    std::vector<Rung> rungs = ChooseLadder(1280, 720, 2500);
    // The 720p source at 2500 kb/s is the top, so its TS is copied into the 720p folder. The two
    // lower rungs come from one split of the video, each scaled and encoded with libx264 at its
    // rate. Maxrate is 110% rounded down (145 → 159) and bufsize is twice the rate. Keyframes are
    // forced at the source's, and scene-cut ones are turned off.
    EXPECT_EQ(*ComposeLadderSegmentCommand("C:\\v\\a.ts", "D:\\out put", "playlist", "10", "clip", rungs),
              "ffmpeg -vsync passthrough -i C:\\v\\a.ts -filter_complex \"[0:v:0]split=2[s0][s1];[s0]scale=416:234[r0];"
              "[s1]scale=768:432[r1]\" -map 0:v:0 -map 0:a:0? -c copy -f segment -segment_list "
              "\"D:\\out put\\720p\\playlist.m3u8\" -segment_time 10 \"D:\\out put\\720p\\clip%03d.ts\""
              " -map [r0] -map 0:a:0? -vcodec libx264 -preset veryfast -profile:v high -pix_fmt yuv420p -b:v 145k"
              " -maxrate 159k -bufsize 290k -g 100000 -force_key_frames source -sc_threshold 0 -acodec aac -ac 2"
              " -b:a 64k -f segment -segment_list \"D:\\out put\\234p\\playlist.m3u8\" -segment_time 10"
              " \"D:\\out put\\234p\\clip%03d.ts\""
              " -map [r1] -map 0:a:0? -vcodec libx264 -preset veryfast -profile:v high -pix_fmt yuv420p -b:v 730k"
              " -maxrate 803k -bufsize 1460k -g 100000 -force_key_frames source -sc_threshold 0 -acodec aac -ac 2"
              " -b:a 96k -f segment -segment_list \"D:\\out put\\432p\\playlist.m3u8\" -segment_time 10"
              " \"D:\\out put\\432p\\clip%03d.ts\"");
    // One rung below: no split. Only the top rung: the TS copied into its folder.
    EXPECT_EQ(ComposeLadderSegmentCommand("a.ts", "o", "p", "4", "v", ChooseLadder(426, 240, 2000))->substr(0, 67),
              "ffmpeg -vsync passthrough -i a.ts -filter_complex \"[0:v:0]scale=416");
    // With only the top rung there is neither filter nor -vsync passthrough, and the TS is copied
    // into the 480p folder.
    EXPECT_EQ(*ComposeLadderSegmentCommand("a.ts", "o", "p", "4", "v", ChooseLadder(640, 480, 900)),
              "ffmpeg -i a.ts -map 0:v:0 -map 0:a:0? -c copy -f segment -segment_list o\\480p\\p.m3u8 "
              "-segment_time 4 o\\480p\\v%03d.ts");
    EXPECT_FALSE(ComposeLadderSegmentCommand("a.ts", "o\"", "p", "4", "v", rungs));
    // A quote in the folder, or an empty ladder, gives nullopt.
    EXPECT_FALSE(ComposeLadderSegmentCommand("a.ts", "o", "p", "4", "v", {}));
}

TEST(LadderCommand, OnePassCopiedConvertedAndToneMapped) {
    MediaInfo media;
    media.duration = 6000;
    media.video = VideoStream{};
    media.video->index = 0;
    media.video->codec = "h264";
    media.video->profile = "High";
    media.video->pixelFormat = "yuv420p";
    media.video->width = 1280;
    media.video->height = 720;
    media.audio = AudioStream{};
    media.audio->index = 1;
    media.audio->codec = "aac";
    media.audio->channels = 2;
    TsPlan copy = PlanTs(media, false, "10");
    std::vector<Rung> two = ChooseLadder(1280, 720, 2500);
    std::vector<Rung> lowest(two.begin() + 0, two.begin() + 1);
    lowest.push_back(two.back());
    // The copy plan maps video and audio by their probed indices, 0:0 and 0:1. It keeps the plain
    // TS's copy with h264_mp4toannexb, and scales the 234p rung off the same input.
    Text copied = *ComposeLadderOnePassCommand("in.mp4", "o", "p", "10", "v", copy, lowest);
    EXPECT_EQ(copied,
              "ffmpeg -vsync passthrough -i in.mp4 -filter_complex \"[0:0]scale=416:234[r0]\" -map 0:0 -map 0:1 -vcodec copy -acodec copy"
              " -bsf:v h264_mp4toannexb -f segment -segment_list o\\720p\\p.m3u8 -segment_time 10 o\\720p\\v%03d.ts"
              " -map [r0] -map 0:1 -vcodec libx264 -preset veryfast -profile:v high -pix_fmt yuv420p -b:v 145k"
              " -maxrate 159k -bufsize 290k -g 100000 -force_key_frames source -sc_threshold 0 -acodec aac -ac 2"
              " -b:a 64k -f segment -segment_list o\\234p\\p.m3u8 -segment_time 10 o\\234p\\v%03d.ts");

    // HEVC HLG: tone-mapped once, then split; every rung has the converted rung's keyframe times.
    media.video->codec = "hevc";
    media.video->pixelFormat = "yuv420p10le";
    media.video->transfer = "arib-std-b67";
    TsPlan hdr = PlanTs(media, false, "10");
    hdr.toneMap = true;
    hdr.toneLut = "C:/t/tonemap-hlg.cube";
    // The test sets toneMap and its LUT itself. The mapped video feeds [top] and both rungs, so
    // each output is encoded by libx264, with keyframes forced every 10 s, the segment length
    // passed in.
    Text mapped = *ComposeLadderOnePassCommand("in.mp4", "o", "p", "10", "v", hdr, two);
    EXPECT_NE(mapped.find("-filter_complex \"[0:0]split[tmfull][tmhalf];"), Text::npos) << mapped;
    EXPECT_NE(mapped.find("lut3d=file=C:/t/tonemap-hlg.cube:interp=tetrahedral"), Text::npos) << mapped;
    EXPECT_NE(mapped.find("mergeplanes=0x001020:yuv420p,split=3[top][s0][s1];[s0]scale=416:234[r0];"
                          "[s1]scale=768:432[r1]\""),
              Text::npos) << mapped;
    EXPECT_NE(mapped.find("-map [top] -map 0:1 -vcodec libx264"), Text::npos) << mapped;
    EXPECT_NE(mapped.find("-force_key_frames \"expr:gte(t,n_forced*10)\" -sc_threshold 0 -color_primaries bt709"),
              Text::npos) << mapped;
    EXPECT_NE(mapped.find("-b:v 145k -maxrate 159k -bufsize 290k -force_key_frames \"expr:gte(t,n_forced*10)\""
                          " -sc_threshold 0"),
              Text::npos) << mapped;
    EXPECT_EQ(mapped.find("-vf"), Text::npos) << mapped;
    EXPECT_EQ(mapped.find("source"), Text::npos) << mapped;
    EXPECT_EQ(mapped.find("vsync"), Text::npos) << mapped;  // converted at a constant rate, as without rungs
    size_t once = mapped.find("lut3d");
    EXPECT_EQ(mapped.find("lut3d", once + 1), Text::npos) << "tone-mapped once, not per rung";

    // A converted video alone on its ladder keeps its filters on its output, as without the ladder.
    std::vector<Rung> top(two.end() - 1, two.end());
    // With the top alone there is no filter graph: the tone-map chain goes in -vf on the one
    // output, and no -sc_threshold is added.
    Text alone = *ComposeLadderOnePassCommand("in.mp4", "o", "p", "10", "v", hdr, top);
    EXPECT_EQ(alone.find("-filter_complex"), Text::npos) << alone;
    EXPECT_NE(alone.find("-map 0:0 -map 0:1 -vf \"split[tmfull][tmhalf];"), Text::npos) << alone;
    EXPECT_EQ(alone.find("-sc_threshold"), Text::npos) << alone;

    // Sound absent: no sound mapped for any rung.
    media.audio.reset();
    // With media.audio reset, PlanTs gives a plan without sound, and no output maps 0:1.
    Text silent = *ComposeLadderOnePassCommand("in.mp4", "o", "p", "10", "v", PlanTs(media, false, "10"), two);
    EXPECT_EQ(silent.find("-map 0:1"), Text::npos) << silent;
}
