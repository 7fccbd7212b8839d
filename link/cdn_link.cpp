#include "link/cdn_link.h"

namespace torvane {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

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

Text ComposeCdnLink(std::string_view user, std::string_view repository, std::string_view directory) {
    return Join({CdnLinkPrefix, PercentEncodePath(user, false), "/", PercentEncodePath(repository, false), "/",
                 PercentEncodePath(directory, true), "/playlist.m3u8"});
}

Text LastFolderName(std::string_view path) {
    // Ends of the path's pieces, scanned by character so that a trail byte is never taken for a separator.
    size_t start = 0, end = 0, pieceStart = 0;
    for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
        if (path[i] == '\\' || path[i] == '/') {
            if (i > pieceStart) start = pieceStart, end = i;
            pieceStart = i + 1;
        }
    }
    if (path.size() > pieceStart) start = pieceStart, end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (name.size() == 2 && name[1] == ':') return "";  // a drive
    return Text(name);
}

}  // namespace torvane
