/*
 * Publishes the output folder's segments in stages, each started by the one before it. The click
 * gathers a Publication, then runs git "looks" one after another through StartCapture: work tree
 * and prefix, origin URL, current branch, and optionally the repository's playlists. Each look's
 * callback gets a copy of the Publication with one more field filled in. Launch then checks the
 * segment sizes and runs the publish steps as a job, and a final rev-parse HEAD turns the pushed
 * commit into a CDN link. Stopping a look clears its callback, so the chain ends there.
 */
#include "app/publish_button.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/storage_button.h"
#include "common/ui.h"
#include "console/capture_run.h"
#include "jobs/job_commands.h"
#include "jobs/job_run.h"
#include "jobs/publish.h"
#include "jobs/selection.h"
#include "link/cdn_link.h"
#include "link/cdn_rules.h"
#include "link/link_window.h"

namespace torvane {

namespace {

// Shown as the run box's caption while each git look runs.
constexpr const char* kLooking = "运行框（正在检查Git仓库）";

// What a publication needs, gathered step by step.
struct Publication {
    Text git, folder, playlistFile, videoName;
    // Byte sizes of the complete segments, checked against the GitHub and CDN limits in Launch.
    std::vector<uint64_t> sizes;
    Text directory;  // the folder in its repository, UTF-8, "/" between folders, empty at the top
    // Filled in by CheckRemote from the origin URL; empty before that.
    GitHubRepository repository;
};

// The text before the first newline, with trailing CRs and spaces removed; output without a
// newline is taken whole. For example, "abc \r\nxyz" gives "abc".
Text FirstLine(const Text& output) {
    Text line = output.substr(0, output.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Every look runs the git that was found, in the output folder, with GitEnvironment and the
// kGitLookTimeoutMs limit.
CaptureRequest GitQuery(const Publication& p, const char* arguments) {
    CaptureRequest request;
    request.program = p.git;
    request.arguments = arguments;
    request.workingFolder = p.folder;
    request.environment = GitEnvironment();
    request.timeoutMs = kGitLookTimeoutMs;
    return request;
}

// A look that did not come to an answer: a notice says so. True when it did come to one.
bool Answered(const CaptureResult& result, const Publication& p) {
    // A start failure or a timeout shows a notice and ends the chain; a non-zero exit code is left
    // to the caller to judge.
    if (!result.started) {
        ShowInfoBox(Own("无法运行Git：") + Wide(Join({p.git, StartErrorReason(result.startError, p.git)})));
        return false;
    }
    if (result.timedOut) {
        ShowInfoBox("Git 在 20 秒内没有回答，请稍后再试");
        return false;
    }
    return true;
}

// The link window is given its owner, playlist name and CDN base here. Whatever the user composes
// in it is written back to settings through `remember`.
void ShowLinkWindow(MainWindow& window, LinkWindowStart start) {
    start.owner = OwnerWindow();
    start.playlistName = window.ReadText(MainPart::m3u8名称);
    start.cdnBase = ReadSetting(kCdnBaseKey);
    start.remember = [](const LinkWindowUse& use) {
        WriteSettings({{kGitHubUserKey, use.user}, {kGitHubRepositoryKey, use.repository}, {kCdnBaseKey, use.cdnBase}});
    };
    OpenLinkWindow(start);
}

// The push went through: the link pinned to the pushed commit goes into the run box and onto the clipboard,
// and the link window opens with it.
void ShowPublished(MainWindow& window, const Publication& p, const CaptureResult& result) {
    Text commit = FirstLine(result.output);
    // Only a successful rev-parse whose first line is 40 characters long, the length of a full hex
    // commit id, produces a link; anything else shows nothing.
    if (!result.started || result.exitCode != 0 || commit.size() != 40) return;
    // The stored CDN base is used only when CdnBase accepts it; otherwise kDefaultCdnBase is used.
    Text base = CdnBase(ReadSetting(kCdnBaseKey)).value_or(Text(kDefaultCdnBase));
    Text link = ComposeCdnLink(base, {p.repository.user, p.repository.repository, commit, p.directory,
                                      p.playlistFile});
    window.AddRunNote(u"发布完成：" + ToUtf16(link, CP_UTF8));
    CopyToClipboard(link);
    // The next "生成jsd" starts with the repository published to.
    WriteSettings({{kGitHubUserKey, p.repository.user}, {kGitHubRepositoryKey, p.repository.repository}});
    LinkWindowStart start;
    start.user = p.repository.user;
    start.repository = p.repository.repository;
    start.directory = p.directory;
    start.version = commit;
    ShowLinkWindow(window, start);
}

void Launch(MainWindow& window, const Publication& p) {
    // A segment over the GitHub limit stops the launch outright, while one over the CDN limit only
    // asks the user first.
    switch (CheckSizes(p.sizes)) {
    case SizeCheck::OverGitHubLimit: ShowInfoBox("有切片超过100 MB，GitHub会拒绝推送"); return;
    case SizeCheck::OverCdnLimit:
        if (MessageBoxA(window.hwnd(), "有切片超过20 MB，jsDelivr不会分发它们。仍要发布吗？", "Torvane",
                        MB_YESNO | MB_TASKMODAL) != IDYES)
            return;
        break;
    case SizeCheck::Fine: break;
    }
    // No steps back means a path or name was refused; the notice blames English double quotes.
    auto steps = PublishSteps(p.git, p.folder, p.playlistFile, p.videoName, IsLadderPlaylist(p.folder, p.playlistFile),
                              ViewerFilesIn(p.folder, p.playlistFile));
    if (!steps) {
        ShowInfoBox("路径或名称中不能含有英文双引号");
        return;
    }
    if (StepsExpandVariable(*steps)) {
        ShowInfoBox("路径或名称中不能含有%变量%");
        return;
    }
    // Only a run that ended Done goes on to read the pushed commit, so a stopped or failed run
    // ends the chain.
    window.StartJob(PublishJob(std::move(*steps), p.folder, p.videoName), [p](MainWindow& w, const JobVerdict& verdict) {
        if (verdict.phase != RunPhase::Done) return;
        w.StartCapture(GitQuery(p, "rev-parse HEAD"), RunCaption(RunPhase::Done, std::nullopt, 0),
                       [p](MainWindow& w, const CaptureResult& result) { ShowPublished(w, p, result); });
    });
}

// A repository that holds another video already becomes a series with this one: the CDN's rules first, unless
// the user has said not to.
void CheckSeries(MainWindow& window, const Publication& p, const CaptureResult& result) {
    if (!Answered(result, p)) return;
    // Publishing goes ahead without asking if listing the playlists failed or found no other
    // video.
    if (result.exitCode != 0 || OtherVideos(result.output, p.directory) == 0) {
        Launch(window, p);
        return;
    }
    bool dontAskAgain = false;
    CdnRulesAnswer answer = AskAboutCdnRules(window.hwnd(), dontAskAgain);
    // Ticking "don't ask again" stores "1", which makes CheckBranch skip this whole look from then
    // on.
    if (dontAskAgain) WriteSetting(kCdnRulesKey, "1");
    switch (answer) {
    case CdnRulesAnswer::Continue: Launch(window, p); break;
    case CdnRulesAnswer::UseStorage: OnUploadClicked(window); break;
    case CdnRulesAnswer::Cancel: break;
    }
}

void CheckBranch(MainWindow& window, const Publication& p, const CaptureResult& result) {
    if (!Answered(result, p)) return;
    // With -q, symbolic-ref exits non-zero without an error message when HEAD is detached.
    if (result.exitCode != 0) {
        ShowInfoBox("Git仓库当前不在任何分支上，请先切换到一个分支（如 git switch main）");
        return;
    }
    if (ReadSetting(kCdnRulesKey) == "1") {
        Launch(window, p);
        return;
    }
    // The repository's playlists, wherever they are in it, their names as they are.
    window.StartCapture(GitQuery(p, "-c core.quotepath=false ls-files --full-name -- \":(top)*.m3u8\""), kLooking,
                        [p](MainWindow& w, const CaptureResult& r) { CheckSeries(w, p, r); });
}

void CheckRemote(MainWindow& window, Publication p, const CaptureResult& result) {
    if (!Answered(result, p)) return;
    Text url = FirstLine(result.output);
    // A failed query, such as when there is no origin, counts the same as a URL that is not
    // GitHub.
    auto repository = result.exitCode == 0 ? ParseGitHubRemote(url) : std::nullopt;
    if (!repository) {
        ShowInfoBox(Own("远程仓库origin不是GitHub：") + (url.empty() ? Own("（没有origin）") : Wide(url)));
        return;
    }
    p.repository = *repository;
    window.StartCapture(GitQuery(p, "symbolic-ref -q --short HEAD"), kLooking,
                        [p](MainWindow& w, const CaptureResult& r) { CheckBranch(w, p, r); });
}

void CheckWorkTree(MainWindow& window, Publication p, const CaptureResult& result) {
    if (!Answered(result, p)) return;
    // The --show-prefix line becomes the folder's place within the repository; a failed query
    // means the folder is not in a work tree.
    auto directory = result.exitCode == 0 ? WorkTreeDirectory(result.output) : std::nullopt;
    if (!directory) {
        ShowInfoBox("保存目录不在Git仓库中，请把它选在克隆到本地的GitHub仓库里");
        return;
    }
    p.directory = *directory;
    // As git keeps it, not rewritten by a url.<base>.insteadOf of the user's configuration.
    window.StartCapture(GitQuery(p, "config --get remote.origin.url"), kLooking,
                        [p](MainWindow& w, const CaptureResult& r) { CheckRemote(w, p, r); });
}

}  // namespace

void OpenLinkFromMenu(MainWindow& window) {
    LinkWindowStart start;
    start.user = ReadSetting(kGitHubUserKey);
    start.repository = ReadSetting(kGitHubRepositoryKey);
    start.directory = LastFolderName(window.ReadText(MainPart::保存目录));
    ShowLinkWindow(window, start);
}

void OnPublishClicked(MainWindow& window) {
    if (window.Busy()) return;
    Publication p;
    // An empty path means no Git was found, so nothing starts.
    p.git = FindGit();
    if (p.git.empty()) {
        ShowInfoBox("找不到Git，请先安装 Git for Windows 或 GitHub Desktop");
        return;
    }
    p.folder = window.ReadText(MainPart::保存目录);
    p.playlistFile = PlaylistFile(window.ReadText(MainPart::m3u8名称));
    p.videoName = window.ReadText(MainPart::视频名称);
    // An empty folder or video name skips the segment check and is treated as having no complete
    // segments.
    auto sizes = p.folder.empty() || p.videoName.empty() ? std::nullopt : CompleteSegments(p.folder, p.playlistFile);
    if (!sizes) {
        ShowInfoBox("保存目录中没有完整的切片，请先完成第2步");
        return;
    }
    p.sizes = std::move(*sizes);
    // The first look. The Busy check above keeps a second chain from starting while this one, or
    // any job, is under way.
    window.StartCapture(GitQuery(p, "rev-parse --is-inside-work-tree --show-prefix"), kLooking,
                        [p](MainWindow& w, const CaptureResult& r) { CheckWorkTree(w, p, r); });
}

}  // namespace torvane
