// What an MP4 holds, read from what "ffmpeg -hide_banner -i <file>" prints about it. Pure.
//
// ffmpeg 4.1 and later versions print the same facts in slightly different forms: 4.1 indents a stream line
// by four blanks, names a still picture (cover art) only by its 90k tbr, and gives a rotation both as a
// "rotate" tag and as a display matrix; later versions add the container's id to a stream ("#0:1[0x2]"), mark
// a still picture "(attached pic)" and give the display matrix alone.
#pragma once

#include <optional>

#include <vector>

#include "common/text.h"
#include "jobs/subtitles.h"

namespace torvane {

struct VideoStream {
    int index = 0;      // its number in the input (the N of "Stream #0:N")
    Text codec;         // ffmpeg's codec name: "h264", "hevc", "vp9"
    Text profile;       // "High", "Main 10"; empty when ffmpeg names none
    Text pixelFormat;   // "yuv420p", "yuv420p10le"; "none" when ffmpeg could not read it
    int width = 0, height = 0;
    int rotation = 0;   // clockwise degrees to turn the picture for showing it, 0 to 359
    // The colour description, as ffmpeg names it after the pixel format ("yuv420p10le(tv, bt2020nc/bt2020/
    // arib-std-b67, progressive)"; one name stands for all three when they are the same, "yuv420p(tv, bt709)");
    // empty when the file does not say.
    Text matrix, primaries, transfer;
    int kbps = 0;       // its own bitrate ("7985 kb/s"); 0 when ffmpeg names none, as for a TS
    Text fps;           // its frame rate as ffmpeg prints it ("29.97", "30", "25"); empty when none
};

// High dynamic range by the transfer: HLG ("arib-std-b67", what iPhones record) or PQ ("smpte2084", HDR10).
// A 10-bit video without these tags is not HDR.
enum class HdrKind { None, Hlg, Pq };
HdrKind HdrOf(const VideoStream& video);

struct AudioStream {
    int index = 0;
    Text codec;         // "aac", "ac3", "opus"
    int channels = 0;   // 0 when the layout is not one ffmpeg names
    Text profile;       // "LC", "HE-AAC"; empty when ffmpeg names none
    int kbps = 0;       // its own bitrate; 0 when ffmpeg names none
};

struct MediaInfo {
    std::optional<long long> duration;  // hundredths of a second; none for "Duration: N/A" or no Duration
    std::optional<VideoStream> video;   // the first video stream that is not a still picture
    std::optional<AudioStream> audio;   // the first audio stream
    int kbps = 0;                       // the whole file's bitrate ("bitrate: 8124 kb/s"); 0 for N/A
    std::vector<SubtitleStream> subtitles;  // its subtitle streams, text and pictures
    int streams = 0;                    // every stream of the input, these two included
    Text errorLine;                     // ffmpeg's last line that is not part of its description of the input
};

MediaInfo ParseProbe(std::string_view output);

// Whether the input can be converted: it has a video or an audio stream, and ffmpeg could read the video's
// pixel format.
bool Readable(const MediaInfo& media);

// Whether "ffmpeg -hide_banner -filters" lists the filters of the HDR to SDR conversion, zscale (a build with the
// zimg library) and tonemap.
bool HasToneMapFilters(std::string_view filtersOutput);

// The number of channels of a layout as ffmpeg names it ("mono", "stereo", "5.1(side)", "6 channels"); 0 when
// unknown.
int ChannelCount(std::string_view layout);

}  // namespace torvane
