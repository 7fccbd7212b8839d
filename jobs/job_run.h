// What a job's run comes to once it has ended, and how the files of a run that did not end well go. Win32: it
// reads what the job wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "console/console_run.h"
#include "console/run_progress.h"
#include "jobs/job.h"
#include "jobs/media_probe.h"
#include "jobs/run_status.h"

namespace torvane {

struct JobVerdict {
    RunPhase phase = RunPhase::Done;
    unsigned long exitCode = 0;          // for RunPhase::ExitCode
    std::vector<std::u16string> notes;   // the program's own lines below the run's output
    std::optional<Text> notice;          // shown once the run box tells the end
    bool removeOutputs = false;          // what the job wrote must go, so that no later step takes it
};

// Done when the command's program exited with 0 and its result is whole: a TS file that is not empty and
// covers the MP4's duration; a playlist ended by #EXT-X-ENDLIST whose segments are all there and cover the
// MP4's duration (the TS's when the MP4's is not known). ExitCode when the program exited with another code;
// Failed when none ran or the result is not whole. A TS job that ended well gives its temporary file the TS
// path here (a failure to do so fails the job); one that did not, and a segmentation that did not, remove what
// they wrote. A failed ffmpeg run that the checks did not explain gets a line in Chinese when its output names
// one of ffmpeg's usual causes. A segmentation that ended well sums up its segments and gives the notice for
// segments the CDN will not serve or that came out uneven.
// A publication is Done when every step went well; else ExitCode with git's code, and a line of advice when
// `output` (the run box's text) shows one of the usual causes.
JobVerdict JudgeJob(const Job& job, const RunOutcome& outcome, const RunTimes& times, std::u16string_view output);

// The sizes of the segments a complete playlist in `folder` lists (it ends with #EXT-X-ENDLIST), when every one
// is there and not empty; none otherwise.
std::optional<std::vector<uint64_t>> CompleteSegments(const Text& folder, const Text& playlistFile);

// Whether the playlist in `folder` is a master playlist whose rungs are in folders beside it (a master made for
// subtitles alone names the video's playlist beside it).
bool IsLadderPlaylist(const Text& folder, const Text& playlistFile);

// The viewer's files a cut left in `folder` (poster.jpg, thumbs.vtt, its sheets, index.html) and the subtitles'
// files and video playlist the master `playlistFile` names beside it (SubtitleFilesIn), by name.
TextList ViewerFilesIn(const Text& folder, const Text& playlistFile);

// The subtitles a cut of the MP4 at `mp4Path` takes: the files beside it and, from `media` (when it was read), its
// text streams, which the run writes into `outputFolder`.
SubtitleChoice FindSubtitles(const Text& mp4Path, const MediaInfo* media, const Text& outputFolder,
                             const Text& videoName);

// The subtitle renditions the master in `folder` declares.
std::vector<SubtitleRendition> SubtitlesOf(const Text& folder, const Text& playlistFile);

// The files of the subtitles and the video's own playlist a master in `folder` names beside it, by name.
TextList SubtitleFilesIn(const Text& folder, const Text& playlistFile);

// The names of an earlier segmentation's files in `folder`: the playlist file and every videoName + 3 digits +
// ".ts" (the extension in any letter case).
TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName);

// The rungs whose folders are in `folder` (a cut-off run's, whose ladder is not remembered): their names alone.
std::vector<RungFiles> RungsOnDisk(const Text& folder);

// Makes the folder of each rung in `folder` (one that is there already stays as it is); the first that could not be
// made, none when all are there.
std::optional<Text> MakeRungFolders(const Text& folder, const std::vector<RungFiles>& rungs);

// Removes what a run was writing: the TS's temporary file; or the playlist, its .tmp and the segments written
// since the run began. Nothing else is touched: a whole TS of an earlier run stays until a new one replaces it.
void RemovePartialOutputs(const JobOutputs& outputs);

// Before a run: removes what an earlier run that never ended (Torvane ended with it: a crash, a power cut) left
// of the same output, the TS's temporary file.
void RemoveStaleOutputs(const JobOutputs& outputs);

// Whether cmd.exe replaces %NAME%: a variable of the environment or one of cmd's own (%CD%, %DATE% ...).
bool CmdVariableDefined(std::string_view name);
// Whether a step's arguments hold such a %NAME%. The steps run without an interpreter; their texts are held to the
// jobs' rule all the same.
bool StepsExpandVariable(const std::vector<RunStep>& steps);

// The time now, as JobOutputs::started keeps it.
uint64_t FileTimeNow();

}  // namespace torvane
