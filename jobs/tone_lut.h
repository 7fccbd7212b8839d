// HDR tone mapping through a 3D LUT. The exact chain (zimg to linear light, tonemap's Mobius curve, zimg back to
// BT.709) works in 32-bit float, one frame at a time on one core with ffmpeg 4.1: five times the cost of the
// conversion itself. The same chain run once over ffmpeg's identity Hald image gives what it does to every colour;
// kept as a table of the planes the output needs (ToneMapLutGraph), lut3d applies it, tetrahedrally interpolated
// and slice-threaded, at the size of the colour planes, and the luma at full size goes through the chain's grey
// curve, a 1-D table. What is lost is tonemap's look at each clip's own peak: the table is made for the nominal
// peak, as the chain assumes for HLG and for PQ's reference white anyway. Pure.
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
// Its lines are not the chain's RGB but, for each input colour, the output's 8-bit BT.709 Cr, the luma beyond the
// grey curve (around 128) and Cb, in the red, green and blue places, so that lut3d gives the graph's planes with no
// conversion after it; the grey curve is a comment line ("# grey" and the luma of each grey point). The file says
// what it was made for and ends with a check of its lines, so that a file cut short or changed is known
// (CubeIntact) and made again rather than used.
std::optional<Text> CubeFromHald(std::string_view raw, HdrKind kind);
bool CubeIntact(std::string_view cube, HdrKind kind);

// A file's path as a filter's option in an ffmpeg filter graph (lut3d=file=...): forward slashes, with the
// option parser's and the graph parser's special characters escaped. None for a path that cannot be given
// there safely ("%" would be expanded by cmd.exe, a control character or '"' ends the argument, and lut3d opens
// the file with the ANSI fopen, which does not find a name beyond ASCII).
std::optional<Text> FilterGraphPath(std::string_view windowsPath);

// What the chain does to a grey, as lutyuv's expression of a luma code value of any bit depth (val, minval and
// maxval): the table's grey points joined by straight lines. None for a table that is not whole.
std::optional<Text> LumaCurve(std::string_view cube);

// The filter graph that tone-maps to 8-bit BT.709 with the table at `graphPath` (as FilterGraphPath gives it) and
// its LumaCurve. lut3d costs most per pixel, so it runs on a picture of half the width and height, which is the size
// of 4:2:0's colour anyway: that gives the colour planes and the luma's correction; the luma at full size is the
// curve's (a table lookup on the video's own depth), with the correction scaled up and added. One input, one output,
// unlabelled: it takes the place of a filter in a chain. The width and height must be even.
Text ToneMapLutGraph(std::string_view graphPath, std::string_view lumaCurve);

}  // namespace torvane
