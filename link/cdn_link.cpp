/*
 * Turns what the user typed and chose into CDN addresses and a page fragment, and resolves
 * playlist entries as a browser would. CdnBase checks and normalises a typed base and CdnBoxText
 * maps a base back to the box's text; ComposeCdnLink builds the link with each piece
 * percent-encoded, and PlayerFragment embeds it in an HTML player. SplitUrl and ResolveUri resolve
 * an entry against the playlist's own URL.
 */
#include "link/cdn_link.h"

#include <cstdio>
#include <cstdlib>

namespace torvane {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Letters, digits, dots and hyphens with no empty label: "a..b", ".a" and "-a" fail, a trailing
// hyphen passes.
bool IsHostName(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return host.find("..") == std::string_view::npos;
}

bool IsPort(std::string_view port) {
    // At most five digits, so atol cannot overflow; "0" and "70000" fail the range.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    long value = std::atol(Text(port).c_str());
    return value >= 1 && value <= 65535;
}

// A playlist's entry as a browser's URL parser writes it: blanks, bytes beyond ASCII and the few characters a
// URL cannot hold percent-encoded, everything else (an escape already there included) as it is.
Text EncodeAsBrowser(std::string_view uri) {
    static const char kHex[] = "0123456789ABCDEF";
    Text out;
    for (char ch : uri) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x21 or from 0x7F cover blanks, controls and each byte of a UTF-8 character;
        // "%" is kept, so "a b%20c" gives "a%20b%20c" rather than escaping twice.
        if (c <= 0x20 || c >= 0x7F || std::string_view("\"<>`{}|\\^").find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

std::optional<Text> CdnBase(std::string_view typed) {
    std::string_view scheme = "https://";
    std::string_view rest = typed;
    if (StartsWith(typed, "https://") || StartsWith(typed, "http://")) {
        scheme = typed.substr(0, typed.find("//") + 2);
        rest = typed.substr(scheme.size());
    } else if (typed.find("://") != std::string_view::npos) {
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host = rest.substr(0, rest.find(':'));
    if (!IsHostName(host)) return std::nullopt;
    if (host.size() < rest.size() && !IsPort(rest.substr(host.size() + 1))) return std::nullopt;
    return Join({scheme, rest});
}

Text CdnBoxText(std::string_view base) {
    for (const char* host : kCdnHosts)
        if (base == Join({"https://", host})) return host;
    return Text(base);
}

// Unlike EncodeAsBrowser, "%" is escaped too: "50%" gives "50%25"; "/" survives only with
// keepSlashes.
Text PercentEncodePath(std::string_view utf8, bool keepSlashes) {
    static const char kHex[] = "0123456789ABCDEF";
    Text out;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || (keepSlashes && c == '/')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

Text ComposeCdnLink(std::string_view base, const CdnLinkParts& parts) {
    // User "a", repository "b", version "v1", directory "x/y", playlist "p.m3u8" give
    // base/gh/a/b@v1/x/y/p.m3u8; an empty version or directory leaves out its "@" or "/".
    Text link = Join({base, "/gh/", PercentEncodePath(parts.user, false), "/", PercentEncodePath(parts.repository, false)});
    if (!parts.version.empty()) link += Join({"@", PercentEncodePath(parts.version, false)});
    if (!parts.directory.empty()) link += Join({"/", PercentEncodePath(parts.directory, true)});
    return Join({link, "/", PercentEncodePath(parts.playlist, false)});
}

Text PlaylistFile(std::string_view name) { return name.empty() ? Text("playlist.m3u8") : Join({name, ".m3u8"}); }

Text LastFolderName(std::string_view path) {
    // Ends of the path's pieces; the path is UTF-8, whose multi-byte characters hold no separator.
    size_t start = 0, end = 0, pieceStart = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            // Only non-empty pieces count: "C:\videos\clip\" gives "clip", while "C:\" leaves the
            // drive "C:" and gives empty.
            if (i > pieceStart) start = pieceStart, end = i;
            pieceStart = i + 1;
        }
    }
    if (path.size() > pieceStart) start = pieceStart, end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (name.size() == 2 && name[1] == ':') return "";  // a drive
    return Text(name);
}

Text PlayerFragment(std::string_view base, std::string_view link) {
    // An id of its own for each link, so that a page can hold several players.
    unsigned hash = 2166136261u;
    // FNV-1a over the link's bytes; "torvane-" and eight hex digits fit the 24 bytes.
    for (char c : link) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char id[24];
    std::snprintf(id, sizeof id, "torvane-%08x", hash);
    // hls.js comes from the same base's /npm/ path; without it, a browser with native HLS plays
    // the link directly.
    return Join({"<video id=\"", id, "\" controls playsinline style=\"width:100%;max-width:960px\"></video>\n",
                 "<script src=\"", base, "/npm/hls.js@1/dist/hls.min.js\"></script>\n",
                 "<script>\n",
                 "(function () {\n",
                 "  var video = document.getElementById('", id, "');\n",
                 "  var src = '", link, "';\n",
                 "  if (window.Hls && Hls.isSupported()) {\n",
                 "    var hls = new Hls();\n",
                 "    hls.loadSource(src);\n",
                 "    hls.attachMedia(video);\n",
                 "  } else if (video.canPlayType('application/vnd.apple.mpegurl')) {\n",
                 "    video.src = src;\n",
                 "  }\n",
                 "})();\n",
                 "</script>\n"});
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    size_t pathAt = url.find('/', scheme + 3);
    if (pathAt == std::string_view::npos) pathAt = url.size();
    UrlParts parts;
    parts.origin = Text(url.substr(0, pathAt));
    std::string_view hostPort = url.substr(scheme + 3, pathAt - scheme - 3);
    parts.host = Text(hostPort.substr(0, hostPort.find(':')));
    parts.path = pathAt < url.size() ? Text(url.substr(pathAt)) : Text("/");
    if (parts.host.empty()) return std::nullopt;
    return parts;
}

Text ResolveUri(std::string_view playlistUrl, std::string_view uri) {
    Text encoded = EncodeAsBrowser(uri);
    // Tested on the raw entry; "/x.ts" joins the origin, "x.ts" the playlist's folder through its
    // last "/".
    if (uri.find("://") != std::string_view::npos) return encoded;
    auto parts = SplitUrl(playlistUrl);
    if (!parts) return encoded;
    if (!uri.empty() && uri[0] == '/') return Join({parts->origin, encoded});
    std::string_view folder = playlistUrl.substr(0, playlistUrl.rfind('/') + 1);
    return Join({folder, encoded});
}

}  // namespace torvane
