/*
 * Runs the context menu's storage actions: the storage window, filled from saved settings, and the
 * upload of the output folder with rclone. An upload goes in order through OnUploadClicked, which
 * checks rclone, the remote and public address, the finished segments and the storage folder; then
 * a captured "rclone version" run; then Launch, which builds and starts the upload job; then
 * OnUploaded, called with the job's verdict. Upload carries what the checks gathered into these
 * callbacks by value, because each one runs after the previous one has returned.
 */
#include "app/storage_button.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "common/ui.h"
#include "jobs/job_commands.h"
#include "jobs/job_run.h"
#include "jobs/selection.h"
#include "link/cdn_link.h"
#include "link/player_files.h"
#include "jobs/player_page.h"
#include "link/storage.h"
#include "link/storage_window.h"

namespace torvane {

namespace {

StorageSettings SavedSettings() {
    return {ReadSetting(kStorageRemoteKey), ReadSetting(kStoragePathKey), ReadSetting(kStoragePublicKey)};
}

// What an upload needs, gathered before it runs.
struct Upload {
    Text rclone, folder, playlistFile;
    StorageSettings settings;
    Text storageFolder;  // the video's folder as the storage keeps it
    bool page = false;   // its page goes up too
};

// The upload ended: its link into the run box and onto the clipboard, or why it failed, in Chinese, below
// rclone's own words.
void OnUploaded(MainWindow& window, const Upload& u, const RcloneVersion& version, const JobVerdict& verdict) {
    if (verdict.phase == RunPhase::Done) {
        Text link = StorageLink(u.settings, u.storageFolder, u.playlistFile);
        window.AddRunNote(u"上传完成：" + ToUtf16(link, CP_UTF8));
        if (u.page) window.AddRunNote(u"播放页：" + ToUtf16(PageUrl(link), CP_UTF8));
        CopyToClipboard(link);
        // Saved under kStorageLinkKey, which OpenStorageFromMenu passes to the storage window as
        // its last link.
        WriteSetting(kStorageLinkKey, link);
        return;
    }
    // A stopped run gets no note.
    if (verdict.phase == RunPhase::Stopped) return;
    Text said = FromUtf16(window.RunText(), CP_UTF8);
    // rclone's own words are read back from the run box and matched for a known reason.
    auto reason = RcloneFailureReason(said, u.settings.remote);
    // Without a known reason, only an exit-code verdict adds a line.
    if (!reason && verdict.phase != RunPhase::ExitCode) return;
    // Exit code 3, for example, gives "rclone 退出代码 3：" followed by the meaning ClassifyRcloneExit
    // finds for that code and version.
    Text line = reason ? *reason
                       : Join({u8"rclone 退出代码 ", std::to_string(verdict.exitCode), u8"：",
                               RcloneExitMeaning(ClassifyRcloneExit(verdict.exitCode, version))});
    window.AddRunNote(ToUtf16(line, CP_UTF8));
}

void Launch(MainWindow& window, const Upload& u, const CaptureResult& result) {
    // The version counts only when rclone started and exited with 0; anything else is reported as
    // rclone not running.
    auto version = result.started && result.exitCode == 0 ? ParseRcloneVersion(result.output) : std::nullopt;
    if (!version) {
        ShowInfoBox(Own("无法运行rclone：") +
                    Wide(result.started ? Recode(u.rclone, CP_UTF8, CP_ACP)
                                        : Join({u.rclone, StartErrorReason(result.startError, u.rclone)})));
        return;
    }
    ViewerUpload viewer = ViewerUploadFor(u.settings, u.folder, u.storageFolder);
    auto steps = UploadSteps(u.rclone, u.folder, u.folder, RemoteFolder(u.settings, u.storageFolder), viewer);
    // A null result is reported to the user as a double quote in a path or name.
    if (!steps) {
        ShowInfoBox("路径或名称中不能含有英文双引号");
        return;
    }
    if (StepsExpandVariable(*steps)) {
        ShowInfoBox("路径或名称中不能含有%变量%");
        return;
    }
    RcloneVersion v = *version;
    // A copy with page set goes into the callback by value, because the job ends after this call
    // has returned; page tells OnUploaded whether to show the player page link.
    Upload up = u;
    up.page = !viewer.pageFile.empty();
    window.StartJob(UploadJob(std::move(*steps), u.folder),
                    [u = up, v](MainWindow& w, const JobVerdict& verdict) { OnUploaded(w, u, v, verdict); });
}

}  // namespace

void OpenStorageFromMenu(MainWindow& window) {
    StorageWindowStart start;
    start.owner = OwnerWindow();
    start.programFolder = ProgramFolder();
    start.rcloneFolder = ReadSetting(kRcloneFolderKey);
    start.settings = SavedSettings();
    start.lastLink = ReadSetting(kStorageLinkKey);
    // All four values go through one WriteSettings, so they replace the file together or not at
    // all.
    start.remember = [](const StorageWindowUse& use) {
        WriteSettings({{kRcloneFolderKey, use.rcloneFolder},
                       {kStorageRemoteKey, use.settings.remote},
                       {kStoragePathKey, use.settings.path},
                       {kStoragePublicKey, use.settings.publicBase}});
    };
    (void)window;
    OpenStorageWindow(start);
}

void OnUploadClicked(MainWindow& window) {
    // A click while a job runs does nothing.
    if (window.Busy()) return;
    Upload u;
    u.rclone = FindRclone(ReadSetting(kRcloneFolderKey), ProgramFolder());
    if (u.rclone.empty()) {
        ShowInfoBox(RcloneMissingNotice());
        return;
    }
    u.settings = SavedSettings();
    auto base = PublicBase(u.settings.publicBase);
    if (u.settings.remote.empty() || !base) {
        ShowInfoBox("请先在“存储设置…”中选择远端并填写公开地址");
        OpenStorageFromMenu(window);
        return;
    }
    // From here on, settings carry the public address in the form PublicBase returned.
    u.settings.publicBase = *base;
    u.folder = WithoutTrailingSlash(window.ReadText(MainPart::保存目录));
    u.playlistFile = PlaylistFile(window.ReadText(MainPart::m3u8名称));
    if (u.folder.empty() || !CompleteSegments(u.folder, u.playlistFile)) {
        ShowInfoBox("保存目录中没有完整的切片，请先完成第2步");
        return;
    }
    auto storageFolder = StorageFolder(u.folder, u.folder);
    if (!storageFolder) {
        ShowInfoBox("保存目录不能是磁盘的根目录：请把切片保存在一个文件夹中");
        return;
    }
    u.storageFolder = *storageFolder;
    CaptureRequest request;
    request.program = u.rclone;
    // "rclone version" shows that the program runs and gives the version Launch needs to read exit
    // codes.
    request.arguments = "version";
    window.StartCapture(request, "运行框（正在检查rclone）",
                        [u](MainWindow& w, const CaptureResult& r) { Launch(w, u, r); });
}

}  // namespace torvane
