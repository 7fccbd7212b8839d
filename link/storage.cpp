/*
 * Builds an rclone upload from the user's storage settings and reads back what rclone prints.
 * PublicBase, StorageFolder, RemoteFolder and StorageLink turn the typed settings and a local
 * output folder into rclone's remote folder and the public playlist link. UploadSteps and
 * UploadJob turn those into a job of rclone command lines, each ending in kStatsArguments so its
 * progress comes as JSON. The check helpers build the one-file upload and removal the storage
 * window runs. The parsers map rclone's version line, remote list, exit code and failure text to
 * values and Chinese messages; nothing here runs a process or keeps state.
 */
#include "link/storage.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "jobs/job_commands.h"
#include "jobs/previews.h"
#include "link/cdn_link.h"

namespace torvane {

namespace {

// Strips every "/" and "\" from both ends but leaves inner ones: "/a/b\" gives "a/b", and a string
// of slashes gives empty, which callers use to leave out a separator.
Text WithoutSlashesAround(std::string_view s) {
    while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
    return Text(s);
}

// Where a path's last name begins: after its last "\" or "/".
size_t LastNameStart(std::string_view path) {
    size_t slash = path.find_last_of("\\/");
    // No separator means the whole path is the name; "D:\v\hls" has its last "\" at 4, so the name
    // starts at 5.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// rclone's statistics as JSON every second, in place of its screen. A storage that cannot be reached is given up
// within seconds rather than retried, backing off, for minutes (as with rclone's ten low-level retries).
constexpr std::string_view kStatsArguments = " --low-level-retries 5 --use-json-log --stats 1s --stats-log-level NOTICE";

}  // namespace

std::optional<Text> PublicBase(std::string_view typed) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    // The scheme must be lower case and typed in full.
    std::string_view scheme = StartsWith(typed, "https://") ? "https://" : StartsWith(typed, "http://") ? "http://" : "";
    if (scheme.empty()) return std::nullopt;
    std::string_view rest = typed.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    size_t hostEnd = rest.find('/');
    std::string_view host = rest.substr(0, hostEnd);
    // Only the scheme and host are put to CdnBase; the path after the host is not part of that
    // test.
    if (!CdnBase(Join({scheme, host}))) return std::nullopt;
    // Rejected anywhere after the scheme, host or path: spaces, quotes, query and fragment marks
    // and control characters below 0x20.
    for (char c : rest)
        if (c == ' ' || c == '"' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    return Join({scheme, rest});
}

std::optional<Text> StorageFolder(std::string_view saveFolder, std::string_view outputFolder) {
    Text save = WithoutTrailingSlash(Text(saveFolder));
    Text out = WithoutTrailingSlash(Text(outputFolder));
    size_t nameStart = LastNameStart(save);
    // None for an empty folder, one whose last name is empty after trimming, and one ending in ":"
    // such as "D:", which has no name of its own to keep on storage.
    if (save.empty() || nameStart == save.size() || save.back() == ':') return std::nullopt;
    // The case-insensitive prefix must end at a separator, so "D:\v\hls2" is not inside
    // "D:\v\hls".
    bool inside = EqualsIgnoringAsciiCase(out, save) ||
                  (out.size() > save.size() && EqualsIgnoringAsciiCase(std::string_view(out).substr(0, save.size()), save) &&
                   (out[save.size()] == '\\' || out[save.size()] == '/'));
    if (!inside) return std::nullopt;
    // 保存目录's name as the user chose it; the rest as the row has it.
    Text folder = save.substr(nameStart) + out.substr(save.size());
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

Text RemoteFolder(const StorageSettings& settings, std::string_view folder) {
    Text path = WithoutSlashesAround(settings.path), name = WithoutSlashesAround(folder);
    // Example: remote "r2", path "/my-bucket/course/", folder "hls/x" gives
    // "r2:my-bucket/course/hls/x"; an empty path and folder give "r2:", where the check file goes.
    return Join({settings.remote, ":", path, !path.empty() && !name.empty() ? "/" : "", name});
}

Text StorageLink(const StorageSettings& settings, std::string_view folder, std::string_view playlistFile) {
    Text name = WithoutSlashesAround(folder);
    // An empty folder gives "<base>/<playlist>" with a single "/"; the folder and the file name
    // are encoded with different flags to PercentEncodePath.
    return Join({settings.publicBase, name.empty() ? "" : "/", PercentEncodePath(name, true), "/",
                 PercentEncodePath(playlistFile, false)});
}

std::optional<std::vector<RunStep>> UploadSteps(const Text& rclone, const Text& prompt, const Text& localFolder,
                                                const Text& remoteFolder, const ViewerUpload& viewer) {
    auto local = CommandArgument({{WithoutTrailingSlash(localFolder), true}});
    auto remote = CommandArgument({{remoteFolder, true}});
    // Each argument is quoted by CommandArgument; none from it for any name makes the whole upload
    // none.
    if (!local || !remote) return std::nullopt;
    // These start as empty Text rather than none so that a viewer part left out still passes the
    // check below.
    std::optional<Text> playerLocal = Text(), playerRemote = Text(), page = Text(), pageRemote = Text();
    if (!viewer.playerFolder.empty()) {
        playerLocal = CommandArgument({{WithoutTrailingSlash(viewer.playerFolder), true}});
        playerRemote = CommandArgument({{viewer.playerRemote, true}});
    }
    if (!viewer.pageFile.empty()) {
        page = CommandArgument({{viewer.pageFile, true}});
        pageRemote = CommandArgument({{remoteFolder, true}, {"/", false}, {kPageFile, false}});
    }
    if (!playerLocal || !playerRemote || !page || !pageRemote) return std::nullopt;
    // Each step runs the same rclone, adds the statistics arguments, and is shown as
    // "<prompt>>rclone <arguments>".
    auto step = [&](Text arguments) {
        RunStep s;
        s.program = rclone;
        s.arguments = Join({arguments, kStatsArguments});
        s.shown = Join({prompt, ">rclone ", s.arguments});
        return s;
    };
    // The segments go first so that by the time the sync sends the playlists every segment they
    // name is already there.
    std::vector<RunStep> steps = {
        step(Join({"copy ", *local, " ", *remote, " --include \"*.ts\" --header-upload \"Content-Type: video/mp2t\""})),
    };
    // Poster and preview sheets are sent only when there is a player or a page to show them.
    if (!viewer.playerFolder.empty() || !viewer.pageFile.empty())
        steps.push_back(step(Join({"copy ", *local, " ", *remote, " --include \"", kPosterFile, "\" --include \"",
                                   kSheetPrefix, "[0-9][0-9][0-9].jpg\" --header-upload \"Content-Type: image/jpeg\""})));
    // The previews' thumbs.vtt and the subtitles, whether or not there is a page.
    steps.push_back(step(Join({"copy ", *local, " ", *remote,
                               " --include \"*.vtt\" --header-upload \"Content-Type: text/vtt; charset=utf-8\""})));
    // --ignore-existing keeps player files already on the storage from being sent again for each
    // video.
    if (!viewer.playerFolder.empty())
        steps.push_back(step(Join({"copy ", *playerLocal, " ", *playerRemote,
                                   " --ignore-existing --include \"*.js\" --header-upload \"Content-Type: text/javascript\"",
                                   " --header-upload \"Content-Encoding: gzip\""})));
    // The sync covers segments, playlists and WebVTT so it removes remote ones gone locally; the
    // files already copied above are unchanged, so mostly the playlists travel here and take this
    // header.
    steps.push_back(step(Join({"sync ", *local, " ", *remote, " --include \"*.ts\" --include \"*.m3u8\" --include \"*.vtt\"",
                               " --header-upload \"Content-Type: application/vnd.apple.mpegurl\""})));
    // The page goes after the sync, so it never points at playlists not yet uploaded.
    if (!viewer.pageFile.empty())
        steps.push_back(step(Join({"copyto ", *page, " ", *pageRemote,
                                   " --header-upload \"Content-Type: text/html; charset=utf-8\""})));
    if (!viewer.seriesPageFile.empty()) {
        auto series = CommandArgument({{viewer.seriesPageFile, true}});
        auto seriesRemote = CommandArgument({{viewer.seriesPageRemote, true}});
        // A series page whose names cannot be quoted makes the whole upload none, as for the other
        // parts.
        if (!series || !seriesRemote) return std::nullopt;
        steps.push_back(step(Join({"copyto ", *series, " ", *seriesRemote,
                                   " --header-upload \"Content-Type: text/html; charset=utf-8\""})));
    }
    return steps;
}

// Example: from "hls" to "hls/week 2/clip" leaves "week 2/clip"; an empty page folder leaves the
// whole folder.
std::optional<Text> LinkFromPage(std::string_view pageFolder, std::string_view folder, std::string_view playlistFile) {
    Text from = WithoutSlashesAround(pageFolder), to = WithoutSlashesAround(folder);
    std::string_view below;
    if (from.empty())
        below = to;
    else if (to.size() > from.size() + 1 && to.compare(0, from.size(), from) == 0 && to[from.size()] == '/')
        below = std::string_view(to).substr(from.size() + 1);
    if (below.empty()) return std::nullopt;
    return Join({PercentEncodePath(below, true), "/", PercentEncodePath(playlistFile, false)});
}

int StorageDepth(std::string_view storageFolder) {
    Text folder = WithoutSlashesAround(storageFolder);
    if (folder.empty()) return 0;
    // One folder plus one per "/": "hls/week 2/clip" gives 3, an empty folder 0.
    int depth = 1;
    for (char c : folder)
        if (c == '/') ++depth;
    return depth;
}

Job UploadJob(std::vector<RunStep> steps, const Text& folder) {
    Job job;
    job.outputs.kind = JobOutputs::Kind::Upload;
    job.outputs.folder = folder;
    // The job's command text is each step's shown line, joined with CRLF; it is built before the
    // steps are moved into the job.
    for (const RunStep& step : steps) job.command += Join({job.command.empty() ? "" : "\r\n", step.shown});
    job.steps = std::move(steps);
    job.workingFolder = folder;
    job.logKind = "rclone";
    return job;
}

std::optional<RcloneVersion> ParseRcloneVersion(std::string_view output) {
    // Only the first line is read; "rclone v1.60.1-DEV" gives 1, 60, 1, the text after the patch
    // number being ignored.
    std::string_view line = output.substr(0, output.find_first_of("\r\n"));
    if (!StartsWith(line, "rclone v")) return std::nullopt;
    // Eight is the length of "rclone v".
    line.remove_prefix(8);
    RcloneVersion v;
    int* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        size_t digits = 0;
        while (digits < line.size() && IsDigit(line[digits])) ++digits;
        if (digits == 0) return std::nullopt;
        *parts[i] = std::atoi(Text(line.substr(0, digits)).c_str());
        line.remove_prefix(digits);
        if (i < 2) {
            // Major and minor must each be followed by a "."; "rclone v1.60" gives none.
            if (line.empty() || line[0] != '.') return std::nullopt;
            line.remove_prefix(1);
        }
    }
    return v;
}

Text VersionText(const RcloneVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

RcloneExit ClassifyRcloneExit(unsigned long code, const RcloneVersion& v) {
    // 1.69.0 and 2.x are swapped, 1.68.2 is not: code 1 is Uncategorized for the first and Usage
    // for the second.
    bool swapped = v.major > 1 || (v.major == 1 && v.minor >= 69);
    switch (code) {
    case 0: return RcloneExit::Success;
    case 1: return swapped ? RcloneExit::Uncategorized : RcloneExit::Usage;
    case 2: return swapped ? RcloneExit::Usage : RcloneExit::Uncategorized;
    case 3: return RcloneExit::DirNotFound;
    case 4: return RcloneExit::FileNotFound;
    case 5: return RcloneExit::Retry;
    case 6: return RcloneExit::NoRetry;
    case 7: return RcloneExit::Fatal;
    case 8: return RcloneExit::TransferExceeded;
    case 9: return RcloneExit::NoFilesTransferred;
    case 10: return RcloneExit::DurationExceeded;
    // Any code above 10 is Unknown.
    default: return RcloneExit::Unknown;
    }
}

Text RcloneExitMeaning(RcloneExit exit) {
    switch (exit) {
    case RcloneExit::Success: return "";
    case RcloneExit::Usage: return u8"命令用法有误";
    case RcloneExit::Uncategorized: return u8"出错";
    case RcloneExit::DirNotFound: return u8"目录不存在";
    case RcloneExit::FileNotFound: return u8"文件不存在";
    case RcloneExit::Retry: return u8"暂时性错误，稍后再试可能成功";
    case RcloneExit::NoRetry: return u8"不可重试的错误";
    case RcloneExit::Fatal: return u8"严重错误";
    case RcloneExit::TransferExceeded: return u8"超出了传输量上限";
    case RcloneExit::NoFilesTransferred: return u8"没有传输任何文件";
    case RcloneExit::DurationExceeded: return u8"超出了运行时间上限";
    case RcloneExit::Unknown: break;
    }
    // Unknown and any value outside the enum fall through to the generic text.
    return u8"未知错误";
}

std::vector<RcloneRemote> ParseRemotes(std::string_view output) {
    std::vector<RcloneRemote> remotes;
    for (std::string_view line : SplitLines(output)) {
        size_t colon = line.find(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon == 0 || colon == std::string_view::npos) continue;
        std::string_view kind = line.substr(colon + 1);
        while (!kind.empty() && (kind.front() == ' ' || kind.front() == '\t')) kind.remove_prefix(1);
        while (!kind.empty() && (kind.back() == ' ' || kind.back() == '\r')) kind.remove_suffix(1);
        remotes.push_back({Text(line.substr(0, colon)), Text(kind)});
    }
    return remotes;
}

// A playlist header then a comment carrying the token, so the body fetched back can be told apart
// from an older check file.
Text CheckFileText(std::string_view token) { return Join({"#EXTM3U\n# Torvane ", token, "\n"}); }

std::optional<Text> CheckUploadArguments(const Text& localFile, const Text& remoteFolder) {
    auto local = CommandArgument({{localFile, true}});
    // "/" is added unless the folder ends in ":": "r2:" gives "r2:torvane-check.m3u8", "r2:bucket"
    // gives "r2:bucket/torvane-check.m3u8".
    auto remote = CommandArgument({{Join({remoteFolder, remoteFolder.back() == ':' ? "" : "/", kCheckFileName}), true}});
    if (!local || !remote) return std::nullopt;
    return Join({"copyto ", *local, " ", *remote, " --header-upload \"Content-Type: application/vnd.apple.mpegurl\""});
}

std::optional<Text> CheckRemoveArguments(const Text& remoteFolder) {
    auto remote = CommandArgument({{Join({remoteFolder, remoteFolder.back() == ':' ? "" : "/", kCheckFileName}), true}});
    if (!remote) return std::nullopt;
    // deletefile removes only that one file, never a folder.
    return Join({"deletefile ", *remote});
}

Text CorsRuleText() {
    // A raw UTF-8 literal, handed to the clipboard as it stands: the same rule in JSON and in XML,
    // with Chinese comment lines.
    return u8R"(# 存储桶的 CORS 规则：允许任何网站用 GET/HEAD 读取，并带 Range 头（hls.js 播放所需）。
# 只允许自己的网站时，把 "*" 换成它的地址，如 https://www.example.com

# JSON：Cloudflare R2 控制台的“CORS 策略”；aws s3api put-bucket-cors 时放在 {"CORSRules": ...} 中
[
  {
    "AllowedOrigins": ["*"],
    "AllowedMethods": ["GET", "HEAD"],
    "AllowedHeaders": ["Range"],
    "ExposeHeaders": ["Content-Length", "Content-Range"],
    "MaxAgeSeconds": 3600
  }
]

# XML：Backblaze B2（S3 接口）、阿里云 OSS、腾讯云 COS、七牛云 Kodo 等的 PutBucketCors
<CORSConfiguration>
  <CORSRule>
    <AllowedOrigin>*</AllowedOrigin>
    <AllowedMethod>GET</AllowedMethod>
    <AllowedMethod>HEAD</AllowedMethod>
    <AllowedHeader>Range</AllowedHeader>
    <ExposeHeader>Content-Length</ExposeHeader>
    <ExposeHeader>Content-Range</ExposeHeader>
    <MaxAgeSeconds>3600</MaxAgeSeconds>
  </CORSRule>
</CORSConfiguration>
)";
}

std::optional<Text> RcloneFailureReason(std::string_view output, std::string_view remote) {
    // Plain case-sensitive substring tests, hence both "quota" and "Quota" below.
    auto said = [&](std::initializer_list<std::string_view> words) {
        for (std::string_view w : words)
            if (Contains(output, w)) return true;
        return false;
    };
    // The first matching group wins, in this order: an output naming both a 403 and "no such host"
    // gives the access message.
    if (said({"didn't find section in config file"}))
        return Join({u8"rclone 中没有名为“", remote, u8"”的远端：请在“存储设置…”中选择，或用 rclone config 新建"});
    if (said({"NoSuchBucket", "bucket does not exist", "Bucket not found"}))
        return Text(u8"存储桶不存在：请检查“路径”开头的存储桶名称");
    if (said({"InvalidAccessKeyId", "SignatureDoesNotMatch", "AccessDenied", "Unauthorized", "status code: 403",
              "status code: 401"}))
        return Text(u8"存储拒绝了访问：该远端的访问密钥无效或没有写入权限，请用 rclone config 检查");
    if (said({"QuotaExceeded", "quota", "Quota", "InsufficientStorage", "status code: 507"}))
        return Text(u8"存储空间已满或超出配额");
    if (said({"no such host", "connection refused", "i/o timeout", "network is unreachable", "dial tcp",
              "connectex"}))
        return Text(u8"无法连接到存储服务：请检查网络，或该远端的地址");
    return std::nullopt;
}

}  // namespace torvane
