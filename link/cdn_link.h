// The CDN address of a playlist kept in a GitHub repository. Pure.
#pragma once

#include "common/text.h"

namespace torvane {

// A public CDN that serves files of GitHub repositories as /gh/<user>/<repository>/<path>.
inline constexpr std::string_view CdnLinkPrefix = "https://cdn.jsdelivr.net/gh/";

// A UTF-8 text as a piece of a URL path: every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex); with
// `keepSlashes`, "/" stays as the path's separator.
Text PercentEncodePath(std::string_view utf8, bool keepSlashes);

// CdnLinkPrefix + user + "/" + repository + "/" + directory + "/playlist.m3u8", each of the three texts (UTF-8)
// percent-encoded, the "/" inside the directory kept. Plain ASCII names read as they are.
Text ComposeCdnLink(std::string_view user, std::string_view repository, std::string_view directory);

// The last folder name of a path ("D:\out\hls 输出\" gives "hls 输出"); empty for a drive's root or no text.
// Double-byte characters are scanned as units.
Text LastFolderName(std::string_view path);

}  // namespace torvane
