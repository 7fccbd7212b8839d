#include "app/step_buttons.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/batch_host.h"
#include "app/main_window.h"
#include "common/ui.h"
#include "jobs/drop_plan.h"
#include "jobs/selection.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

constexpr const char* kMp4Filter = "mp4文件（*.mp4）|*.mp4";

// A folder for 程序目录 must hold ffmpeg.exe, or the first job would fail with cmd's "not a command".
void SetFfmpegFolder(MainWindow& window, const Text& folder) {
    if (!HasFfmpegExe(folder)) {
        ShowInfoBox("所选目录中没有ffmpeg.exe");
        return;
    }
    window.WriteText(MainPart::程序目录, folder);
}

void OpenMp4File(MainWindow& window, const Text& path) {
    window.WriteText(MainPart::视频目录, path);
    AppState& app = App();
    app.tsPath = DeriveTsPath(window.ReadText(MainPart::视频目录));
    app.nameParts = SplitTsFileName(app.tsPath);
    // A name without pieces cannot come from the dialog; it gives an empty video name rather than an error.
    window.WriteText(MainPart::视频名称, app.nameParts.empty() ? Text() : app.nameParts.front());
    window.openDialog().initialFolder = WithoutTrailingSlash(path.substr(0, FileNameStart(path)));
}

}  // namespace

// Cancel leaves the box as it was: emptying it would lose the remembered ffmpeg folder at the next save.
void OnLoadClicked(MainWindow& window) {
    Text folder = BrowseForFolder("选择ffmpeg.exe所在目录");
    if (!folder.empty()) SetFfmpegFolder(window, folder);
}

void OnChooseOutputClicked(MainWindow& window) {
    Text folder = BrowseForFolder("选择保存目录");
    if (!folder.empty()) window.WriteText(MainPart::保存目录, folder);
}

void OnOpenFileClicked(MainWindow& window) {
    OpenDialogComponent& dialog = window.openDialog();
    dialog.filter = kMp4Filter;
    if (!RunOpenDialog(dialog, window.hwnd())) return;
    OpenMp4File(window, dialog.fileName);
}

// One MP4 opens it; a folder on the 程序目录 or 保存目录 group sets that folder; several MP4s, or a folder dropped
// elsewhere, go to the batch window.
void OnDropped(MainWindow& window, const TextList& names, std::optional<MainPart> group) {
    const char* refused = "请拖入一个mp4文件或文件夹";
    if (names.empty()) return;
    if (names.size() == 1 && IsFolder(names[0]) && group) {
        if (group == MainPart::分组框1)
            SetFfmpegFolder(window, names[0]);
        else
            window.WriteText(MainPart::保存目录, names[0]);
        return;
    }
    std::vector<HandedPath> paths;
    for (const Text& name : names) paths.push_back({name, IsFolder(name), IsFile(name)});
    switch (PlanDrop(paths)) {
    case DropPlan::Nothing: return;
    case DropPlan::Batch: OpenBatch(window, names); return;
    case DropPlan::Refused: ShowInfoBox(refused); return;
    case DropPlan::OneMp4:
        window.openDialog().fileName = names[0];
        OpenMp4File(window, names[0]);
        return;
    }
}

}  // namespace torvane
