// The tone-mapping tables kept on disk: made once per kind by ffmpeg (ToneLutGeneratorArguments), kept in the
// program folder's cache\, checked whole before every use and made again when they are not.
#pragma once

#include <optional>
#include <string_view>

#include "common/text.h"
#include "jobs/media_probe.h"

namespace torvane {

// <programFolder>\cache\tonemap-<hlg|pq>.cube; for a program folder named beyond ASCII,
// <ProgramData>\Torvane\cache\..., since lut3d cannot open a file below it.
Text ToneLutFile(const Text& programFolder, HdrKind kind);
// A table as the filter graph takes it: its path (FilterGraphPath) and its LumaCurve.
struct ToneTable {
    Text graphPath, lumaCurve;
};
// The table when the file is whole and made for `kind`; none when it is missing, cut short, changed, or at a path
// the graph cannot take.
std::optional<ToneTable> ReadyToneLut(const Text& file, HdrKind kind);
// Keeps what the generator printed as the table (written whole, then put in place); none when that was not a table
// or it could not be kept.
std::optional<ToneTable> KeepToneLut(const Text& file, HdrKind kind, std::string_view generated);

}  // namespace torvane
