// "上传到存储桶": a video's folder on storage the user owns (any bucket or server rclone reaches), uploaded with the
// user's own rclone, and the link to its playlist there. Pure: the folder and the link from the settings, rclone's
// steps, and what rclone says (its statistics, its version, its exit code, its usual failures).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"
#include "console/run_progress.h"
#include "console/run_steps.h"
#include "jobs/job.h"

namespace torvane {

// Where they are remembered in pz.ini. rclone's own config holds the keys; Torvane never asks for one.
inline constexpr const char* kRcloneFolderKey = "rclone目录";
inline constexpr const char* kStorageRemoteKey = "存储远端";
inline constexpr const char* kStoragePathKey = "存储路径";
inline constexpr const char* kStoragePublicKey = "公开地址";
// The link of the last upload, for the storage window's 检查链接 and 复制播放代码.
inline constexpr const char* kStorageLinkKey = "存储链接";

struct StorageSettings {
    Text remote;      // an rclone remote's name ("r2"), without its ":"
    Text path;        // the folder on it ("my-bucket/course"); may be empty
    Text publicBase;  // the web address that folder is served at (PublicBase)
};

// The public address as typed: "http(s)://host[:port][/path]", a "/" at its end dropped; none for another form.
std::optional<Text> PublicBase(std::string_view typed);

// The video's folder as the storage keeps it: its output folder relative to the folder that holds 保存目录, with "/"
// between ("hls" for 保存目录 D:\v\hls itself; "hls/week 2/clip" for a row of a batch). None when the output folder
// is neither 保存目录 nor inside it, or 保存目录 is a drive's root.
std::optional<Text> StorageFolder(std::string_view saveFolder, std::string_view outputFolder);

// The folder as rclone names it: "<remote>:<path>/<folder>", without a doubled or a trailing "/".
Text RemoteFolder(const StorageSettings& settings, std::string_view folder);

// The link to the playlist: "<public address>/<folder>/<playlist>", the folder and the name percent-encoded as a
// CDN link's are.
Text StorageLink(const StorageSettings& settings, std::string_view folder, std::string_view playlistFile);

// The steps of an upload with rclone at `rclone`, from `localFolder` to `remoteFolder` (RemoteFolder): the
// segments first (every rung's too), stored as video/mp2t; then a sync that uploads the playlists as
// application/vnd.apple.mpegurl, so that no viewer gets a playlist whose segments are not there yet, and removes
// from that remote folder the playlists and segments no longer in the local one. Nothing else is uploaded or
// removed. rclone writes its statistics every second as JSON (ReadRcloneStats). `prompt` is the local folder as
// the run box shows it before each step. None when a name cannot be put into a command line. Every WebVTT file
// (thumbs.vtt, the subtitles) goes up as text/vtt; charset=utf-8 with the segments, and is in the sync too.
//
// With `viewer`, the viewer's files too: the poster and the previews' sheets (image/jpeg) with the segments; the player's files from `playerFolder` into `playerRemote`
// (text/javascript, gzip-compressed as they are kept: Content-Encoding: gzip) unless they are there already (once
// per storage path); and, last, `pageFile` as index.html
// (text/html; charset=utf-8): the page as storage needs it, its player loaded from there. Each part is left out
// when its text is empty.
struct ViewerUpload {
    Text playerFolder, playerRemote, pageFile;
    // And after it, the page of a series (a batch's) to its place: a file and where it goes ("r2:b/course/index.html").
    Text seriesPageFile, seriesPageRemote;
};
std::optional<std::vector<RunStep>> UploadSteps(const Text& rclone, const Text& prompt, const Text& localFolder,
                                                const Text& remoteFolder, const ViewerUpload& viewer = {});

// How many folders below the storage path a video's folder is ("hls/week 2/clip": 3).
int StorageDepth(std::string_view storageFolder);

// A playlist in `folder` as a page in `pageFolder` names it (both as StorageFolder gives them): "week%202/clip/
// playlist.m3u8" for "hls/week 2/clip" from "hls"; none when the folder is not below the page's.
std::optional<Text> LinkFromPage(std::string_view pageFolder, std::string_view folder, std::string_view playlistFile);

// The job that runs them from the output folder; its log is "rclone".
Job UploadJob(std::vector<RunStep> steps, const Text& folder);

// rclone's JSON statistics are read by console/run_progress.h (ReadRcloneStats), as ffmpeg's progress is.

// rclone's version from the first line of "rclone version" ("rclone v1.60.1-DEV"); none for anything else.
struct RcloneVersion {
    int major = 0, minor = 0, patch = 0;
};
std::optional<RcloneVersion> ParseRcloneVersion(std::string_view output);
Text VersionText(const RcloneVersion& version);  // "1.60.1"

// What an exit code of that version means. Since 1.69 (2024) 1 is an error of no other kind and 2 a syntax or
// usage error; before, the other way round.
enum class RcloneExit {
    Success, Usage, Uncategorized, DirNotFound, FileNotFound, Retry, NoRetry, Fatal, TransferExceeded,
    NoFilesTransferred, DurationExceeded, Unknown
};
RcloneExit ClassifyRcloneExit(unsigned long code, const RcloneVersion& version);

// What such an exit code means, in Chinese (UTF-8); empty for success.
Text RcloneExitMeaning(RcloneExit exit);

// The remotes of "rclone listremotes --long" ("r2:          s3"), in its order.
struct RcloneRemote {
    Text name, kind;
};
std::vector<RcloneRemote> ParseRemotes(std::string_view output);

// The small file the storage window's 检查 uploads and fetches back from the public address, and what it holds (a
// playlist with no segments, stored as the playlists are, so that the check sees their content type and CORS).
inline constexpr const char* kCheckFileName = "torvane-check.m3u8";
Text CheckFileText(std::string_view token);
// The command line after rclone's name that uploads it, and the one that removes it again. None when a name cannot
// be put into a command line.
std::optional<Text> CheckUploadArguments(const Text& localFile, const Text& remoteFolder);
std::optional<Text> CheckRemoveArguments(const Text& remoteFolder);

// The CORS rule that lets a page on any site play from the bucket (GET and HEAD, the Range header), in the S3
// JSON of R2's dashboard and the XML of B2, OSS, COS and Kodo, as the clipboard gets it (UTF-8).
Text CorsRuleText();

// A line in Chinese (UTF-8) for rclone's usual failures, from what it printed (its own words stay in the run box and the
// log): no such remote, keys refused, bucket missing, no network, quota exceeded. None for anything else.
std::optional<Text> RcloneFailureReason(std::string_view output, std::string_view remote);

}  // namespace torvane
