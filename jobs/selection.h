// Steps 1 to 3 of the main window: the ffmpeg folder, the MP4 file, the output folder.
#pragma once

#include <optional>

#include "app/main_layout.h"
#include "common/text.h"

namespace torvane {

class MainWindow;

void OnLoadClicked(MainWindow& window);
void OnOpenFileClicked(MainWindow& window);
void OnChooseOutputClicked(MainWindow& window);

// Something dropped on the main window: `count` names, the one name when there is one, and the group box
// (分组框1 or 分组框4) under the drop point, if any. One .mp4 file anywhere does what 打开文件 does; one folder on
// a group sets that group's folder, with the checks of its button; anything else is refused with a notice.
void OnDropped(MainWindow& window, unsigned count, const Text& name, std::optional<MainPart> group);

// The first folder that holds ffmpeg.exe: the program's folder, its ffmpeg\bin, then each folder of PATH; empty
// when there is none.
Text FindFfmpegFolder(const Text& programFolder);
// Whether ffmpeg.exe is in the folder or, failing that, in a folder of PATH.
bool HoldsFfmpeg(const Text& folder);

// The shell's folder browser, modal for the whole program. Returns the chosen folder, or the empty text for
// Cancel and for an item that has no file-system path.
Text BrowseForFolder(const Text& title);

}  // namespace torvane
