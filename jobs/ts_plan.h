// What "1.TS" does with each stream of an MP4 so that browsers play the result, and what it tells the user
// about it. Pure.
//
// Browsers and phones play H.264 in 8-bit 4:2:0 of the Baseline, Main and High profiles, and AAC or MP3 sound;
// an MPEG-TS cannot carry a rotation. What plays is copied; anything else is converted: the video to H.264
// (with a keyframe every segment interval, so that the segments come out even, and a bitrate cap that keeps a
// segment under the CDN's limit), the sound to AAC.
#pragma once

#include "jobs/media_probe.h"

namespace torvane {

enum class StreamAction { Absent, Copy, Convert };

// libx264's settings for a converted video, chosen by measuring speed, bitrate and SSIM on two 720p clips
// (bench/x264_choice.sh): veryfast at CRF 21 gives the SSIM of medium at x264's own default, CRF 23 (within
// 0.001), 1.9 to 2.6 times as fast, for 8 to 10 % more bitrate.
inline constexpr const char* kX264Preset = "veryfast";
inline constexpr int kX264Crf = 21;
// HDR (HLG or PQ) to SDR BT.709 in 8 bits: zimg takes the picture to linear light (SDR white at 1.0, 100 nits) in
// BT.709 primaries, tonemap's Mobius curve leaves what an SDR picture holds as it is and folds only the
// highlights above it, and zimg gives it the BT.709 transfer and matrix. Measured on HLG and PQ made from an SDR
// clip, with ffmpeg 4.1: Mobius keeps 76 % of the original's saturation and 90 % of its brightness, where Hable
// (the curve most often quoted) keeps 57 % and 68 %, Reinhard 73 % and 83 %, and no tone mapping 35 % and 82 %.
// Clipping would keep all on such a clip but burns out the highlights that real HDR footage has.
inline constexpr const char* kToneMapChain =
    "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,"
    "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
// A converted sound: AAC, two channels, 128 kb/s.
inline constexpr int kAacKbps = 128;

struct TsPlan {
    StreamAction video = StreamAction::Absent;
    StreamAction audio = StreamAction::Absent;
    int videoIndex = 0, audioIndex = 0;
    // The MP4 holds streams besides these two (cover art, subtitles, data tracks): only these are mapped.
    bool mapStreams = false;
    Text videoReason;         // why the video is converted, in a few words ("HEVC 编码、画面需要旋转")
    int keyframeSeconds = 2;  // a converted video gets a keyframe this often
    int maxRateKbps = 0;      // and at most this bitrate, so that a segment that long stays under 19 MB
    bool oddSize = false;     // its width or height is odd, which yuv420p cannot hold
    HdrKind hdr = HdrKind::None;  // the video is HDR, which is converted to SDR
    // with the tone-mapping chain; the caller clears it for an ffmpeg that lacks its filters (HasToneMapFilters),
    // after the question has said what that means
    bool toneMap = false;
    // With toneMap: the cached table's path for the filter graph (FilterGraphPath) and its LumaCurve, which make the
    // tone mapping cost little more than the conversion (ToneMapLutGraph); empty: the chain itself, in float.
    Text toneLut, toneCurve;
};

// The keyframe interval for a segment interval as typed in 切片时间: the number when it is a whole number of at
// least 1, else 2.
int KeyframeSeconds(std::string_view interval);

// The video bitrate cap (kb/s) under which a segment of `seconds` stays under 19 MB: the video's rate over the
// segment plus a buffer of one second of it, sound of up to 384 kb/s and 5 % of MPEG-TS overhead. Never below
// 100 kb/s, however long the segments.
int MaxVideoRateKbps(int seconds);

TsPlan PlanTs(const MediaInfo& media, bool alwaysConvertVideo, std::string_view interval);

bool ConvertsVideo(const TsPlan& plan);

// A codec's common name: "h264" gives "H.264", "ac3" gives "AC-3".
Text CodecName(std::string_view codec);

// The run box's first line: what the file holds and what happens to each stream, such as
// "输入：视频 HEVC 1920×1080 旋转 90°，音频 AC-3 6 声道 → 视频转为 H.264，音频转为 AAC".
Text DescribeInput(const MediaInfo& media, const TsPlan& plan);

// The question before a run that converts the video. For an HDR video without tone mapping it says that the
// colours will look pale, and how to get an ffmpeg that keeps them.
Text ConversionQuestion(const TsPlan& plan);

}  // namespace torvane
