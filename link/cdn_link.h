// The CDN address of a playlist kept in a GitHub repository, the base it is served from, and a player for it.
// Pure.
#pragma once

#include <optional>

#include "common/text.h"

namespace torvane {

// The CDN's hosts the link window offers, the default first. All serve files of GitHub repositories as
// /gh/<user>/<repository>[@<version>]/<path>, and npm packages as /npm/<package>@<version>/<path>.
inline constexpr const char* kCdnHosts[] = {"cdn.jsdelivr.net", "fastly.jsdelivr.net", "gcore.jsdelivr.net",
                                            "testingcf.jsdelivr.net"};
inline constexpr std::string_view kDefaultCdnBase = "https://cdn.jsdelivr.net";

// The base of links for what the CDN box holds: "https://host[:port]" or "http://host[:port]" (a "/" after it
// allowed, and dropped), or a host name alone, which means https. A host is letters, digits, dots and dashes;
// a port 1 to 65535. None for anything else.
std::optional<Text> CdnBase(std::string_view typed);

// What the CDN box shows for a remembered base: a host of the list alone when the base is that host over https,
// else the base.
Text CdnBoxText(std::string_view base);

// The pieces of a link, each UTF-8.
struct CdnLinkParts {
    Text user, repository;
    Text version;    // a commit, tag or branch; empty: the link follows the repository's default branch
    Text directory;  // the playlist's folder in the repository, with "/" between folders; empty: its top
    Text playlist;   // the playlist's file name
};

// base + "/gh/" + user + "/" + repository + ("@" + version) + ("/" + directory) + "/" + playlist, every piece
// percent-encoded (the "/" inside the directory kept). Plain ASCII names read as they are.
Text ComposeCdnLink(std::string_view base, const CdnLinkParts& parts);

// The playlist's file name for the name in m3u8名称: the name + ".m3u8"; "playlist.m3u8" for an empty one.
Text PlaylistFile(std::string_view name);

// A UTF-8 text as a piece of a URL path: every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex); with
// `keepSlashes`, "/" stays as the path's separator.
Text PercentEncodePath(std::string_view utf8, bool keepSlashes);

// The last folder name of a path (UTF-8: "D:\out\hls 输出\" gives "hls 输出"); empty for a drive's root or no
// text.
Text LastFolderName(std::string_view path);

// An HTML fragment that plays `link` in current browsers: a <video> with controls, hls.js 1.x from the same CDN
// (`base`), and the browser's own HLS where hls.js cannot play (Safari on an iPhone).
Text PlayerFragment(std::string_view base, std::string_view link);

// What a link checker needs of a URL: "scheme://host[:port]" and the path after it.
struct UrlParts {
    Text origin, host, path;
};
std::optional<UrlParts> SplitUrl(std::string_view url);

// The URL of a playlist entry: a full URL as it is; a path from the origin ("/a/b.ts"); else beside the
// playlist. As a browser does, blanks and bytes beyond ASCII are percent-encoded (ffmpeg writes names as they
// are).
Text ResolveUri(std::string_view playlistUrl, std::string_view uri);

}  // namespace torvane
