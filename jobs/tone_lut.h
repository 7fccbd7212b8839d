// HDR tone mapping through a 3D LUT. The exact chain (zimg to linear light, tonemap's Mobius curve, zimg back to
// BT.709) works in 32-bit float, one frame at a time on one core with ffmpeg 4.1: five times the cost of the
// conversion itself. The same chain run once over ffmpeg's identity Hald image gives a table of what it does to
// every colour; lut3d applies that table, tetrahedrally interpolated and slice-threaded, between two cheap
// conversions (zimg's YUV to RGB and back, in 8 bits). What is lost is tonemap's look at each clip's own peak: the
// table is made for the nominal peak, as the chain assumes for HLG and for PQ's reference white anyway. Pure.
#pragma once

#include <optional>
#include <string_view>

#include "common/text.h"
#include "jobs/media_probe.h"

namespace torvane {

// The Hald image's level: a table of level² points a side (36³ colours), where tetrahedral interpolation is
// within a fraction of a code value of the chain.
inline constexpr int kToneLutLevel = 6;

// ffmpeg's arguments that make the table for `kind` (HLG or PQ): the identity Hald image through the chain, as
// 16-bit RGB on standard output, nothing else printed.
Text ToneLutGeneratorArguments(HdrKind kind);

// The .cube file for `kind` from what the generator printed; none when that is not one Hald image of the level.
// The file says what it was made for and ends with a check of its lines, so that a file cut short or changed is
// known (CubeIntact) and made again rather than used.
std::optional<Text> CubeFromHald(std::string_view raw, HdrKind kind);
bool CubeIntact(std::string_view cube, HdrKind kind);

// A file's path as a filter's option in an ffmpeg filter graph (lut3d=file=...): forward slashes, with the
// option parser's and the graph parser's special characters escaped. None for a path that cannot be given
// there safely ("%" would be expanded by cmd.exe, a control character or '"' ends the argument, and lut3d opens
// the file with the ANSI fopen, which does not find a name beyond ASCII).
std::optional<Text> FilterGraphPath(std::string_view windowsPath);

// The -vf chain that tone-maps with the table at `graphPath` (as FilterGraphPath gives it) to 8-bit BT.709.
Text ToneMapLutChain(std::string_view graphPath);

}  // namespace torvane
