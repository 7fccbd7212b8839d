#include "batch/github_publisher.h"

#include <algorithm>
#include <optional>

#include "batch/series.h"
#include "common/encoding.h"
#include "common/lifetime.h"
#include "common/ui.h"
#include "jobs/job_commands.h"
#include "jobs/job_run.h"
#include "jobs/publish.h"
#include "jobs/segment_report.h"
#include "jobs/selection.h"
#include "jobs/ts_plan.h"
#include "link/cdn_link.h"

namespace torvane {

namespace {

class GitHubPublisher : public Publisher {
public:
    GitHubPublisher(BatchHost& host, HWND window) : host_(host), window_(window) {}

    void Prepare(const std::vector<BatchRow>& toCut, std::function<void()> then) override;
    void Publish(PublishedRows& rows, int id, std::function<void(bool)> done) override;
    Text LinkOf(const BatchRow& row) override;
    Text PlayerBase() override { return CdnBase(host_.Setting(kCdnBaseKey)).value_or(Text(kDefaultCdnBase)); }
    // The series' page is saved by the user (保存播放页…) and published with the repository.
    Text SeriesLink() override { return ""; }
    bool Busy() override { return gitLook_ != nullptr; }
    void OnCaptureEnded(CaptureRun* capture) override;
    void Cancel() override {
        gitLook_.reset();
        afterGit_ = nullptr;
    }

private:
    void CheckGit(std::function<void()> then);
    void GitQuery(const Text& folder, const char* arguments, std::function<void(const CaptureResult&)> then);
    Text PlaylistFileOf(const BatchRow& row);

    BatchHost& host_;
    HWND window_;
    Text git_;
    GitHubRepository repository_;
    // Asked once per batch or 发布所选: whether videos with segments past the CDN's limit are published.
    std::optional<bool> oversizeAllowed_;
    std::unique_ptr<CaptureRun> gitLook_;
    std::function<void(const CaptureResult&)> afterGit_;
    Lifetime lifetime_;
};

Text GitHubPublisher::PlaylistFileOf(const BatchRow& row) {
    return Join({row.settings.Settled() ? row.settings.playlist : host_.ReadBoxes().playlist, ".m3u8"});
}

Text GitHubPublisher::LinkOf(const BatchRow& row) {
    LinkDefaults defaults{host_.Setting(kGitHubUserKey), host_.Setting(kGitHubRepositoryKey), host_.Setting(kCdnBaseKey)};
    return RowLink(row, defaults, host_.ReadBoxes().saveFolder, PlaylistFileOf(row));
}

// git run directly in `folder` for a look, one at a time; `then` gets what it said.
void GitHubPublisher::GitQuery(const Text& folder, const char* arguments,
                               std::function<void(const CaptureResult&)> then) {
    CaptureRequest request;
    request.program = git_;
    request.arguments = arguments;
    request.workingFolder = folder;
    request.environment = GitEnvironment();
    request.timeoutMs = kGitLookTimeoutMs;
    afterGit_ = std::move(then);
    gitLook_ = CaptureRun::Start(request, window_);
}

void GitHubPublisher::OnCaptureEnded(CaptureRun* capture) {
    if (!gitLook_ || capture != gitLook_.get()) return;
    std::unique_ptr<CaptureRun> ended = std::move(gitLook_);
    auto then = std::move(afterGit_);
    afterGit_ = nullptr;
    const CaptureResult& result = ended->Result();
    if (!result.started) {
        ShowInfoBox(Own("无法运行Git：") + Wide(Join({git_, StartErrorReason(result.startError, git_)})));
        return;
    }
    if (result.timedOut) {
        ShowInfoBox("Git 在 20 秒内没有回答，请稍后再试");
        return;
    }
    if (then) then(result);
}

// The checks of 发布到GitHub that do not depend on the video, on 保存目录: git found, a clone, its origin on
// GitHub, a branch. A notice for the first that fails; `then` when all pass.
void GitHubPublisher::CheckGit(std::function<void()> then) {
    git_ = FindGit();
    if (git_.empty()) {
        ShowInfoBox("找不到Git，请先安装 Git for Windows 或 GitHub Desktop");
        return;
    }
    Text save = host_.ReadBoxes().saveFolder;
    GitQuery(save, "rev-parse --is-inside-work-tree --show-prefix", [this, save, then](const CaptureResult& r) {
        if (r.exitCode != 0 || !WorkTreeDirectory(r.output)) {
            ShowInfoBox("保存目录不在Git仓库中，请把它选在克隆到本地的GitHub仓库里");
            return;
        }
        GitQuery(save, "config --get remote.origin.url", [this, save, then](const CaptureResult& r) {
            Text url = r.output.substr(0, r.output.find_first_of("\r\n"));
            auto repository = r.exitCode == 0 ? ParseGitHubRemote(url) : std::nullopt;
            if (!repository) {
                ShowInfoBox(Own("远程仓库origin不是GitHub：") + (url.empty() ? Own("（没有origin）") : Wide(url)));
                return;
            }
            repository_ = *repository;
            GitQuery(save, "symbolic-ref -q --short HEAD", [this, then](const CaptureResult& r) {
                if (r.exitCode != 0) {
                    ShowInfoBox("Git仓库当前不在任何分支上，请先切换到一个分支（如 git switch main）");
                    return;
                }
                oversizeAllowed_.reset();
                then();
            });
        });
    });
}

// Before a batch: the checks, then the repository's size with what the batch will add to it, asked about past
// GitHub's advice.
void GitHubPublisher::Prepare(const std::vector<BatchRow>& toCut, std::function<void()> then) {
    CheckGit([this, toCut, then] {
        if (toCut.empty()) {
            then();
            return;
        }
        Text save = host_.ReadBoxes().saveFolder;
        GitQuery(save, "count-objects -v", [this, toCut, then](const CaptureResult& result) {
            uint64_t total = RepositoryBytes(result.output).value_or(0);
            bool ladder = host_.ReadBoxes().ladder;
            for (const BatchRow& r : toCut) {
                int cap = MaxVideoRateKbps(KeyframeSeconds(r.settings.interval));
                WIN32_FILE_ATTRIBUTE_DATA data{};
                uint64_t bytes = GetFileAttributesExW(WidePath(r.mp4).c_str(), GetFileExInfoStandard, &data)
                                     ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow
                                     : 0;
                uint64_t top = EstimatedOutputBytes(r.input, r.duration, bytes, cap);
                total += ladder ? LadderBytes(top, r.duration) : top;
            }
            if (total > kRepositoryAdviceBytes) {
                Text question =
                    "发布后仓库预计约 " + MegaBytes(total) +
                    " MB。GitHub 建议仓库小于 1 GB，最多不超过 5 GB，过大的仓库可能被要求缩减。仍要继续吗？";
                if (MessageBoxW(window_, Own(question).c_str(), L"Torvane", MB_YESNO | MB_TASKMODAL) != IDYES) return;
            }
            then();
        });
    });
}

// One video published as 发布到GitHub publishes one: its segments' sizes checked, exactly its playlist and
// segments committed as "发布 <视频名称>" and pushed, in the run box; its link pinned to that commit. A push that
// fails leaves git's advice in the row and ends publishing for now.
void GitHubPublisher::Publish(PublishedRows& rows, int id, std::function<void(bool)> done) {
    BatchRow* row = rows.Row(id);
    Text playlistFile = row ? PlaylistFileOf(*row) : Text();
    auto sizes = row ? CompleteSegments(row->outputFolder, playlistFile) : std::nullopt;
    if (!row || !sizes) {
        done(true);
        return;
    }
    switch (CheckSizes(*sizes)) {
        case SizeCheck::OverGitHubLimit:
            row->reason = u8"有切片超过100 MB，GitHub会拒绝推送";
            rows.RowChanged(id);
            done(true);
            return;
        case SizeCheck::OverCdnLimit:
            if (!oversizeAllowed_)
                oversizeAllowed_ =
                    MessageBoxA(window_, "有切片超过20 MB，jsDelivr不会分发它们。本批仍要发布这些视频吗？", "Torvane",
                                MB_YESNO | MB_TASKMODAL) == IDYES;
            if (!*oversizeAllowed_) {
                done(true);
                return;
            }
            break;
        case SizeCheck::Fine: break;
    }
    auto steps = PublishSteps(git_, row->outputFolder, playlistFile, row->videoName,
                              IsLadderPlaylist(row->outputFolder, playlistFile), ViewerFilesIn(row->outputFolder, playlistFile));
    if (!steps || StepsExpandVariable(*steps)) {
        row->reason = u8"名称不能用于Git命令，未发布";
        rows.RowChanged(id);
        done(true);
        return;
    }
    auto alive = lifetime_.Watched();
    host_.RunJob(
        PublishJob(std::move(*steps), row->outputFolder, row->videoName),
        [this, alive, &rows, id, done, playlistFile](const JobVerdict& verdict) {
            if (alive.expired()) return;
            BatchRow* row = rows.Row(id);
            if (!row) return;
            if (verdict.phase != RunPhase::Done) {
                // Not signed in, the remote moved on, no identity: the rest would fail alike. The advice
                // stays in the row, where the list shows it, as the next video's run takes the run box.
                row->reason = verdict.notes.empty() ? Text(u8"发布失败") : FromUtf16(verdict.notes.back(), CP_UTF8);
                rows.RowChanged(id);
                done(false);
                return;
            }
            GitQuery(row->outputFolder, "rev-parse --show-prefix HEAD",
                     [this, &rows, id, done, playlistFile](const CaptureResult& r) {
                         BatchRow* row = rows.Row(id);
                         std::vector<std::string_view> lines = SplitLines(r.output);
                         if (row && r.exitCode == 0 && lines.size() >= 2 && lines[1].size() == 40) {
                             Text directory(lines[0]);
                             while (!directory.empty() && directory.back() == '/') directory.pop_back();
                             row->link = ComposeCdnLink(PlayerBase(), {repository_.user, repository_.repository,
                                                                       Text(lines[1]), directory, playlistFile});
                             row->published = true;
                             row->reason.clear();
                             rows.RowChanged(id);
                         }
                         done(true);
                     });
        });
}

}  // namespace

std::unique_ptr<Publisher> MakeGitHubPublisher(BatchHost& host, HWND window) {
    return std::make_unique<GitHubPublisher>(host, window);
}

}  // namespace torvane
