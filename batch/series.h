// A series published from the batch queue: the links of its videos and whether the repository grows past what
// GitHub advises (the page that plays them is jobs/player_page.h's). Pure; texts UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "batch/batch_queue.h"

namespace torvane {

// GitHub advises repositories under 1 GB (and strongly under 5 GB); the batch asks before it would grow past it.
inline constexpr uint64_t kRepositoryAdviceBytes = 1024ULL * 1024 * 1024;

struct SeriesEntry {
    Text name;  // the video's name
    Text link;  // its playlist's address, or path
};

// What the link window would compose: the user, repository and CDN base remembered in pz.ini.
struct LinkDefaults {
    Text user, repository, base;
};

// A done row's link: the one pinned to its commit when it is published; else the link composed from the
// defaults when the user and repository are set (the folder in the repository taken as 保存目录's last folder
// and the row's folders below it, as the link window takes it); else the playlist's local path.
Text RowLink(const BatchRow& row, const LinkDefaults& defaults, std::string_view saveFolder,
             std::string_view playlistFile);

// "复制全部链接": a line per entry, its name, a tab and its link, lines ended by CR LF.
Text AllLinks(const std::vector<SeriesEntry>& entries);


// What a video will add to the repository: a copied one about its MP4's size and the TS's overhead; a converted
// one its duration at the bitrate cap and the sound's 128 kb/s, or its size when its duration is unknown.
uint64_t EstimatedOutputBytes(InputKind input, std::optional<long long> hundredths, uint64_t mp4Bytes,
                              int maxRateKbps);

// The size of a repository's objects from "git count-objects -v": "size" (loose) and "size-pack", in KiB.
std::optional<uint64_t> RepositoryBytes(std::string_view countObjects);

}  // namespace torvane
