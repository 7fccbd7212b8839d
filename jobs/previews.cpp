/*
 * Plans, builds and describes a video's poster and seek previews. PlanPreviews turns the picture's
 * size and duration into a PreviewPlan. PreviewGraph turns that plan into ffmpeg filter text, and
 * PreviewOutputs maps its three labels to files in the folder. After the run, CountTiles counts
 * the lines of the tile list, and ThumbsVtt uses that count and the same plan to write cues into
 * the sheets SheetName names. The graph and the vtt must get the same plan, since its interval and
 * tile size set every cue's time and place.
 */
#include "jobs/previews.h"

#include <algorithm>
#include <cstdio>

#include "jobs/job_commands.h"

namespace torvane {

namespace {

// An even size for `length` of a side at `scale`, at least 2.
int EvenScaled(long long length, long long numerator, long long denominator) {
    // Adding the denominator before dividing by twice it rounds half up to an even number: 160 at
    // 1080/1920 gives (172800+1920)/3840 = 45, so 90.
    long long value = (length * numerator + denominator) / (2 * denominator) * 2;  // to the nearest even
    return static_cast<int>(std::clamp<long long>(value, 2, 16384));
}

}  // namespace

std::optional<PreviewPlan> PlanPreviews(int width, int height, std::optional<long long> hundredths) {
    if (width <= 0 || height <= 0) return std::nullopt;
    PreviewPlan plan;
    if (hundredths && *hundredths > 0) {
        // Rounds the duration up to whole seconds, and the next line rounds the interval up: 3600
        // s gives (3600+199)/200 = 18 s, so 200 tiles.
        long long seconds = (*hundredths + 99) / 100;
        plan.every = static_cast<int>(std::max<long long>(1, (seconds + kMostTiles - 1) / kMostTiles));
        // A tenth of the duration, still in hundredths; without a duration it stays 0.
        plan.posterFrom = *hundredths / 10;
    }
    plan.tileWidth = kTileWidth;
    plan.tileHeight = EvenScaled(kTileWidth, height, width);
    // Clearing the low bit makes the width even, 1919 becoming 1918; the height then follows the
    // picture's shape.
    plan.posterWidth = std::max(2, std::min(width, kPosterMostWidth) & ~1);
    plan.posterHeight = EvenScaled(plan.posterWidth, height, width);
    return plan;
}

Text PreviewGraph(std::string_view input, const PreviewPlan& plan) {
    char from[32], to[32];
    // Seconds with two decimals and a window ten seconds long: posterFrom 36000 gives "360.00" to
    // "370.00".
    std::snprintf(from, sizeof from, "%lld.%02lld", plan.posterFrom / 100, plan.posterFrom % 100);
    std::snprintf(to, sizeof to, "%lld.%02lld", plan.posterFrom / 100 + 10, plan.posterFrom % 100);
    // Timestamps are reset so that fps and between(t) count from the video's start; one branch
    // feeds both the sheets and the list, so the list counts exactly the tiles the sheets hold.
    return Join({"[", input, "]setpts=PTS-STARTPTS,split=2[pvt][pvp];[pvt]fps=1/", std::to_string(plan.every),
                 ",scale=", std::to_string(plan.tileWidth), ":", std::to_string(plan.tileHeight),
                 ",split=2[pvs][tiles];[pvs]tile=", std::to_string(kTilesAcross), "x", std::to_string(kTilesDown),
                 "[thumbs];[pvp]select='eq(n,0)+between(t,", from, ",", to, ")*eq(pict_type,I)',thumbnail=4,scale=",
                 std::to_string(plan.posterWidth), ":", std::to_string(plan.posterHeight), "[poster]"});
}

std::optional<Text> PreviewOutputs(std::string_view folder) {
    auto sheets = CommandArgument({{folder, true}, {"\\", false}, {kSheetPrefix, false}, {"%03d.jpg", false}});
    auto list = CommandArgument({{folder, true}, {"\\", false}, {kTileListFile, false}});
    auto poster = CommandArgument({{folder, true}, {"\\", false}, {kPosterFile, false}});
    // Any piece that cannot be put into a command makes the whole output none.
    if (!sheets || !list || !poster) return std::nullopt;
    return Join({" -map [thumbs] -q:v 5 ", *sheets, " -map [tiles] -f framecrc ", *list,
                 " -map [poster] -frames:v 1 -q:v 5 ", *poster});
}

Text SheetName(int index) {
    char name[32];
    // ffmpeg numbers pictures from 1, so index 0 is thumbs001.jpg.
    std::snprintf(name, sizeof name, "%s%03d.jpg", kSheetPrefix, index + 1);
    return name;
}

int CountTiles(std::string_view tileList) {
    int count = 0;
    for (std::string_view line : SplitLines(tileList))
        if (!line.empty() && line[0] != '#' && count < 1000000) ++count;
    return count;
}

Text VttTime(long long ms) {
    char text[48];
    // Hours are not wrapped: 62500 ms gives 00:01:02.500.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

Text ThumbsVtt(const PreviewPlan& plan, int tiles, long long hundredths) {
    if (tiles <= 0 || hundredths <= 0 || plan.every <= 0) return "";
    long long end = hundredths * 10, step = static_cast<long long>(plan.every) * 1000;
    // Cues are the fewer of the tiles made and the steps the duration needs: 12345 hundredths at
    // 10 s make 13 steps, so 12 tiles make 12 cues, the last stretched to 123.45 s.
    long long cues = std::min<long long>(tiles, (end + step - 1) / step);
    Text vtt = "WEBVTT\n";
    const int perSheet = kTilesAcross * kTilesDown;
    for (long long i = 0; i < cues; ++i) {
        long long start = i * step, stop = i + 1 == cues ? end : start + step;
        // A sheet holds 100 tiles row by row: cue 123 is on thumbs002.jpg at column 3 and row 2,
        // which is x 480 and y 180 with 160×90 tiles.
        int inSheet = static_cast<int>(i % perSheet);
        vtt += Join({"\n", VttTime(start), " --> ", VttTime(stop), "\n", SheetName(static_cast<int>(i / perSheet)),
                     "#xywh=", std::to_string(inSheet % kTilesAcross * plan.tileWidth), ",",
                     std::to_string(inSheet / kTilesAcross * plan.tileHeight), ",", std::to_string(plan.tileWidth),
                     ",", std::to_string(plan.tileHeight), "\n"});
    }
    return vtt;
}

}  // namespace torvane
