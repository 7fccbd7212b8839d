/*
 * Decides, from a probed MP4, what "1.TS" does with its video and sound, and words that for the
 * user. PlanTs gathers the reasons a video must be converted (codec, H264Problems, rotation, HDR,
 * the always-convert box), picks copy or convert for each stream and fills in mapping, keyframe
 * interval and bitrate cap. DescribeInput and ConversionQuestion only read the finished plan.
 * PlanTs sets toneMap for every HDR video, so the pale-colour wording appears only after a caller
 * has cleared it.
 */
#include "jobs/ts_plan.h"

#include <algorithm>
#include <string>

namespace torvane {

namespace {

bool Among(std::string_view value, std::initializer_list<std::string_view> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// What of an H.264 stream's pixel format and profile browsers cannot take; empty when they can.
TextList H264Problems(const VideoStream& v) {
    TextList problems;
    const std::string_view format = v.pixelFormat;
    // Only yuv420p and yuvj420p pass; any other format yields at most one depth and one chroma
    // problem, or its own name when neither is recognised, so a rejected format always gives a
    // reason: "yuv422p10le" gives "10 位色深" and "4:2:2 色度".
    if (!Among(format, {"yuv420p", "yuvj420p"})) {
        if (Contains(format, "10le") || Contains(format, "10be"))
            problems.push_back("10 位色深");
        else if (Contains(format, "12le") || Contains(format, "12be"))
            problems.push_back("12 位色深");
        if (Contains(format, "422"))
            problems.push_back("4:2:2 色度");
        else if (Contains(format, "444") || Contains(format, "gbr") || Contains(format, "rgb"))
            problems.push_back("4:4:4 色度");
        if (problems.empty()) problems.push_back(Join({"像素格式 ", format}));
    }
    // Checked only when the format raised nothing, so a 10-bit stream is not blamed twice; an
    // empty profile gives "规格未知".
    if (problems.empty() && !Among(v.profile, {"Baseline", "Constrained Baseline", "Main", "High"}))
        problems.push_back(v.profile.empty() ? Text("规格未知") : Join({v.profile, " 规格"}));
    return problems;
}

// Called only for HLG or PQ; any kind but Hlg reads as PQ.
const char* HdrName(HdrKind kind) { return kind == HdrKind::Hlg ? "HDR (HLG)" : "HDR (PQ)"; }

// The bits of a sample, from the pixel format's name ("yuv420p10le").
int BitDepth(std::string_view format) {
    if (Contains(format, "10le") || Contains(format, "10be")) return 10;
    if (Contains(format, "12le") || Contains(format, "12be")) return 12;
    return 8;
}

}  // namespace

int KeyframeSeconds(std::string_view interval) {
    // The length cap keeps the sum within int; "", "3s", " 5" and "0" all give 2, "10" gives 10.
    if (interval.empty() || interval.size() > 6) return 2;
    int seconds = 0;
    for (char c : interval) {
        if (c < '0' || c > '9') return 2;
        seconds = seconds * 10 + (c - '0');
    }
    return seconds >= 1 ? seconds : 2;
}

int MaxVideoRateKbps(int seconds) {
    // 19 MiB in bits less 5 % is about 151,793,859; for 2 s, (151,793,859 − 768,000) / 3 ≈
    // 50,341,953 b/s, so 50341 kb/s. At 390 s the sound takes nearly all of it, giving 5 kb/s, so
    // the floor of 100 applies.
    const double segmentBits = 19.0 * 1048576 * 8 / 1.05;
    const double audioBits = 384000.0 * seconds;
    double rate = (segmentBits - audioBits) / (seconds + 1);
    return std::max(100, static_cast<int>(rate / 1000));
}

TsPlan PlanTs(const MediaInfo& media, bool alwaysConvertVideo, std::string_view interval) {
    TsPlan plan;
    int chosen = 0;
    if (media.video) {
        const VideoStream& v = *media.video;
        ++chosen;
        plan.videoIndex = v.index;
        TextList reasons;
        if (v.codec != "h264")
            reasons.push_back(Join({CodecName(v.codec), " 编码"}));
        else
            reasons = H264Problems(v);
        if (v.rotation != 0) reasons.push_back("画面需要旋转");
        plan.hdr = HdrOf(v);
        // The HDR reason is always added here, so a video stays converted even after a caller
        // clears toneMap.
        plan.toneMap = plan.hdr != HdrKind::None;
        if (plan.toneMap) reasons.push_back(HdrName(plan.hdr));
        // The box adds a reason only when nothing else required conversion.
        if (reasons.empty() && alwaysConvertVideo) reasons.push_back("已勾选“总是转码为H.264”");
        plan.video = reasons.empty() ? StreamAction::Copy : StreamAction::Convert;
        plan.videoReason = JoinWith(reasons, "、");
        plan.oddSize = v.width % 2 != 0 || v.height % 2 != 0;
    }
    if (media.audio) {
        ++chosen;
        plan.audioIndex = media.audio->index;
        plan.audio = Among(media.audio->codec, {"aac", "mp3"}) ? StreamAction::Copy : StreamAction::Convert;
    }
    // Video, sound and a cover image make 3 streams against 2 chosen, so only the two are mapped.
    plan.mapStreams = media.streams > chosen;
    plan.keyframeSeconds = KeyframeSeconds(interval);
    plan.maxRateKbps = MaxVideoRateKbps(plan.keyframeSeconds);
    return plan;
}

bool ConvertsVideo(const TsPlan& plan) { return plan.video == StreamAction::Convert; }

// Known codecs come from the table, every "pcm_" variant reads as PCM, anything else as its ASCII
// upper case: "wmav2" gives "WMAV2".
Text CodecName(std::string_view codec) {
    struct Name {
        const char *codec, *name;
    };
    static const Name kNames[] = {
        {"h264", "H.264"},     {"hevc", "HEVC"},      {"vp9", "VP9"},        {"vp8", "VP8"},     {"av1", "AV1"},
        {"mpeg4", "MPEG-4"},   {"mpeg2video", "MPEG-2"}, {"mpeg1video", "MPEG-1"}, {"prores", "ProRes"},
        {"mjpeg", "MJPEG"},    {"aac", "AAC"},        {"ac3", "AC-3"},       {"eac3", "E-AC-3"}, {"opus", "Opus"},
        {"mp3", "MP3"},        {"flac", "FLAC"},      {"alac", "ALAC"},      {"vorbis", "Vorbis"},
        {"amr_nb", "AMR-NB"},  {"amr_wb", "AMR-WB"},  {"dts", "DTS"},        {"truehd", "TrueHD"},
    };
    for (const Name& n : kNames)
        if (codec == n.codec) return n.name;
    if (StartsWith(codec, "pcm_")) return "PCM";
    Text upper(codec);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

Text DescribeInput(const MediaInfo& media, const TsPlan& plan) {
    Text video = "无视频";
    if (media.video) {
        const VideoStream& v = *media.video;
        video = Join({"视频 ", CodecName(v.codec)});
        if (v.codec == "h264" && !v.profile.empty()) video += Join({" ", v.profile});
        if (plan.hdr != HdrKind::None)
            video += Join({" ", std::to_string(BitDepth(v.pixelFormat)), " 位 ", HdrName(plan.hdr)});
        video += " " + std::to_string(v.width) + "×" + std::to_string(v.height);
        if (v.rotation != 0) video += " 旋转 " + std::to_string(v.rotation) + "°";
    }
    Text audio = "无音频";
    if (media.audio) {
        audio = Join({"音频 ", CodecName(media.audio->codec)});
        if (media.audio->channels > 0) audio += " " + std::to_string(media.audio->channels) + " 声道";
    }
    Text held = Join({"输入：", video, "，", audio});
    if (plan.mapStreams) {
        // The streams not chosen: 4 streams with a video and a sound leave 2.
        int others = media.streams - (media.video ? 1 : 0) - (media.audio ? 1 : 0);
        held += "，其他 " + std::to_string(others) + " 个流（封面、字幕等）不输出";
    }
    TextList actions;
    if (plan.video == StreamAction::Copy) actions.push_back("视频直接复制");
    if (plan.video == StreamAction::Convert) {
        if (plan.hdr == HdrKind::None)
            actions.push_back("视频转为 H.264");
        else
            actions.push_back(plan.toneMap ? "视频转为 H.264（HDR 转为 SDR）" : "视频转为 H.264（HDR 未转换，颜色会偏淡）");
    }
    if (plan.audio == StreamAction::Copy) actions.push_back("音频直接复制");
    if (plan.audio == StreamAction::Convert) actions.push_back("音频转为 AAC");
    return Join({held, " → ", JoinWith(actions, "，")});
}

Text ConversionQuestion(const TsPlan& plan) {
    Text pale;
    if (plan.hdr != HdrKind::None && !plan.toneMap)
        pale = "这个 ffmpeg 没有把 HDR 转为 SDR 的 zscale 和 tonemap 滤镜，转码后颜色会发灰、偏淡；"
               "要保留颜色，请换用带 zimg 库（--enable-libzimg）的 ffmpeg，如 Windows 版的 full 构建。";
    return Join({"此视频需要转码为 H.264 才能在浏览器中播放（原因：", plan.videoReason, "）。", pale,
                 "转码较慢，是否继续？"});
}

}  // namespace torvane
