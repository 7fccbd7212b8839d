// The ffmpeg command lines of the two jobs. Pure.
#pragma once

#include <functional>
#include <optional>

#include "common/text.h"
#include "console/run_steps.h"
#include "jobs/ladder.h"
#include "jobs/previews.h"
#include "jobs/subtitles.h"
#include "jobs/ts_plan.h"

namespace torvane {

// One piece of a command-line argument: the user's text (a box, a derived path) or the program's own literal.
struct ArgPiece {
    std::string_view text;
    bool fromUser;
};

// Joins the pieces into one argument that cmd.exe and ffmpeg's argument parser both read as one word. It stays
// bare unless a user piece is empty or holds a blank, a tab or one of & | < > ^ ( ) , ; = (checked bytewise, so a
// trail byte that happens to match only adds harmless quotes); then the whole argument is put in double quotes,
// with a trailing run of backslashes doubled so that it does not escape the closing quote. A user piece with a
// double quote cannot be carried safely: the result is empty then.
std::optional<Text> CommandArgument(std::initializer_list<ArgPiece> pieces);

// "ffmpeg -y -i <mp4> -vcodec copy -acodec copy -bsf:v h264_mp4toannexb -f mpegts <ts>.part"; empty when
// refused. ffmpeg writes the temporary name (TsPartPath); the job gives it the TS path once it has ended well.
std::optional<Text> ComposeTsCommand(std::string_view mp4Path, std::string_view tsPath);

// The TS command for a plan. When the plan copies both streams and the MP4 holds no others, it is the command
// above; else it maps the chosen streams by their indexes and converts what the plan converts.
std::optional<Text> ComposeTsCommand(std::string_view mp4Path, std::string_view tsPath, const TsPlan& plan);

// A video of the batch in one pass, from the MP4 straight to its segments and playlist, with no TS between: the
// streams as "1.TS" plans them, into the segment muxer as "2.切片" has it: "ffmpeg -i <mp4> <the plan's stream
// arguments> -f segment -segment_list <folder>\<playlist>.m3u8 -segment_time <length> <folder>\<video>%03d.ts";
// empty when refused.
std::optional<Text> ComposeOnePassCommand(std::string_view mp4Path, std::string_view outputFolder,
                                          std::string_view playlistName, std::string_view segmentLength,
                                          std::string_view videoName, const TsPlan& plan,
                                          const std::optional<PreviewPlan>& previews = std::nullopt);

// A command of ours ("ffmpeg " and its arguments) as a step that starts <ffmpeg folder>\ffmpeg.exe itself,
// without an interpreter: its arguments are already the command line ffmpeg's C library reads as cmd.exe would
// hand them over (anything special in quotes, backslashes doubled before a closing quote, no carets), so only
// cmd's %NAME% replacement differs, and CommandNotice refuses that. Shown as the interpreter's prompt shows a
// command. None for a text that is not such a command.
std::optional<RunStep> FfmpegStep(const Text& ffmpegFolder, const Text& command);

// "ffmpeg -i <ts> -c copy -map 0 -f segment -segment_list <folder>\<playlist>.m3u8 -segment_time <length>
// <folder>\<video>%03d.ts"; empty when refused.
//
// With `previews`, each command also makes the poster and the seek previews (PreviewGraph, PreviewOutputs) in the
// same run: from a copy of the picture the lower rungs or the conversion decode anyway, else from the keyframes
// alone ("-skip_frame nokey" before the input, which a copied stream does not notice).
std::optional<Text> ComposeSegmentCommand(std::string_view tsPath, std::string_view outputFolder,
                                          std::string_view playlistName, std::string_view segmentLength,
                                          std::string_view videoName,
                                          const std::optional<PreviewPlan>& previews = std::nullopt);

// "2.切片" with 多码率输出: the TS's streams copied as the top rung (rungs.back()) and, from the same decoded picture,
// each lower rung scaled, encoded with H.264 and AAC at its rates and a keyframe exactly where the TS has one, each
// cut by its own segment muxer into <folder>\<rung>\<playlist>.m3u8 and <folder>\<rung>\<video>%03d.ts. Every
// muxer cuts at the first keyframe past the same times, so segment N starts at the same time in every rung. Empty
// when refused or without rungs.
std::optional<Text> ComposeLadderSegmentCommand(std::string_view tsPath, std::string_view outputFolder,
                                                std::string_view playlistName, std::string_view segmentLength,
                                                std::string_view videoName, const std::vector<Rung>& rungs,
                                                const std::optional<PreviewPlan>& previews = std::nullopt);

// A video of the batch in one pass with 多码率输出: the top rung as the plan makes it (copied, or converted and
// tone-mapped once, its picture then split for the lower rungs), the lower rungs as above, with the converted top
// rung's keyframe times when it is converted. Empty when refused, without rungs or without a picture.
std::optional<Text> ComposeLadderOnePassCommand(std::string_view mp4Path, std::string_view outputFolder,
                                                std::string_view playlistName, std::string_view segmentLength,
                                                std::string_view videoName, const TsPlan& plan,
                                                const std::vector<Rung>& rungs,
                                                const std::optional<PreviewPlan>& previews = std::nullopt);

// Whether cmd.exe, reading `line` as typed, would replace some part of it: a %NAME% whose NAME (up to a ':' of
// the substring and replace forms) is a defined variable. cmd does this even inside quotes, so quoting cannot
// protect a path. A lone % and %NAME% of an undefined NAME stay as they are, and cmd reads on from the second %.
bool ExpandsVariable(std::string_view line, const std::function<bool(std::string_view)>& defined);

// The notice for a command that cannot be run, checked in this order: no ffmpeg.exe to run, a text that could
// not be put into the command (empty `command`), a %NAME% cmd.exe would replace. None when it can be run.
std::optional<Text> CommandNotice(bool ffmpegFound, const std::optional<Text>& command,
                                  const std::function<bool(std::string_view)>& defined);

// The MP4's text subtitle streams among `sources`, each written by ffmpeg as SRT (UTF-8) at its source's path, as
// more outputs of a cut's run: " -map <input>:<stream> -c:s srt -f srt <path>" each. With `mp4Path`, the run's input
// is another file (the TS, which holds no subtitles): the MP4 is read as one more input first (" -i <mp4>", which
// ffmpeg takes wherever it stands) and `input` is its number. Empty text when no source is a stream; none when
// refused.
std::optional<Text> SubtitleOutputs(std::string_view mp4Path, int input, const std::vector<SubtitleSource>& sources);

}  // namespace torvane
