// "发布到GitHub": the playlist and the segments of the video, published with the user's own Git. Pure: what
// git says is read here, and the publication's steps and advice are composed here. Names, commands and what git
// prints are UTF-8.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"
#include "console/run_steps.h"
#include "jobs/job.h"

namespace torvane {

// Where the link window's user, repository and CDN host are remembered in pz.ini: 发布到GitHub and the batch
// compose their links from them, and publishing writes back the repository it found.
inline constexpr const char* kGitHubUserKey = "用户名";
inline constexpr const char* kGitHubRepositoryKey = "仓库";
inline constexpr const char* kCdnBaseKey = "CDN地址";
// What git says of a folder comes at once; on a network drive it may take seconds, never this long.
inline constexpr unsigned long kGitLookTimeoutMs = 20000;

struct GitHubRepository {
    Text user, repository;
};

// The user and repository of a remote URL on GitHub: https://github.com/U/R (".git" and a "/" after it
// allowed, a user name before the host too), git@github.com:U/R and ssh://git@github.com/U/R. None for another
// host or another form.
std::optional<GitHubRepository> ParseGitHubRemote(std::string_view url);

// The folder's place in its work tree as "git rev-parse --is-inside-work-tree --show-prefix" prints it
// ("true", then "videos/hls/"), with "/" between folders and none at the end: empty at the top. None when git
// says the folder is not in a work tree.
std::optional<Text> WorkTreeDirectory(std::string_view revParseOutput);

// Of the folders of a GitHub Desktop installation ("app-3.1.2"), the newest version's; empty when there is
// none.
Text NewestAppFolder(const TextList& names);

// A file name as a Git pathspec that matches it alone: *, ? and [ are put in brackets.
Text GlobLiteral(std::string_view name);

// The steps of a publication, run in the output folder with git at `git`: stage exactly the playlist and the
// video's segments (their deletions included, and also when an ignore file names them); see whether that
// changed anything; commit it as "发布 <video>" if it did, with those files alone; push the branch to origin.
// The segments are named by a pattern, never one by one. `ladder`: the playlist is a master playlist, and the
// rungs' playlists and segments in their folders (digits and "p") are staged with it instead of segments beside
// it. `prompt` is the folder as the box shows it before each step. None when a name cannot be put into a command
// line. `viewerFiles` (the poster, the previews, the page beside the playlist) are staged with them, each by its
// name: only the ones that are there, as git refuses a name that matches nothing.
std::optional<std::vector<RunStep>> PublishSteps(const Text& git, const Text& prompt, const Text& playlistFile,
                                                 const Text& videoName, bool ladder = false,
                                                 const TextList& viewerFiles = {});

// How many videos other than the one in `directory` (its place in the work tree, "/" between folders, empty at the
// top) a repository holds, from what "git ls-files --full-name" lists of its playlists, a line each: the folders
// that hold a playlist, a rung's folder of 多码率输出 counted as its video's. Publishing one more makes a series.
int OtherVideos(std::string_view lsFiles, std::string_view directory);

// What the segments' sizes mean for a publication: GitHub refuses a file over 100 MB; the CDN serves none over
// 20 MB, which the user may still want to publish.
enum class SizeCheck { Fine, OverCdnLimit, OverGitHubLimit };
SizeCheck CheckSizes(const std::vector<uint64_t>& sizes);

// What git runs with, for a publication and for the looks before one: never asking for a login on the console,
// which no one would see, and speaking English, which the advice reads.
std::vector<std::pair<Text, Text>> GitEnvironment();

// The job that runs the steps in the output folder, in GitEnvironment.
Job PublishJob(std::vector<RunStep> steps, const Text& folder, const Text& videoName);

// The line of advice for a publication that failed, from what git printed (in English, as Torvane has it
// print): no Git identity, a push rejected because the remote has commits of its own, not logged in. None for
// anything else.
std::optional<Text> PublishAdvice(std::string_view output);

}  // namespace torvane
