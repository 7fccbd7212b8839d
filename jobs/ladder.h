// "多码率输出": the renditions ("rungs") made from one video, what the run box says of them, and the master
// playlist that lists them. Pure.
//
// A player fetches a whole segment before it shows its first frame: a 10 s segment of an 8 Mb/s phone video is
// 10 MB, 40 s on a 2 Mb/s link. The lowest rung is listed first, so that a player starts with a segment of a
// quarter of a megabyte and climbs once it has measured the link. Every rung is cut at the same keyframes, so
// segment N of each starts at the same time and the player switches between them without a gap.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"
#include "jobs/media_probe.h"
#include "jobs/segment_report.h"
#include "jobs/ts_plan.h"

namespace torvane {

// The lower rungs, by the picture's short side, after Apple's 16:9 ladder thinned to four: the lowest starts a
// slow link at once; 432p plays on about 1.5 Mb/s; 720p is sharp on 5 Mb/s; 1080p serves a 4K video's viewers.
// Together they add about 35 % to an 8 Mb/s 1080p video.
struct LadderStep {
    int shortSide, videoKbps, audioKbps;
};
inline constexpr LadderStep kLadderSteps[] = {{234, 145, 64}, {432, 730, 96}, {720, 1800, 128}, {1080, 5000, 128}};
// A video at most this rate (sound included) is its own lowest rung.
inline constexpr int kSmallTopKbps = 1200;
// A lower rung is made only when it is at most this share of the top rung's rate: closer, it saves too little.
inline constexpr double kLowerRungShare = 0.6;

struct Rung {
    Text name;                  // its folder in 保存目录: the short side and "p" ("432p")
    int width = 0, height = 0;  // as shown
    int videoKbps = 0;          // the encoder's target; 0 for the top rung, the video as it is made
    int audioKbps = 0;          // its AAC; 0 for the top rung, whose sound is as it is made
    bool top() const { return videoKbps == 0; }
};

// The rungs for a video of `width` x `height` as shown (after any rotation) whose top rung runs at `topKbps`
// (video and sound; 0 when unknown, taken as large), lowest first, the top rung last. Lower rungs are never
// larger than the video nor upscaled, keep its shape (the short side is the step's, the long side follows,
// even), and none are made for a video at kSmallTopKbps or less. Empty for a file without a picture.
std::vector<Rung> ChooseLadder(int width, int height, int topKbps);

// What the rungs of "2.切片" are chosen from.
struct LadderSource {
    int width = 0, height = 0;  // as shown
    int kbps = 0;               // the TS's, sound included
    Text fps;
};

// The source as the MP4 the TS was made of tells it, which spares reading the TS: its picture as shown (turned as
// "1.TS" turns it) and the TS's rate from its size over the MP4's duration. None without a picture or a duration,
// or with an odd size (which a conversion cuts to even and a copy keeps): then the TS itself is read.
std::optional<LadderSource> LadderSourceOfMp4(const MediaInfo& mp4, uint64_t tsBytes);

// The source as the TS tells it; none without a picture.
std::optional<LadderSource> LadderSourceOfTs(const MediaInfo& ts);

// The rate the top rung made from an MP4 by `plan` will have, as far as it is known before: the file's own when
// it is copied; when converted, at most the cap the plan puts on it. 0 when unknown.
int PlannedTopKbps(const MediaInfo& media, const TsPlan& plan);

// The picture an MP4 made into segments in one pass by `plan` shows: turned, and cut to even sizes when converted.
// None without a picture.
struct PictureSize {
    int width = 0, height = 0;
};
std::optional<PictureSize> PictureAsMade(const MediaInfo& media, const TsPlan& plan);

// The rungs for an MP4 made into segments in one pass by `plan`: its picture as shown (turned, and cut to even
// sizes when converted) at PlannedTopKbps. Empty without a picture.
std::vector<Rung> PlanLadder(const MediaInfo& media, const TsPlan& plan);

// What a video whose top rung is `topBytes` over `hundredths` of a second comes to with the rungs below it, for
// estimates before a batch: every step at most kLowerRungShare of its rate, as if its picture were large. Without
// a duration, the top rung alone.
uint64_t LadderBytes(uint64_t topBytes, std::optional<long long> hundredths);

// Whether a folder name is one a rung would have: digits and "p".
bool IsRungName(std::string_view name);

// The run box's line for the ladder: "→ 多码率：234p 0.2 Mb/s、432p 0.8 Mb/s、1080p 原画（低码率各路重新编码，约增加
// 体积 35%）"; for one rung "→ 多码率：480p 原画（码率已低，不再另做低码率）".
Text DescribeLadder(const std::vector<Rung>& rungs, int topKbps);

// What one rung came to, measured from its files.
struct MadeRung {
    Text uri;                   // its playlist, relative to the master ("432p/playlist.m3u8")
    int width = 0, height = 0;  // 0 when not known
    Text fps;                   // as ffmpeg prints it; empty when not known
    Text codecs;                // "avc1.64001f,mp4a.40.2"; empty when not read
    std::vector<SegmentSize> segments;
};

// The master playlist: version 3, independent segments, and one #EXT-X-STREAM-INF per rung in the order given,
// with BANDWIDTH (the highest rate of any of its segments), AVERAGE-BANDWIDTH (its bytes over its seconds),
// CODECS, RESOLUTION and FRAME-RATE where known. Lines end with LF, as ffmpeg's own playlists.
Text MasterPlaylist(const std::vector<MadeRung>& rungs);

// Whether a playlist is a master playlist: it lists other playlists.
bool IsMasterPlaylist(std::string_view playlist);

// A rung's playlist as the segment muxer wrote it, marked as a whole video (#EXT-X-PLAYLIST-TYPE:VOD after
// #EXTM3U) unless it is so already.
Text AsVodPlaylist(std::string_view playlist);

// The codecs of an MPEG-TS segment as a playlist's CODECS names them, from its first H.264 sequence parameter
// set ("avc1.PPCCLL") and its first AAC (ADTS) frame ("mp4a.40.N") or MP3 stream ("mp4a.40.34"), joined by a
// comma. Empty when neither is found.
Text SegmentCodecs(std::string_view ts);

}  // namespace torvane
