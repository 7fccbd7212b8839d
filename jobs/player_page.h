// The page that plays a video (index.html beside its playlist), the page of a series, and the code that puts one
// into another page. The player is ArtPlayer on hls.js, pinned (third_party/player): on storage the user owns the
// pages load it from the storage path's torvane-player/<version>/, uploaded there once; elsewhere from the CDN's
// npm path. Pure; texts UTF-8.
#pragma once

#include <optional>
#include <vector>

#include "common/text.h"

namespace torvane {

// The player's files, in the order a page loads them: the name in torvane-player/<version>/ and the npm path.
struct PlayerFile {
    const char* name;
    const char* npmPath;
};
inline constexpr PlayerFile kPlayerFiles[] = {
    {"hls.min.js", "hls.js@1.6.19/dist/hls.min.js"},
    {"artplayer.js", "artplayer@5.4.0/dist/artplayer.js"},
    {"artplayer-plugin-hls-control.js", "artplayer-plugin-hls-control@1.1.0/dist/artplayer-plugin-hls-control.js"},
    {"artplayer-plugin-vtt-thumbnail.js",
     "artplayer-plugin-vtt-thumbnail@1.1.0/dist/artplayer-plugin-vtt-thumbnail.js"},
};
inline constexpr const char* kPlayerFolder = "torvane-player";

// Where a page loads the player from: a CDN's npm path ("https://cdn.jsdelivr.net" + "/npm/<package>@<version>/...")
// or a folder of the files above ("../../torvane-player/1.0.0").
struct PlayerSource {
    Text base;
    bool npm = true;
};

// The folder of the player's files for a page `depth` folders below the storage path: "../" depth times, then
// "torvane-player/<version>".
PlayerSource StoragePlayer(int depth, std::string_view version);

// The URL of a player file as a page loads it.
Text PlayerFileUrl(const PlayerSource& source, const PlayerFile& file);

// What a video's page shows. Names are relative to the page.
struct VideoPage {
    Text title;     // the video's name
    Text playlist;  // "playlist.m3u8"
    bool poster = false, thumbs = false;
    // What hls.js asks for first after the playlist, as the playlists name it: the lowest rung's playlist and its
    // first segment ("234p/playlist.m3u8", "234p/clip000.ts"), or the playlist's first segment. Asked for while the
    // player's files come (on a slow link the first frame comes 0.3 s sooner); a browser that plays HLS itself
    // (an older iPhone) fetches that first segment twice.
    TextList first;
};

// index.html: the player filling the window, the title the video's name (escaped), the playlist, poster and
// thumbs.vtt named relatively so that the folder plays wherever it is; a 清晰度 menu (自动 and each rung), seek
// previews, the position remembered per video (keyed by the playlist's path, not its URL, which may carry a
// signature) and offered on the next visit, inline on phones, the browser's own HLS where hls.js cannot play.
Text VideoPageHtml(const VideoPage& page, const PlayerSource& player);

// The page with its player loaded from `player` instead: the block between the page's player marks replaced. None
// for a page without them (written by hand, or by someone else).
std::optional<Text> WithPlayer(std::string_view page, const PlayerSource& player);

// Whether a page's player is loaded from the CDN's npm path.
bool LoadsPlayerFromNpm(std::string_view page);

// The player file URLs a page loads, resolved against the page's URL (by the check).
TextList PagePlayerUrls(std::string_view page);

// What a page of Torvane's names, as written in it (relative to the page): its poster and thumbs.vtt (empty when it
// names none) and its player's files.
struct PageFiles {
    Text poster, thumbs;
    TextList players;
};
PageFiles FilesOfPage(std::string_view page);

// The sheets a thumbs.vtt names, each once, in their order (at most `limit`).
TextList SheetsOfVtt(std::string_view vtt, size_t limit);

// The content type a file of the viewer's is served with, by its extension; empty for another.
Text ViewerFileType(std::string_view name);

// The address of the page beside a playlist: the playlist's address with its file name replaced by index.html.
Text PageUrl(std::string_view playlistUrl);

// The code that puts the page into another: a 16:9 box that follows the width, the page in an <iframe> that may go
// full screen. The title (escaped) names it for screen readers.
Text IframeCode(std::string_view pageUrl, std::string_view title);

// A video of a series' page: its name, its playlist's address (full, or relative to the series page), whether a
// poster and seek previews are beside it, and its duration (hundredths; none when unknown).
struct SeriesVideo {
    Text name, playlist;
    bool poster = false, thumbs = false;
    std::optional<long long> hundredths;
};

// The series' page: its videos as a list of posters, names and durations, the chosen one (the first, or the one
// whose number follows "#") playing in the same player, each with its own remembered position.
Text SeriesPlayerPage(std::string_view title, const std::vector<SeriesVideo>& videos, const PlayerSource& player);

}  // namespace torvane
