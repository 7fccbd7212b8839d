// What a viewer sees before and while a video plays, made in the cut's own ffmpeg run: a poster (a representative
// frame near a tenth of the video) and seek previews (small pictures every few seconds, a hundred to a sheet, and
// thumbs.vtt, which tells the player where each one is). Pure.
#pragma once

#include <optional>

#include "common/text.h"

namespace torvane {

inline constexpr int kTileWidth = 160;
inline constexpr int kTilesAcross = 10, kTilesDown = 10;
inline constexpr int kMostTiles = 200;  // about: the interval is whole seconds
inline constexpr int kPosterMostWidth = 1280;

// The files, beside the playlist (the master playlist with 多码率输出).
inline constexpr const char* kPosterFile = "poster.jpg";
inline constexpr const char* kThumbsVttFile = "thumbs.vtt";
inline constexpr const char* kPageFile = "index.html";
// The sheets are thumbs001.jpg, thumbs002.jpg ... as ffmpeg numbers its pictures.
inline constexpr const char* kSheetPrefix = "thumbs";
// ffmpeg's list of the tiles it made, one line a tile: how many there are is known only after the run (at the end
// of a video its fps filter makes a tile or two fewer than the duration asks, and the sheet's padding must never
// be shown). Read and removed when the run has ended.
inline constexpr const char* kTileListFile = "thumbs.frames";

struct PreviewPlan {
    int every = 10;                       // seconds between tiles
    int tileWidth = kTileWidth, tileHeight = 90;
    int posterWidth = 0, posterHeight = 0;
    long long posterFrom = 0;             // hundredths: where the poster's candidates start
};

// The plan for a picture of `width` x `height` as shown lasting `hundredths` (none when unknown: a tile every 10 s).
// The interval is whole seconds, at least 1, so that a video has at most about kMostTiles tiles; tiles are
// kTileWidth wide and as high as the picture's shape makes them (even, at least 2); the poster is the picture at
// most kPosterMostWidth wide, even. None without a picture.
std::optional<PreviewPlan> PlanPreviews(int width, int height, std::optional<long long> hundredths);

// The filter graph's part that makes them from the decoded picture `input` (a label as the graph names it, "0:v:0"
// or "pv"), as [thumbs] (the sheets), [tiles] (the list) and [poster]. The poster is the most representative of
// the first frame and the keyframes of ten seconds from posterFrom, so it is rarely a black opening frame and
// ffmpeg holds few pictures for it.
Text PreviewGraph(std::string_view input, const PreviewPlan& plan);

// The outputs of those three into `folder`: " -map [thumbs] ... thumbs%03d.jpg -map [tiles] ... thumbs.frames
// -map [poster] ... poster.jpg"; none when the folder cannot be put into a command.
std::optional<Text> PreviewOutputs(std::string_view folder);

// The name of sheet `index` (from 0): "thumbs001.jpg".
Text SheetName(int index);

// How many tiles ffmpeg's list names: its lines that are not comments.
int CountTiles(std::string_view tileList);

// thumbs.vtt for a video of `hundredths` whose `tiles` tiles were made by `plan`: cues one after another from 0 to
// the end with no gap, one a tile, each naming its sheet and the tile's place in it (#xywh=x,y,w,h); the last cue
// ends at the end. Tiles the duration does not reach are not named. Empty without a tile or a duration.
Text ThumbsVtt(const PreviewPlan& plan, int tiles, long long hundredths);

// A WebVTT time: "00:01:02.500".
Text VttTime(long long milliseconds);

}  // namespace torvane
