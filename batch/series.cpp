/*
 * Composes what the batch shows for a published series. A row's link is its pinned link, a CDN
 * link built from the remembered user and repository, or the playlist's local path. The copied
 * list puts one tab-separated line per video. A video's expected output size is estimated, and the
 * repository's size is read from git's count-objects output. Each function stands alone and
 * touches nothing outside its arguments.
 */
#include "batch/series.h"

#include <cstdlib>

#include "jobs/ts_path.h"
#include "link/cdn_link.h"

namespace torvane {

Text RowLink(const BatchRow& row, const LinkDefaults& defaults, std::string_view saveFolder,
             std::string_view playlistFile) {
    // A published row's pinned link wins over any defaults, so later changes to pz.ini never alter
    // it.
    if (row.published && !row.link.empty()) return row.link;
    Text save(saveFolder);
    while (save.size() > 3 && (save.back() == '\\' || save.back() == '/')) save.pop_back();
    if (!defaults.user.empty() && !defaults.repository.empty()) {
        auto base = CdnBase(defaults.base);
        // The repository folder is 保存目录's last folder name plus the row's folders below it. For
        // save "D:\course" and output "D:\course\part1\v1", this gives "course\part1\v1". An
        // output folder equal to or outside save adds nothing.
        Text directory = LastFolderName(save);
        std::string_view folder = row.outputFolder;
        if (folder.size() > save.size() && SamePathText(folder.substr(0, save.size()), save))
            directory += Text(folder.substr(save.size()));
        // Backslashes become slashes, and leading slashes go so the link has no empty path
        // segment.
        for (char& c : directory)
            if (c == '\\') c = '/';
        while (!directory.empty() && directory.front() == '/') directory.erase(0, 1);
        // A base that CdnBase cannot read falls back to the default base.
        return ComposeCdnLink(base.value_or(Text(kDefaultCdnBase)),
                              {defaults.user, defaults.repository, "", directory, Text(playlistFile)});
    }
    // Without both user and repository, the link is the playlist's path on disk.
    return Join({row.outputFolder, "\\", playlistFile});
}

Text AllLinks(const std::vector<SeriesEntry>& entries) {
    Text out;
    for (const SeriesEntry& e : entries) out += Join({e.name, "\t", e.link, "\r\n"});
    return out;
}

// Example: a 60 s conversion (6000 hundredths) at a 2000 kb/s cap gives 6000 × 2128 × 1000 / 8 /
// 100 = 15,960,000 bytes. An unknown or zero duration, or a copied input, takes the MP4 path:
// 100,000,000 bytes become 105,000,000.
uint64_t EstimatedOutputBytes(InputKind input, std::optional<long long> hundredths, uint64_t mp4Bytes,
                              int maxRateKbps) {
    if (input == InputKind::ConvertVideo && hundredths && *hundredths > 0)
        return static_cast<uint64_t>(*hundredths) * static_cast<uint64_t>(maxRateKbps + 128) * 1000 / 8 / 100;
    // MPEG-TS carries the same streams in packets of 188 bytes with a few of its own: some 5 % more.
    return mp4Bytes + mp4Bytes / 20;
}

// Each line is tested against both keys. "size-pack: " does not start with "size: ", so the two
// never mix. Only digits may follow a key, so a trailing blank makes that line count for nothing.
// A later line with the same key replaces an earlier one. If only one key appears, the other
// counts as 0. Example: "size: 12" and "size-pack: 300" give 312 × 1024 = 319,488. No value at all
// gives none.
std::optional<uint64_t> RepositoryBytes(std::string_view countObjects) {
    std::optional<uint64_t> loose, packed;
    for (std::string_view line : SplitLines(countObjects)) {
        auto value = [&](std::string_view key) -> std::optional<uint64_t> {
            if (!StartsWith(line, key)) return std::nullopt;
            Text number(line.substr(key.size()));
            if (number.empty() || number.find_first_not_of("0123456789") != Text::npos) return std::nullopt;
            return std::strtoull(number.c_str(), nullptr, 10) * 1024;
        };
        if (auto v = value("size: ")) loose = v;
        if (auto v = value("size-pack: ")) packed = v;
    }
    if (!loose && !packed) return std::nullopt;
    return loose.value_or(0) + packed.value_or(0);
}

}  // namespace torvane
