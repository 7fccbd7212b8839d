/*
 * Tests ParseProbe, which turns the text ffmpeg prints about an input into a MediaInfo. Most cases
 * replay recorded output from two ffmpeg versions, and some feed inline text. ExpectMedia compares
 * each parsed result against an Expected value field by field. Separate tests cover ChannelCount
 * for audio layout names, the colour fields and HdrOf, HasToneMapFilters on a filter listing, and
 * subtitle streams.
 */
#include "jobs/media_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace torvane;

namespace {

// What ffmpeg printed about each test video, recorded by tools/probe_samples.sh.
std::string Sample(const std::string& version, const std::string& name) {
    // The path is built from the TORVANE_PROBE_SAMPLES directory, the version and the name. A
    // missing file yields an empty string, which the callers assert against. Binary mode keeps the
    // recorded line ends as they are.
    std::ifstream in(std::string(TORVANE_PROBE_SAMPLES) + "/ffmpeg-" + version + "/" + name + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Expected video facts, in the same order as the fields ExpectMedia compares. Rotation is in
// degrees.
struct Video {
    int index;
    const char *codec, *profile, *pixelFormat;
    int width, height, rotation;
};

struct Audio {
    int index;
    const char* codec;
    int channels;
};

// Expected shape of a parse. Duration is in hundredths of a second: "00:01:02.50" is 62.5 s, which
// is 6250.
struct Expected {
    std::optional<long long> duration;
    std::optional<Video> video;
    std::optional<Audio> audio;
    int streams;
    bool readable;
    const char* errorLine;  // null: not looked at
};

void ExpectMedia(const MediaInfo& m, const Expected& e) {
    EXPECT_EQ(m.duration, e.duration);
    // ASSERT stops this helper when the presence differs, so the dereferences below only run when
    // both sides have a video.
    ASSERT_EQ(m.video.has_value(), e.video.has_value());
    if (e.video) {
        EXPECT_EQ(m.video->index, e.video->index);
        EXPECT_EQ(m.video->codec, e.video->codec);
        EXPECT_EQ(m.video->profile, e.video->profile);
        EXPECT_EQ(m.video->pixelFormat, e.video->pixelFormat);
        EXPECT_EQ(m.video->width, e.video->width);
        EXPECT_EQ(m.video->height, e.video->height);
        EXPECT_EQ(m.video->rotation, e.video->rotation);
    }
    ASSERT_EQ(m.audio.has_value(), e.audio.has_value());
    if (e.audio) {
        EXPECT_EQ(m.audio->index, e.audio->index);
        EXPECT_EQ(m.audio->codec, e.audio->codec);
        EXPECT_EQ(m.audio->channels, e.audio->channels);
    }
    EXPECT_EQ(m.streams, e.streams);
    // Readability is computed from the whole MediaInfo by Readable, not stored, so a parse that
    // found a video can still be unreadable.
    EXPECT_EQ(Readable(m), e.readable);
    if (e.errorLine) {
        EXPECT_EQ(m.errorLine, e.errorLine);
    }
}

// Index 1 because the video is stream 0 in most samples.
const Audio kStereoAac{1, "aac", 2};

}  // namespace

// Both versions read the same facts from the same files, in their different forms.
TEST(ParseProbe, RealOutputOfFfmpeg41AndOfALaterFfmpeg) {
    struct Case {
        const char* name;
        Expected e;
    } cases[] = {
        {"clip", {600, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, kStereoAac, 2, true, nullptr}},
        {"hevc", {800, Video{0, "hevc", "Main", "yuv420p", 320, 240, 0}, kStereoAac, 2, true, nullptr}},
        {"ac3", {801, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, Audio{1, "ac3", 6}, 2, true, nullptr}},
        {"rotated", {800, Video{0, "h264", "High", "yuv420p", 320, 240, 90}, kStereoAac, 2, true, nullptr}},
        {"high10", {800, Video{0, "h264", "High 10", "yuv420p10le", 320, 240, 0}, kStereoAac, 2, true, nullptr}},
        {"vp9", {800, Video{0, "vp9", "Profile 0", "yuv420p", 320, 240, 0}, Audio{1, "opus", 2}, 2, true, nullptr}},
        // Cover art is left for the real video, whether marked "(attached pic)" or known by its 90k tbr.
        {"cover", {800, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, kStereoAac, 3, true, nullptr}},
        {"cover-png", {600, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, kStereoAac, 3, true, nullptr}},
        // A file cut short with its index at the front reads whole: only the run finds it short.
        {"cut", {1200, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, Audio{1, "aac", 2}, 2, true, nullptr}},
        {"audio-only", {600, std::nullopt, Audio{0, "aac", 2}, 1, true, nullptr}},
        {"video-only", {600, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, std::nullopt, 1, true, nullptr}},
        {"raw-h264", {std::nullopt, Video{0, "h264", "High", "yuv420p", 320, 240, 0}, std::nullopt, 1, true, nullptr}},
        {"no-moov", {std::nullopt, std::nullopt, std::nullopt, 0, false,
                     "no-moov.mp4: Invalid data found when processing input"}},
    };
    // Every case runs against both versions' recordings, and the trace names the version and
    // sample on a failure.
    for (const char* version : {"4.1", "5.1"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version) + " " + c.name);
            std::string output = Sample(version, c.name);
            // Guards against a missing sample file being read as an empty, unreadable probe.
            ASSERT_FALSE(output.empty());
            ExpectMedia(ParseProbe(output), c.e);
        }
    }
}

// The front of a file whose index is cut: 4.1 lists a stream it cannot read, 5.1 gives up.
TEST(ParseProbe, AnIndexCutShortIsUnreadable) {
    MediaInfo old = ParseProbe(Sample("4.1", "short-moov"));
    // The 4.1 output still yields a video, with an empty profile and pixel format "none". It
    // counts one stream but is unreadable, and its error line is the codec-parameters complaint.
    ExpectMedia(old, {1200, Video{0, "h264", "", "none", 320, 240, 0}, std::nullopt, 1, false,
                      "Could not find codec parameters for stream 0 (Video: h264 (avc1 / 0x31637661), none, 320x240): "
                      "unspecified pixel format"});
    ExpectMedia(ParseProbe(Sample("5.1", "short-moov")),
                {std::nullopt, std::nullopt, std::nullopt, 0, false,
                 "short-moov.mp4: Invalid data found when processing input"});
}

// Inline outputs in forms the recorded samples lack, each checked with ExpectMedia.
TEST(ParseProbe, FormsOfOtherVersionsAndFiles) {
    struct Case {
        const char* name;
        const char* output;
        Expected e;
    } cases[] = {
        {"a rotate tag alone",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Duration: 00:01:02.50, start: 0.000000\n"
         "    Stream #0:0(und): Video: h264 (Main) (avc1 / 0x31637661), yuvj420p(pc), 1920x1080, 30 fps (default)\n"
         "    Metadata:\n      rotate          : 270\n",
         {6250, Video{0, "h264", "Main", "yuvj420p", 1920, 1080, 270}, std::nullopt, 1, true, nullptr}},
        {"a matrix turned the other way",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Duration: 00:00:05.00\n"
         "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67),"
         " 3840x2160, 30 fps (default)\n    Side data:\n      displaymatrix: rotation of 90.00 degrees\n"
         "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 96 kb/s (default)\n",
         {500, Video{0, "hevc", "Main 10", "yuv420p10le", 3840, 2160, 270}, Audio{1, "aac", 1}, 2, true, nullptr}},
        {"a decoder's name before the profile",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Duration: 00:00:05.00\n"
         "  Stream #0:0[0x1](und): Video: av1 (libdav1d) (Main) (av01 / 0x31307661), yuv420p(tv, progressive), 640x360,"
         " 25 fps (default)\n",
         {500, Video{0, "av1", "Main", "yuv420p", 640, 360, 0}, std::nullopt, 1, true, nullptr}},
        {"cover art first, a data track, a second audio",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Duration: 00:00:05.00\n"
         "    Stream #0:0: Video: mjpeg, yuvj420p(pc, bt470bg/unknown/unknown), 600x600, 90k tbr, 90k tbn, 90k tbc\n"
         "    Stream #0:1(eng): Data: none (tmcd / 0x64636D74) (default)\n"
         "    Stream #0:2(und): Audio: mp3 (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\n"
         "    Stream #0:3(und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p, 640x480, 30 fps\n"
         "    Stream #0:4(und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, 5.1(side), fltp, 384 kb/s\n",
         {500, Video{3, "h264", "Constrained Baseline", "yuv420p", 640, 480, 0}, Audio{2, "mp3", 2}, 5, true, nullptr}},
        {"only cover art and audio",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.m4a':\n  Duration: 00:03:00.00\n"
         "  Stream #0:0[0x1](und): Audio: alac (alac / 0x63616C61), 44100 Hz, stereo, s16p, 900 kb/s (default)\n"
         "  Stream #0:1[0x0]: Video: png, rgba(pc), 500x500, 90k tbr, 90k tbn (attached pic)\n",
         {18000, std::nullopt, Audio{0, "alac", 2}, 2, true, nullptr}},
        {"CR LF line ends and a second input ignored",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\r\n  Duration: 00:00:01.00\r\n"
         "    Stream #0:0(und): Audio: opus (Opus / 0x7375704F), 48000 Hz, 7.1, fltp (default)\r\n"
         "Input #1, wav, from 'b.wav':\r\n  Duration: 00:00:09.00\r\n"
         "    Stream #1:0: Audio: pcm_s16le, 44100 Hz, stereo, s16, 1411 kb/s\r\n",
         {100, std::nullopt, Audio{0, "opus", 8}, 1, true, nullptr}},
        {"nothing but an error", "C:\\v\\x.mp4: No such file or directory\n",
         {std::nullopt, std::nullopt, std::nullopt, 0, false, "C:\\v\\x.mp4: No such file or directory"}},
        {"no output", "", {std::nullopt, std::nullopt, std::nullopt, 0, false, ""}},
    };
    // A master-style "rotate" tag is taken as is (270). The expectations take a display matrix as
    // 360 minus its angle, so "rotation of 90.00 degrees" becomes 270. The decoder name in
    // parentheses is skipped before the profile. In the cover-art case the 90k tbr mjpeg is passed
    // over for stream 3, the first audio (mp3, index 2) is chosen over the later one, and the data
    // track still counts, giving 5 streams. Only the first input is read, and 7.1 gives 8
    // channels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMedia(ParseProbe(c.output), c.e);
    }
}

// Layouts map to counts in one of three ways: by name, by "N channels", or by summing the dotted
// parts, so 5.1.2 gives 5+1+2=8. Anything else gives 0. "1000.25" sums to 1025, which is past the
// cap of 1024, so it gives 0.
TEST(ChannelCount, LayoutsAsFfmpegNamesThem) {
    struct Case {
        const char* layout;
        int channels;
    } cases[] = {
        {"mono", 1},       {"stereo", 2},     {"2.1", 3},       {"quad", 4},       {"quad(side)", 4},
        {"5.0(side)", 5},  {"5.1", 6},        {"5.1(side)", 6}, {"6.1", 7},        {"7.1(wide)", 8},
        {"5.1.2", 8},      {"hexagonal", 6},  {"downmix", 2},   {"6 channels", 6}, {"3 channels (FL+FR+LFE)", 3},
        {"44100 Hz", 0},   {"fltp", 0},       {"128 kb/s", 0},  {"", 0},           {"5.", 0},
        // Found by fuzzing: numbers that summed past an int. No layout has more than 1,024 channels.
        {"7777777777.777777777777777", 0}, {"2000000000.2000000000", 0}, {"99999999999 channels", 0},
        {"1024 channels", 1024}, {"1000.25", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ChannelCount(c.layout), c.channels) << c.layout;
}

// The colour description of the video, from real lines of both versions: HLG and PQ as phones tag them, SDR
// BT.709 (one name for all three), and a 10-bit video without tags, which is not HDR.
TEST(ParseProbe, TheColourDescriptionTellsHdr) {
    // The colour fields come from the slash-separated part of the pixel format's parentheses:
    // matrix/primaries/transfer. The expectations pair the arib-std-b67 transfer with Hlg and
    // smpte2084 with Pq.
    struct Case {
        const char* sample;
        const char *matrix, *primaries, *transfer;
        HdrKind hdr;
    } cases[] = {
        {"hlg", "bt2020nc", "bt2020", "arib-std-b67", HdrKind::Hlg},
        {"pq", "bt2020nc", "bt2020", "smpte2084", HdrKind::Pq},
        {"sdr709", "bt709", "bt709", "bt709", HdrKind::None},
        {"high10", "", "", "", HdrKind::None},
        {"clip", "", "", "", HdrKind::None},
    };
    for (const char* version : {"4.1", "5.1"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version) + " " + c.sample);
            MediaInfo m = ParseProbe(Sample(version, c.sample));
            // ASSERT because the lines below dereference the video.
            ASSERT_TRUE(m.video);
            EXPECT_EQ(m.video->matrix, c.matrix);
            EXPECT_EQ(m.video->primaries, c.primaries);
            EXPECT_EQ(m.video->transfer, c.transfer);
            EXPECT_EQ(HdrOf(*m.video), c.hdr);
        }
    }
    // A full range, and a field order of more than one word, beside the colours.
    MediaInfo m = ParseProbe("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.mp4':\r\n"
                             "    Stream #0:0: Video: h264 (High) (avc1 / 0x31637661), "
                             "yuvj420p(pc, bt470bg/bt470bg/smpte170m, top first), 640x480, 25 fps\r\n");
    ASSERT_TRUE(m.video);
    // "pc" is the range and "top first" the field order. Neither may displace the three colour
    // names or keep the size after them from being read.
    EXPECT_EQ(m.video->pixelFormat, "yuvj420p");
    EXPECT_EQ(m.video->matrix, "bt470bg");
    EXPECT_EQ(m.video->transfer, "smpte170m");
    EXPECT_EQ(m.video->width, 640);
}

// Both tonemap and zscale must appear in the filter-name column. tonemap_opencl, or zscale named
// only inside a description, does not count.
TEST(HasToneMapFilters, BothFiltersListed) {
    // The legend lines at the top of the listing also begin with flag columns, and they must not
    // be read as filters.
    const char* head = "Filters:\r\n  T.. = Timeline support\r\n  ..C = Command support\r\n";
    struct Case {
        const char* name;
        std::string listing;
        bool has;
    } cases[] = {
        {"4.1", std::string(head) + " ..C scale             V->V       Scale the input video size.\r\n"
                                    " ... tonemap           V->V       Conversion to/from different dynamic ranges.\r\n"
                                    " ..C zscale            V->V       Apply resizing, colorspace and bit depth conversion.\r\n",
         true},
        {"5.1", std::string(head) + " .S. tonemap           V->V       Conversion to/from different dynamic ranges.\n"
                                    " .SC zscale            V->V       Apply resizing, colorspace and bit depth conversion.\n",
         true},
        {"without zimg", std::string(head) + " ... tonemap           V->V       Conversion to/from different ranges.\r\n"
                                             " ... tonemap_opencl    V->V       Perform HDR to SDR conversion.\r\n",
         false},
        {"named only in a description", std::string(head) + " ... tonemap V->V uses zscale first\r\n", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasToneMapFilters(c.listing), c.has) << c.name;
}

// The MP4's subtitle streams with their languages, in both versions' forms.
TEST(ParseProbe, SubtitleStreams) {
    for (const char* version : {"4.1", "5.1"}) {
        SCOPED_TRACE(version);
        MediaInfo m = ParseProbe(Sample(version, "subtitles"));
        // Both mov_text streams come after the video and audio, so their indices are 2 and 3 out
        // of 4 streams, and the video stays at index 0.
        ASSERT_EQ(m.subtitles.size(), 2u);
        EXPECT_EQ(m.subtitles[0].index, 2);
        EXPECT_EQ(m.subtitles[0].codec, "mov_text");
        EXPECT_EQ(m.subtitles[0].language, "chi");
        EXPECT_EQ(m.subtitles[1].index, 3);
        EXPECT_EQ(m.subtitles[1].language, "eng");
        EXPECT_EQ(m.streams, 4);
        ASSERT_TRUE(m.video);
        EXPECT_EQ(m.video->index, 0);
    }
    MediaInfo plain = ParseProbe(Sample("4.1", "clip"));
    EXPECT_TRUE(plain.subtitles.empty());
}
