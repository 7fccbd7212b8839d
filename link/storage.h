// "上传到存储桶": a video's folder on storage the user owns (any bucket or server rclone reaches), uploaded with the
// user's own rclone, and the link to its playlist there. Pure: the folder and the link from the settings, rclone's
// steps, and what rclone says (its statistics, its version, its exit code, its usual failures).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"
#include "console/run_steps.h"

namespace torvane {

// Where they are remembered in pz.ini. rclone's own config holds the keys; Torvane never asks for one.
inline constexpr const char* kRcloneFolderKey = "rclone目录";
inline constexpr const char* kStorageRemoteKey = "存储远端";
inline constexpr const char* kStoragePathKey = "存储路径";
inline constexpr const char* kStoragePublicKey = "公开地址";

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
// the run box shows it before each step. None when a name cannot be put into a command line.
std::optional<std::vector<RunStep>> UploadSteps(const Text& rclone, const Text& prompt, const Text& localFolder,
                                                const Text& remoteFolder);

// What one of rclone's JSON log lines says of the transfer: bytes done and to do, and the percent. None for a
// line without statistics.
struct TransferStats {
    uint64_t bytes = 0, totalBytes = 0;
    int percent = 0;
};
std::optional<TransferStats> ReadRcloneStats(std::string_view line);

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

// A line in Chinese (UTF-8) for rclone's usual failures, from what it printed (its own words stay in the run box and the
// log): no such remote, keys refused, bucket missing, no network, quota exceeded. None for anything else.
std::optional<Text> RcloneFailureReason(std::string_view output, std::string_view remote);

}  // namespace torvane
