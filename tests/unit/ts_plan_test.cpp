/*
 * Tests how MP4 inputs are turned into MPEG-TS jobs: PlanTs reads a MediaInfo and decides, per
 * stream, to copy, convert or mark absent, with a reason for converting video. The resulting
 * TsPlan is then read by ComposeTsCommand for the ffmpeg command line, and by DescribeInput and
 * ConversionQuestion for the text shown to the user. Some cases edit the plan between those calls
 * (toneLut, toneCurve, toneMap) to stand for what the running ffmpeg offers. KeyframeSeconds,
 * MaxVideoRateKbps, IncompleteInputLine and ClockText are checked alone.
 */
#include "jobs/ts_plan.h"
#include "jobs/tone_lut.h"

#include <gtest/gtest.h>

#include "jobs/job_commands.h"
#include "jobs/run_status.h"

using namespace torvane;

namespace {

// Only codec, profile, pixel format, size and rotation are set; the colour tags keep VideoStream's
// defaults, and the HDR cases fill them in afterwards. The default 1920×1080 is the size the
// expected input lines quote.
VideoStream Video(const char* codec, const char* profile, const char* format, int rotation = 0, int w = 1920,
                  int h = 1080) {
    VideoStream v;
    v.codec = codec;
    v.profile = profile;
    v.pixelFormat = format;
    v.width = w;
    v.height = h;
    v.rotation = rotation;
    return v;
}

// The index defaults to 1, the place after a video stream; the sound-only cases pass 0.
AudioStream Audio(const char* codec, int channels, int index = 1) {
    AudioStream a;
    a.index = index;
    a.codec = codec;
    a.channels = channels;
    return a;
}

// The stream count is the present video and audio plus `others`, so any `others` above zero stands
// for streams the plan has to leave out. The duration is a fixed 1000 and is not checked here.
MediaInfo Media(std::optional<VideoStream> v, std::optional<AudioStream> a, int others = 0) {
    MediaInfo m;
    m.duration = 1000;
    m.video = v;
    m.audio = a;
    m.streams = (v ? 1 : 0) + (a ? 1 : 0) + others;
    return m;
}

constexpr StreamAction kCopy = StreamAction::Copy;
constexpr StreamAction kConvert = StreamAction::Convert;
constexpr StreamAction kAbsent = StreamAction::Absent;

}  // namespace

// The reasons join with "、" in the order codec, rotation, bit depth, chroma. The "always" flag
// only adds its own reason when nothing else forces conversion, and it never touches the sound:
// FLAC alone is converted with or without it. AAC and MP3 are copied, other audio converted, and a
// missing stream is Absent.
TEST(PlanTs, WhatPlaysIsCopiedAndTheRestConverted) {
    const AudioStream aac = Audio("aac", 2);
    struct Case {
        const char* name;
        MediaInfo media;
        bool always;
        StreamAction video, audio;
        const char* reason;
    } cases[] = {
        {"H.264 High with AAC", Media(Video("h264", "High", "yuv420p"), aac), false, kCopy, kCopy, ""},
        {"Baseline, full range, MP3", Media(Video("h264", "Constrained Baseline", "yuvj420p"), Audio("mp3", 2)),
         false, kCopy, kCopy, ""},
        {"Main", Media(Video("h264", "Main", "yuv420p"), aac), false, kCopy, kCopy, ""},
        {"Baseline", Media(Video("h264", "Baseline", "yuv420p"), aac), false, kCopy, kCopy, ""},
        {"HEVC", Media(Video("hevc", "Main", "yuv420p"), aac), false, kConvert, kCopy, "HEVC 编码"},
        {"VP9 with Opus", Media(Video("vp9", "Profile 0", "yuv420p"), Audio("opus", 2)), false, kConvert, kConvert,
         "VP9 编码"},
        {"AV1", Media(Video("av1", "Main", "yuv420p"), aac), false, kConvert, kCopy, "AV1 编码"},
        {"AC-3 sound alone", Media(Video("h264", "High", "yuv420p"), Audio("ac3", 6)), false, kCopy, kConvert, ""},
        {"a phone held upright", Media(Video("h264", "High", "yuv420p", 90), aac), false, kConvert, kCopy,
         "画面需要旋转"},
        {"upside down", Media(Video("h264", "High", "yuv420p", 180), aac), false, kConvert, kCopy, "画面需要旋转"},
        {"High 10", Media(Video("h264", "High 10", "yuv420p10le"), aac), false, kConvert, kCopy, "10 位色深"},
        {"4:2:2 in 10 bits", Media(Video("h264", "High 4:2:2", "yuv422p10le"), aac), false, kConvert, kCopy,
         "10 位色深、4:2:2 色度"},
        {"4:4:4", Media(Video("h264", "High 4:4:4 Predictive", "yuv444p"), aac), false, kConvert, kCopy,
         "4:4:4 色度"},
        {"RGB", Media(Video("h264", "High 4:4:4 Predictive", "gbrp"), aac), false, kConvert, kCopy, "4:4:4 色度"},
        {"Extended in 4:2:0", Media(Video("h264", "Extended", "yuv420p"), aac), false, kConvert, kCopy,
         "Extended 规格"},
        {"no profile named", Media(Video("h264", "", "yuv420p"), aac), false, kConvert, kCopy, "规格未知"},
        {"HEVC turned and in 10 bits", Media(Video("hevc", "Main 10", "yuv420p10le", 270), Audio("eac3", 6)), false,
         kConvert, kConvert, "HEVC 编码、画面需要旋转"},
        {"always convert", Media(Video("h264", "High", "yuv420p"), aac), true, kConvert, kCopy,
         "已勾选“总是转码为H.264”"},
        {"always convert, HEVC", Media(Video("hevc", "Main", "yuv420p"), aac), true, kConvert, kCopy, "HEVC 编码"},
        {"no sound", Media(Video("h264", "High", "yuv420p"), std::nullopt), false, kCopy, kAbsent, ""},
        {"sound only", Media(std::nullopt, Audio("aac", 2, 0)), false, kAbsent, kCopy, ""},
        {"FLAC sound only", Media(std::nullopt, Audio("flac", 2, 0)), true, kAbsent, kConvert, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsPlan plan = PlanTs(c.media, c.always, "10");
        EXPECT_EQ(plan.video, c.video);
        EXPECT_EQ(plan.audio, c.audio);
        EXPECT_EQ(plan.videoReason, c.reason);
        // This holds for Absent too: only Convert counts as converting video.
        EXPECT_EQ(ConvertsVideo(plan), c.video == kConvert);
    }
}

// Only plain digits within a bound are taken, "04" included; empty, zero, negative, fractional,
// padded or huge text falls back to 2 seconds.
TEST(PlanTs, KeyframesAndTheBitrateCapFollowTheInterval) {
    struct Case {
        const char* interval;
        int seconds;
    } cases[] = {{"10", 10}, {"4", 4}, {"1", 1}, {"04", 4}, {"", 2}, {"0", 2}, {"-5", 2}, {"4.5", 2}, {"abc", 2},
                 {"10 ", 2}, {"9999999", 2}};
    for (const Case& c : cases) EXPECT_EQ(KeyframeSeconds(c.interval), c.seconds) << "'" << c.interval << "'";

    // A segment at the cap: the video's rate for its length plus a second of buffer, 384 kb/s of sound and 5 %
    // of TS overhead stay under 19 MB.
    for (int seconds : {1, 2, 4, 10, 30, 60, 300}) {
        // Traced for 10 s: 13450 kb/s × 11 s = 147,950,000 bits, plus 3,840,000 bits of sound, is
        // 151,790,000 bits. That is 18,973,750 bytes, or 19,922,437.5 with overhead, just under
        // the 19,922,944 bytes of 19 MB.
        double kbps = MaxVideoRateKbps(seconds);
        double bytes = ((kbps * 1000 * (seconds + 1)) + 384000.0 * seconds) / 8 * 1.05;
        EXPECT_LT(bytes, 19.0 * 1048576) << seconds << " s";
        EXPECT_GT(bytes, 18.0 * 1048576) << seconds << " s: the cap is needlessly low";
    }
    EXPECT_EQ(MaxVideoRateKbps(10), 13450);
    // For such long segments the cap bottoms out at 100 kb/s rather than going to zero or below.
    EXPECT_EQ(MaxVideoRateKbps(100000), 100);  // no cap can keep such segments small; it stays usable

    // The interval text given to PlanTs sets both the keyframe spacing and the rate cap carried in
    // the plan.
    TsPlan plan = PlanTs(Media(Video("hevc", "Main", "yuv420p"), std::nullopt), false, "4");
    EXPECT_EQ(plan.keyframeSeconds, 4);
    EXPECT_EQ(plan.maxRateKbps, MaxVideoRateKbps(4));
}

TEST(PlanTs, OnlyTheChosenStreamsAreMappedWhenThereAreOthers) {
    // The one extra stream makes the count exceed what is chosen, so mapStreams turns on; the
    // video's index is set here so the expected videoIndex is known.
    MediaInfo cover = Media(Video("h264", "High", "yuv420p"), Audio("aac", 2), 1);
    cover.video->index = 0;
    TsPlan plan = PlanTs(cover, false, "10");
    EXPECT_TRUE(plan.mapStreams);
    EXPECT_EQ(plan.videoIndex, 0);
    EXPECT_EQ(plan.audioIndex, 1);
    // Without extra streams nothing is mapped, whether or not video is present.
    EXPECT_FALSE(PlanTs(Media(Video("h264", "High", "yuv420p"), Audio("aac", 2)), false, "10").mapStreams);
    EXPECT_FALSE(PlanTs(Media(std::nullopt, Audio("aac", 2)), false, "10").mapStreams);
    EXPECT_TRUE(PlanTs(Media(std::nullopt, Audio("aac", 2), 1), false, "10").mapStreams);
}

TEST(ComposeTsCommand, ForEachPlan) {
    const char* mp4 = "D:\\v\\movie.mp4";
    const char* ts = "D:\\v\\movie.ts";
    // The copying command: the H.264 bitstream filter is added, and ffmpeg writes to the ".part"
    // path beside the TS. The same line is expected for video alone and sound alone, bitstream
    // filter included.
    const Text today = "ffmpeg -y -i D:\\v\\movie.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts D:\\v\\movie.ts.part";
    // For a 4-second interval: the cap of 30051 kb/s is used for both maxrate and bufsize, and a
    // keyframe is forced every 4 seconds of output time.
    const Text x264 = "-vcodec libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt yuv420p -maxrate 30051k "
                      "-bufsize 30051k -force_key_frames \"expr:gte(t,n_forced*4)\"";
    // The video sits at 1 and the audio at 2 behind a third stream, so the command maps 0:1 and
    // 0:2.
    MediaInfo withCover = Media(Video("h264", "High", "yuv420p"), Audio("aac", 2, 2), 1);
    withCover.video->index = 1;
    struct Case {
        const char* name;
        MediaInfo media;
        bool always;
        Text command;
    } cases[] = {
        {"copy: today's command", Media(Video("h264", "High", "yuv420p"), Audio("aac", 2)), false, today},
        {"video alone: today's command", Media(Video("h264", "Main", "yuv420p"), std::nullopt), false, today},
        {"sound alone: today's command", Media(std::nullopt, Audio("mp3", 2, 0)), false, today},
        {"cover art left out", withCover, false,
         "ffmpeg -y -i D:\\v\\movie.mp4 -map 0:1 -map 0:2 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb "
         "-f mpegts D:\\v\\movie.ts.part"},
        {"AC-3 to AAC", Media(Video("h264", "High", "yuv420p"), Audio("ac3", 6)), false,
         "ffmpeg -y -i D:\\v\\movie.mp4 -vcodec copy -acodec aac -ac 2 -b:a 128k -bsf:v h264_mp4toannexb "
         "-f mpegts D:\\v\\movie.ts.part"},
        {"HEVC to H.264", Media(Video("hevc", "Main", "yuv420p"), Audio("aac", 2)), false,
         "ffmpeg -y -i D:\\v\\movie.mp4 " + x264 + " -acodec copy -f mpegts D:\\v\\movie.ts.part"},
        {"VP9 and Opus", Media(Video("vp9", "Profile 0", "yuv420p"), Audio("opus", 2)), false,
         "ffmpeg -y -i D:\\v\\movie.mp4 " + x264 + " -acodec aac -ac 2 -b:a 128k -f mpegts D:\\v\\movie.ts.part"},
        {"an odd size", Media(Video("hevc", "Main", "yuv420p", 0, 1081, 1921), std::nullopt), false,
         "ffmpeg -y -i D:\\v\\movie.mp4 " + x264 + " -vf \"scale=trunc(iw/2)*2:trunc(ih/2)*2\" -f mpegts D:\\v\\movie.ts.part"},
        {"always convert, cover art left out", withCover, true,
         "ffmpeg -y -i D:\\v\\movie.mp4 -map 0:1 -map 0:2 " + x264 + " -acodec copy -f mpegts D:\\v\\movie.ts.part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the video is converted the bitstream filter goes away. Converted sound becomes
        // stereo AAC at 128k. With no sound there is no -acodec at all, and an odd size gets a
        // scale filter rounding each side down to even.
        EXPECT_EQ(ComposeTsCommand(mp4, ts, PlanTs(c.media, c.always, "4")), c.command);
    }
    // A double quote in the input path cannot be quoted on the command line, so no command is
    // made.
    EXPECT_EQ(ComposeTsCommand("D:\\v\\a\"b.mp4", ts, PlanTs(Media(Video("hevc", "", "yuv420p"), std::nullopt), false,
                                                              "4")),
              std::nullopt);
    // Paths holding a space are wrapped in double quotes, the ".part" output as well.
    EXPECT_EQ(ComposeTsCommand("D:\\my v\\a.mp4", "D:\\my v\\a.ts",
                               PlanTs(Media(Video("h264", "High", "yuv420p"), Audio("ac3", 6)), false, "4")),
              Text("ffmpeg -y -i \"D:\\my v\\a.mp4\" -vcodec copy -acodec aac -ac 2 -b:a 128k -bsf:v h264_mp4toannexb "
                   "-f mpegts \"D:\\my v\\a.ts.part\""));
}

TEST(PlanTs, TheInputLineAndTheQuestion) {
    MediaInfo phone = Media(Video("hevc", "Main", "yuv420p", 90), Audio("ac3", 6));
    TsPlan plan = PlanTs(phone, false, "10");
    // The line gives codec, size, rotation and channels, then what happens to each stream; HEVC's
    // "Main" profile is not shown, while H.264's is.
    EXPECT_EQ(DescribeInput(phone, plan),
              "输入：视频 HEVC 1920×1080 旋转 90°，音频 AC-3 6 声道 → 视频转为 H.264，音频转为 AAC");
    // The question quotes the plan's videoReason inside the parentheses.
    EXPECT_EQ(ConversionQuestion(plan),
              "此视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码、画面需要旋转）。转码较慢，是否继续？");

    struct Case {
        const char* name;
        MediaInfo media;
        Text line;
    } cases[] = {
        {"plays as it is", Media(Video("h264", "High", "yuv420p", 0, 320, 240), Audio("aac", 2)),
         "输入：视频 H.264 High 320×240，音频 AAC 2 声道 → 视频直接复制，音频直接复制"},
        {"sound converted alone", Media(Video("h264", "Main", "yuv420p", 0, 640, 360), Audio("opus", 1)),
         "输入：视频 H.264 Main 640×360，音频 Opus 1 声道 → 视频直接复制，音频转为 AAC"},
        {"no sound", Media(Video("vp9", "Profile 0", "yuv420p", 0, 640, 360), std::nullopt),
         "输入：视频 VP9 640×360，无音频 → 视频转为 H.264"},
        {"sound only, channels unknown", Media(std::nullopt, Audio("mp3", 0, 0)),
         "输入：无视频，音频 MP3 → 音频直接复制"},
        {"cover art", Media(Video("h264", "High", "yuv420p", 0, 320, 240), Audio("aac", 2), 2),
         "输入：视频 H.264 High 320×240，音频 AAC 2 声道，其他 2 个流（封面、字幕等）不输出 → 视频直接复制，音频直接复制"},
    };
    // Channels of 0 leave out the "声道" part, a missing stream reads "无视频" or "无音频", and extra
    // streams are counted as left out.
    for (const Case& c : cases) EXPECT_EQ(DescribeInput(c.media, PlanTs(c.media, false, "10")), c.line) << c.name;
    // Listed codecs get display names; an unlisted one such as wmav2 comes out as WMAV2.
    EXPECT_EQ(CodecName("pcm_s16le"), "PCM");
    EXPECT_EQ(CodecName("wmav2"), "WMAV2");
}

// Times are hundredths of a second. A file counts as incomplete only when it is short by more than
// 100 and by more than 2 % of the total: 1099 of 1200 is 101 short, or 8.4 %. Running over, or a
// missing value, gives no line.
TEST(IncompleteInput, ShortByMoreThanASecondAndTwoPercent) {
    struct Case {
        std::optional<long long> processed, total;
        std::optional<Text> line;
    } cases[] = {
        {590, 1200, Text("输入文件不完整：只处理了 0:06 / 共 0:12")},
        {1200, 1200, std::nullopt},
        {1100, 1200, std::nullopt},    // 1 s short: not more than a second
        {1099, 1200, Text("输入文件不完整：只处理了 0:11 / 共 0:12")},
        {358000, 360000, std::nullopt},  // 20 s short of an hour is under 2 %
        {350000, 360000, Text("输入文件不完整：只处理了 58:20 / 共 1:00:00")},
        {0, 1200, Text("输入文件不完整：只处理了 0:00 / 共 0:12")},
        {1300, 1200, std::nullopt},
        {std::nullopt, 1200, std::nullopt},
        {590, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncompleteInputLine(c.processed, c.total), c.line)
            << c.processed.value_or(-1) << " of " << c.total.value_or(-1);
    // Rounds to the nearest second: 5949 is 59.49 s and shows 0:59, while 5950 shows 1:00.
    EXPECT_EQ(ClockText(0), "0:00");
    EXPECT_EQ(ClockText(5949), "0:59");
    EXPECT_EQ(ClockText(5950), "1:00");
    // 3599.99 s rounds up to an hour and switches to the h:mm:ss form; negative times clamp to
    // 0:00.
    EXPECT_EQ(ClockText(359999), "1:00:00");
    EXPECT_EQ(ClockText(3723 * 100), "1:02:03");
    EXPECT_EQ(ClockText(-5), "0:00");
}

// HDR is converted to SDR BT.709 with the tone-mapping chain, and says so; what is not HDR (a 10-bit SDR video
// included) is converted exactly as before. Without the filters the question says the colours will be pale.
TEST(PlanTs, HdrIsToneMappedToSdr) {
    // 10-bit 4:2:0 tagged BT.2020 with the given transfer; `odd` makes the width 1081 to exercise
    // the even-size scale.
    auto Hdr = [](const char* codec, const char* profile, const char* transfer, bool odd = false) {
        VideoStream v = Video(codec, profile, "yuv420p10le", 0, odd ? 1081 : 1920, 1080);
        v.matrix = "bt2020nc";
        v.primaries = "bt2020";
        v.transfer = transfer;
        return v;
    };
    // The interval of 10 gives the 13450 kb/s cap checked above.
    const Text x264 = "-vcodec libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt yuv420p -maxrate 13450k "
                      "-bufsize 13450k -force_key_frames \"expr:gte(t,n_forced*10)\"";
    // The BT.709 output tags appear only when tone mapping runs; the 10-bit SDR case and the
    // no-zscale case lack them.
    const Text tags = " -color_primaries bt709 -color_trc bt709 -colorspace bt709";
    // The float chain opens the -vf value; an odd size appends its scale after the chain.
    const Text chain = std::string(" -vf \"") + kToneMapChain;
    VideoStream sdr10 = Video("h264", "High 10", "yuv420p10le");
    // BT.709 tags keep this 10-bit video out of the HDR path, so its only reason is the bit depth.
    sdr10.matrix = sdr10.primaries = sdr10.transfer = "bt709";
    struct Case {
        const char* name;
        VideoStream video;
        const char* reason;
        const char* line;  // the run box's first line
        Text command;
    } cases[] = {
        {"iPhone HLG", Hdr("hevc", "Main 10", "arib-std-b67"), "HEVC 编码、HDR (HLG)",
         "输入：视频 HEVC 10 位 HDR (HLG) 1920×1080，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制",
         "ffmpeg -y -i D:\\v\\a.mp4 " + x264 + tags + chain + "\" -acodec copy -f mpegts D:\\v\\a.ts.part"},
        {"HDR10 in H.264", Hdr("h264", "High 10", "smpte2084"), "10 位色深、HDR (PQ)",
         "输入：视频 H.264 High 10 10 位 HDR (PQ) 1920×1080，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制",
         "ffmpeg -y -i D:\\v\\a.mp4 " + x264 + tags + chain + "\" -acodec copy -f mpegts D:\\v\\a.ts.part"},
        {"HLG of an odd size", Hdr("hevc", "Main 10", "arib-std-b67", true), "HEVC 编码、HDR (HLG)",
         "输入：视频 HEVC 10 位 HDR (HLG) 1081×1080，音频 AAC 2 声道 → 视频转为 H.264（HDR 转为 SDR），音频直接复制",
         "ffmpeg -y -i D:\\v\\a.mp4 " + x264 + tags + chain +
             ",scale=trunc(iw/2)*2:trunc(ih/2)*2\" -acodec copy -f mpegts D:\\v\\a.ts.part"},
        {"10-bit SDR", sdr10, "10 位色深",
         "输入：视频 H.264 High 10 1920×1080，音频 AAC 2 声道 → 视频转为 H.264，音频直接复制",
         "ffmpeg -y -i D:\\v\\a.mp4 " + x264 + " -acodec copy -f mpegts D:\\v\\a.ts.part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaInfo media = Media(c.video, Audio("aac", 2));
        TsPlan plan = PlanTs(media, false, "10");
        EXPECT_EQ(plan.videoReason, c.reason);
        EXPECT_EQ(DescribeInput(media, plan), c.line);
        EXPECT_EQ(ComposeTsCommand("D:\\v\\a.mp4", "D:\\v\\a.ts", plan), c.command);
        EXPECT_EQ(ConversionQuestion(plan), Join({"此视频需要转码为 H.264 才能在浏览器中播放（原因：", c.reason,
                                                  "）。转码较慢，是否继续？"}));
    }

    // With the cached table: the same streams and tags, the table's graph instead of the float chain; an odd size
    // is made even before it, as the graph halves the picture.
    for (bool odd : {false, true}) {
        // The table path and curve are set on the plan directly, the path already in the escaped
        // form that FilterGraphPath produces.
        TsPlan lut = PlanTs(Media(Hdr("hevc", "Main 10", "arib-std-b67", odd), Audio("aac", 2)), false, "10");
        lut.toneLut = "C\\\\:/Torvane/cache/tonemap-hlg.cube";
        lut.toneCurve = "st(0,val)";
        // Here the even-size scale comes first, because the graph halves the picture and doubles
        // it back.
        EXPECT_EQ(ComposeTsCommand("D:\\v\\a.mp4", "D:\\v\\a.ts", lut),
                  "ffmpeg -y -i D:\\v\\a.mp4 " + x264 + tags + " -vf \"" +
                      (odd ? "scale=trunc(iw/2)*2:trunc(ih/2)*2," : "") +
                      ToneMapLutGraph("C\\\\:/Torvane/cache/tonemap-hlg.cube", "st(0,val)") +
                      "\" -acodec copy -f mpegts D:\\v\\a.ts.part")
            << odd;
    }

    // An ffmpeg without zscale: converted without tone mapping, after a question that says what that means.
    MediaInfo phone = Media(Hdr("hevc", "Main 10", "arib-std-b67"), Audio("aac", 2));
    TsPlan plan = PlanTs(phone, false, "10");
    // This stands for an ffmpeg lacking zscale. The command drops both the tags and the chain, and
    // the text says the HDR is left as it is.
    plan.toneMap = false;
    EXPECT_EQ(ComposeTsCommand("D:\\v\\a.mp4", "D:\\v\\a.ts", plan),
              Text("ffmpeg -y -i D:\\v\\a.mp4 " + x264 + " -acodec copy -f mpegts D:\\v\\a.ts.part"));
    EXPECT_EQ(DescribeInput(phone, plan), "输入：视频 HEVC 10 位 HDR (HLG) 1920×1080，音频 AAC 2 声道 → "
                                          "视频转为 H.264（HDR 未转换，颜色会偏淡），音频直接复制");
    EXPECT_EQ(ConversionQuestion(plan),
              "此视频需要转码为 H.264 才能在浏览器中播放（原因：HEVC 编码、HDR (HLG)）。这个 ffmpeg 没有把 HDR 转为 "
              "SDR 的 zscale 和 tonemap 滤镜，转码后颜色会发灰、偏淡；要保留颜色，请换用带 zimg 库（--enable-libzimg）"
              "的 ffmpeg，如 Windows 版的 full 构建。转码较慢，是否继续？");
}
