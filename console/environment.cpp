/*
 * Copies an environment block entry by entry, putting each addition in place of the first entry
 * with its name and appending the additions no entry matched at the end.
 */
#include "console/environment.h"

namespace torvane {

namespace {

// The name of an entry: up to its first '=' after the first character (a drive entry starts with '=').
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=', 1)); }

}  // namespace

Text MergeEnvironment(std::string_view block, const std::vector<std::pair<Text, Text>>& additions) {
    Text out;
    std::vector<bool> placed(additions.size(), false);
    size_t at = 0;
    // Stops at the empty entry that closes the block.
    while (at < block.size() && block[at] != '\0') {
        size_t end = block.find('\0', at);
        if (end == std::string_view::npos) end = block.size();
        std::string_view entry = block.substr(at, end - at);
        at = end + 1;
        bool replaced = false;
        for (size_t i = 0; i < additions.size() && !replaced; ++i) {
            if (!EqualsIgnoringAsciiCase(NameOf(entry), additions[i].first)) continue;
            // A later entry whose name was already placed is dropped, so each variable appears
            // once.
            if (!placed[i]) out += Join({additions[i].first, "=", additions[i].second, std::string_view("\0", 1)});
            placed[i] = replaced = true;
        }
        if (!replaced) out += Join({entry, std::string_view("\0", 1)});
    }
    for (size_t i = 0; i < additions.size(); ++i)
        if (!placed[i]) out += Join({additions[i].first, "=", additions[i].second, std::string_view("\0", 1)});
    out += '\0';
    // An empty block with no additions leaves a single NUL here; a second keeps the two-NUL
    // ending.
    if (out.size() == 1) out += '\0';
    return out;
}

}  // namespace torvane
