#include "link/playlist_check.h"

#include <algorithm>
#include <cstdlib>

namespace torvane {

namespace {

std::string_view FirstLine(std::string_view body) {
    if (StartsWith(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
    std::string_view line = body.substr(0, body.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

// The code point of the UTF-8 sequence at text[at] and its length; none for a byte that starts no well-formed one.
bool NextCodePoint(std::string_view text, size_t at, char32_t& c, size_t& length) {
    unsigned char b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
        c = b;
        length = 1;
        return true;
    }
    if (b >= 0xC2 && b <= 0xDF) length = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) length = 4, c = b & 0x07;
    else return false;
    if (at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= kLeast[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

bool Hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

FetchedPlaylist ReadFetchedPlaylist(std::string_view body) {
    FetchedPlaylist list;
    if (body.size() > kFetchedPlaylistLimit) {
        list.kind = FetchedPlaylist::Kind::TooLarge;
        return list;
    }
    if (FirstLine(body) != "#EXTM3U") return list;
    if (StartsWith(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
    bool master = list.master = Contains(body, "#EXT-X-STREAM-INF:");
    size_t limit = master ? kRungLimit : kPlaylistEntryLimit;
    double seconds = 0;
    for (std::string_view line : SplitLines(body)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (StartsWith(line, "#EXTINF:")) seconds = ExtinfSeconds(line.substr(8));
            continue;
        }
        if (++list.count <= limit) list.entries.push_back({Text(line), seconds});
        seconds = 0;
    }
    if (list.count > limit) {
        list.kind = FetchedPlaylist::Kind::TooManyEntries;
        list.entries.clear();
    } else {
        list.kind = master ? FetchedPlaylist::Kind::Master : FetchedPlaylist::Kind::Media;
    }
    return list;
}

std::vector<size_t> SampleIndices(size_t total, size_t limit) {
    std::vector<size_t> indices;
    if (total <= limit) {
        for (size_t i = 0; i < total; ++i) indices.push_back(i);
        return indices;
    }
    if (limit == 0) return indices;
    if (limit == 1) return {0};
    // Spread as i x (total - 1) / (limit - 1): 0 and total - 1 included, each step at least 1 since total > limit.
    for (size_t i = 0; i < limit; ++i)
        indices.push_back(static_cast<size_t>(static_cast<unsigned long long>(i) * (total - 1) / (limit - 1)));
    return indices;
}

std::vector<std::pair<size_t, size_t>> SegmentsToAsk(const std::vector<size_t>& counts, size_t limit) {
    std::vector<std::pair<size_t, size_t>> asked;
    size_t share = counts.empty() ? 0 : std::max<size_t>(2, limit / counts.size());
    for (size_t list = 0; list < counts.size(); ++list)
        for (size_t index : SampleIndices(counts[list], share)) asked.push_back({list, index});
    return asked;
}

namespace {

// The characters of `text` that a status may show, as the bytes of each ("?" for a byte that starts no well-formed
// UTF-8), appended to `chars`.
void ShownChars(std::string_view text, std::vector<std::string_view>& chars) {
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        size_t length = 1;
        if (!NextCodePoint(text, at, c, length)) {
            chars.push_back("?");
            at += 1;
            continue;
        }
        if (!Hidden(c)) chars.push_back(text.substr(at, length));
        at += length;
    }
}

}  // namespace

Text CleanName(std::string_view name, size_t maxChars) {
    if (maxChars < 3) maxChars = 3;
    size_t tail = (maxChars - 1) / 3, head = maxChars - 1 - tail;
    // Only the ends of a long name can show: a line of megabytes is not taken apart character by character. What
    // lies between them is left out, and an ellipsis says so.
    size_t keep = maxChars * 4 + 4;
    std::vector<std::string_view> chars;
    size_t join = std::string_view::npos;  // where the ends meet, in `chars`
    if (name.size() > 2 * keep) {
        ShownChars(name.substr(0, keep), chars);
        join = chars.size();
        ShownChars(name.substr(name.size() - keep), chars);
    } else {
        ShownChars(name, chars);
    }
    // The start and the end, the end shorter: an extension and a number at the end tell files apart.
    if (chars.size() > maxChars) {
        chars.erase(chars.begin() + static_cast<long>(head), chars.end() - static_cast<long>(tail));
        join = head;
    }
    Text clean;
    for (size_t i = 0; i <= chars.size(); ++i) {
        if (i == join) clean += "\xE2\x80\xA6";
        if (i < chars.size()) clean += chars[i];
    }
    return clean;
}

}  // namespace torvane
