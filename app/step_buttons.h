// Steps 1 to 3 of the main window: the ffmpeg folder, the MP4 file, the output folder, and what is dropped on
// the window.
#pragma once

#include <optional>

#include "app/main_layout.h"
#include "common/text.h"

namespace torvane {

class MainWindow;

void OnLoadClicked(MainWindow& window);
void OnOpenFileClicked(MainWindow& window);
void OnChooseOutputClicked(MainWindow& window);

// Something dropped on the main window: the names, and the group box (分组框1 or 分组框4) under the drop point,
// if any. One .mp4 file anywhere does what 打开文件 does; one folder on a group sets that group's folder, with the
// checks of its button; several files, or a folder dropped elsewhere, go to the batch window; one file of
// another kind is refused with a notice.
void OnDropped(MainWindow& window, const TextList& names, std::optional<MainPart> group);

}  // namespace torvane
