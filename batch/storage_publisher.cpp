/*
 * Implements Publisher by uploading with rclone to the user's own storage. Prepare finds rclone,
 * checks the storage settings and starts "rclone version" as a CaptureRun held in look_.
 * OnCaptureEnded, handed the window's notice, finishes that run, keeps the parsed version and
 * calls Prepare's continuation. Publish uploads one row's output folder as a host job, with the
 * rebuilt series page in the same steps. The job's verdict then sets the row's link and published
 * flag, or a reason. Busy is true only while that version run is under way; settings are read
 * afresh from the host on each use.
 */
#include "batch/storage_publisher.h"

#include "common/lifetime.h"
#include "common/ui.h"
#include "jobs/job_commands.h"
#include "jobs/job_run.h"
#include "jobs/publish.h"
#include "jobs/selection.h"
#include "link/cdn_link.h"
#include "common/version.h"
#include "jobs/previews.h"
#include "link/player_files.h"
#include "jobs/player_page.h"
#include "link/storage.h"
#include "link/storage_window.h"

namespace torvane {

namespace {

class StoragePublisher : public Publisher {
public:
    StoragePublisher(BatchHost& host, HWND window) : host_(host), window_(window) {}

    void Prepare(const std::vector<BatchRow>& toCut, std::function<void()> then) override;
    void Publish(PublishedRows& rows, int id, std::function<void(bool)> done) override;
    Text LinkOf(const BatchRow& row) override;
    Text SeriesLink() override { return seriesLink_; }
    // A CDN base setting that cannot be read falls back to the default base.
    Text PlayerBase() override { return CdnBase(host_.Setting(kCdnBaseKey)).value_or(Text(kDefaultCdnBase)); }
    bool Busy() override { return look_ != nullptr; }
    void OnCaptureEnded(CaptureRun* capture) override;
    // Dropping look_ and afterLook_ means a pending Prepare continuation never runs.
    void Cancel() override {
        look_.reset();
        afterLook_ = nullptr;
    }

private:
    StorageSettings Settings() {
        StorageSettings s{host_.Setting(kStorageRemoteKey), host_.Setting(kStoragePathKey),
                          host_.Setting(kStoragePublicKey)};
        // A public base that PublicBase reads is stored in its normalised form. One it cannot read
        // stays as typed, and LinkOf and Prepare then reject it.
        if (auto base = PublicBase(s.publicBase)) s.publicBase = *base;
        return s;
    }
    Text PlaylistFileOf(const BatchRow& row) {
        // The playlist name comes from the row's own settings once settled, otherwise from the
        // current box.
        return Join({row.settings.Settled() ? row.settings.playlist : host_.ReadBoxes().playlist, ".m3u8"});
    }

    BatchHost& host_;
    HWND window_;
    Text rclone_;
    RcloneVersion version_;
    std::unique_ptr<CaptureRun> look_;
    std::function<void(const CaptureResult&)> afterLook_;
    Text seriesLink_;  // the series' page, once one went up
    Lifetime lifetime_;

    void AddSeriesPage(PublishedRows& rows, int id, const StorageSettings& settings, ViewerUpload& viewer);
};

// The series' page beside the videos' folders (in 保存目录's folder on storage), listing every video uploaded there
// and the one about to be: uploaded after each video, so that it always lists what is there.
void StoragePublisher::AddSeriesPage(PublishedRows& rows, int id, const StorageSettings& settings,
                                     ViewerUpload& viewer) {
    // StorageFolder(save, save) gives the series' own folder on storage; without one no page is
    // added and the video is uploaded alone.
    Text save = WithoutTrailingSlash(host_.ReadBoxes().saveFolder);
    auto seriesFolder = StorageFolder(save, save);
    if (!seriesFolder) return;
    std::vector<SeriesVideo> videos;
    for (const BatchRow& r : rows.Rows()) {
        // A row is listed if it is the one about to upload, or if it was published earlier under
        // this same public base. Rows published elsewhere are left off the page.
        bool there = r.id == id || (r.state == RowState::Done && r.published && StartsWith(r.link, settings.publicBase));
        auto folder = StorageFolder(save, r.outputFolder);
        if (!there || !folder) continue;
        Text playlistFile = PlaylistFileOf(r);
        auto link = LinkFromPage(*seriesFolder, *folder, playlistFile);
        // Rows whose link from the page cannot be composed are left off rather than listed broken.
        if (!link) continue;
        auto exists = [&](const char* name) { return EntryExists(Join({r.outputFolder, "\\", name})); };
        videos.push_back({r.videoName, *link, exists(kPosterFile), exists(kThumbsVttFile), r.duration});
    }
    if (videos.empty()) return;
    Text title = LastFolderName(save);
    Text page = SeriesPlayerPage(title.empty() ? Text(u8"视频") : title, videos,
                                 StoragePlayer(StorageDepth(*seriesFolder), TORVANE_VERSION));
    // The page goes to a temporary file keyed by the save folder. If that file cannot be made, the
    // video still uploads without a page.
    auto file = TemporaryPage(Join({"series:", save}), page);
    if (!file) return;
    viewer.seriesPageFile = *file;
    viewer.seriesPageRemote = Join({RemoteFolder(settings, *seriesFolder), "/", kPageFile});
    // Player files are added only when the viewer upload does not already carry them, under a
    // folder named for this version.
    if (viewer.playerFolder.empty()) {
        // The videos' pages may all be older than pages: the series' page needs the player all the same.
        if (auto player = PlayerFilesFolder()) {
            viewer.playerFolder = *player;
            viewer.playerRemote = RemoteFolder(settings, Join({kPlayerFolder, "/", TORVANE_VERSION}));
        }
    }
}

Text StoragePublisher::LinkOf(const BatchRow& row) {
    // A composed storage link needs a remote, a readable public base and an output folder inside
    // 保存目录; otherwise the local playlist path is shown.
    if (row.published && !row.link.empty()) return row.link;
    StorageSettings settings = Settings();
    auto folder = StorageFolder(host_.ReadBoxes().saveFolder, row.outputFolder);
    if (settings.remote.empty() || !PublicBase(settings.publicBase) || !folder)
        return Join({row.outputFolder, "\\", PlaylistFileOf(row)});
    return StorageLink(settings, *folder, PlaylistFileOf(row));
}

void StoragePublisher::OnCaptureEnded(CaptureRun* capture) {
    // Captures that are not this one's version run are ignored.
    if (!look_ || capture != look_.get()) return;
    // Both members are moved out before the continuation runs. Busy is therefore already false
    // inside it, and a new Prepare started from it can set fresh ones.
    std::unique_ptr<CaptureRun> ended = std::move(look_);
    auto then = std::move(afterLook_);
    afterLook_ = nullptr;
    if (then) then(ended->Result());
}

// Once per batch or 发布所选: rclone there and answering with its version (its exit codes are read by it), a
// remote and a public address chosen.
void StoragePublisher::Prepare(const std::vector<BatchRow>&, std::function<void()> then) {
    rclone_ = FindRclone(host_.Setting(kRcloneFolderKey), host_.ProgramFolder());
    if (rclone_.empty()) {
        ShowInfoBox(RcloneMissingNotice());
        return;
    }
    StorageSettings settings = Settings();
    if (settings.remote.empty() || !PublicBase(settings.publicBase)) {
        ShowInfoBox("请先在主窗口右键菜单的“存储设置…”中选择远端并填写公开地址");
        return;
    }
    CaptureRequest request;
    request.program = rclone_;
    request.arguments = "version";
    afterLook_ = [this, then](const CaptureResult& result) {
        // The version counts only if rclone started, exited with 0 and its output parsed.
        // Otherwise a message is shown and `then` is never called.
        auto version = result.started && result.exitCode == 0 ? ParseRcloneVersion(result.output) : std::nullopt;
        if (!version) {
            ShowInfoBox(Own("无法运行rclone：") + Wide(Recode(rclone_, CP_UTF8, CP_ACP)));
            return;
        }
        version_ = *version;
        then();
    };
    look_ = CaptureRun::Start(request, window_);
}

// One video uploaded as 上传到存储桶 uploads one. A failure keeps its reason in the row; the next video tries its own
// upload (a storage that was away may be back).
void StoragePublisher::Publish(PublishedRows& rows, int id, std::function<void(bool)> done) {
    // A missing row or a playlist whose segments are incomplete is skipped silently: done(true) is
    // called with the row unchanged.
    BatchRow* row = rows.Row(id);
    Text playlistFile = row ? PlaylistFileOf(*row) : Text();
    if (!row || !CompleteSegments(row->outputFolder, playlistFile)) {
        done(true);
        return;
    }
    StorageSettings settings = Settings();
    auto folder = StorageFolder(host_.ReadBoxes().saveFolder, row->outputFolder);
    if (!folder) {
        row->reason = u8"输出目录不在保存目录中，未上传";
        rows.RowChanged(id);
        done(true);
        return;
    }
    ViewerUpload viewer = ViewerUploadFor(settings, row->outputFolder, *folder);
    AddSeriesPage(rows, id, settings, viewer);
    auto steps = UploadSteps(rclone_, row->outputFolder, row->outputFolder, RemoteFolder(settings, *folder), viewer);
    // Steps that cannot be composed, or that StepsExpandVariable flags, leave a reason in the row
    // and never run.
    if (!steps || StepsExpandVariable(*steps)) {
        row->reason = u8"名称不能用于rclone命令，未上传";
        rows.RowChanged(id);
        done(true);
        return;
    }
    auto alive = lifetime_.Watched();
    // The links are worked out before the job and captured by value, so the result does not follow
    // settings changed during the upload.
    Text link = StorageLink(settings, *folder, playlistFile);
    Text seriesLink;
    // A series link is made only when a series page file is part of this upload.
    if (!viewer.seriesPageFile.empty())
        if (auto seriesFolder = StorageFolder(host_.ReadBoxes().saveFolder, host_.ReadBoxes().saveFolder))
            seriesLink = Join({settings.publicBase, "/", PercentEncodePath(*seriesFolder, true), "/", kPageFile});
    host_.RunJob(UploadJob(std::move(*steps), row->outputFolder),
                 [this, alive, &rows, id, done, link, settings, seriesLink](const JobVerdict& verdict) {
                     if (alive.expired()) return;
                     // The row is looked up again because it may have been removed while the
                     // upload ran.
                     BatchRow* row = rows.Row(id);
                     if (!row) return;
                     if (verdict.phase == RunPhase::Done) {
                         // seriesLink_ changes only after an upload that succeeded, so it always
                         // names a page that went up.
                         if (!seriesLink.empty()) seriesLink_ = seriesLink;
                         row->link = link;
                         row->published = true;
                         row->reason.clear();
                     } else {
                         // The reason is rclone's own if its output gives one. Otherwise it is the
                         // exit code with a meaning chosen for this rclone version, or else a
                         // generic failure.
                         auto reason = RcloneFailureReason(host_.RunOutput(), settings.remote);
                         row->reason = reason                                  ? *reason
                                       : verdict.phase == RunPhase::ExitCode ? Join({u8"上传失败：rclone 退出代码 ",
                                                                                     std::to_string(verdict.exitCode), u8"（",
                                                                                     RcloneExitMeaning(ClassifyRcloneExit(
                                                                                         verdict.exitCode, version_)),
                                                                                     u8"）"})
                                                                             : Text(u8"上传失败");
                     }
                     rows.RowChanged(id);
                     // done(true) is called on success and failure alike, so one failed upload
                     // never stops the next video.
                     done(true);
                 });
}

}  // namespace

std::unique_ptr<Publisher> MakeStoragePublisher(BatchHost& host, HWND window) {
    return std::make_unique<StoragePublisher>(host, window);
}

}  // namespace torvane
