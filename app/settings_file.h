// pz.ini beside the program: the remembered folders, names and choices. The file stays in code page 936, as
// older copies of Torvane read it; values are UTF-8 inside (common/encoding.h), and one that 936 cannot hold is
// kept whole beside its key.
#pragma once

#include <utility>
#include <vector>

#include "common/text.h"

namespace torvane {

class MainWindow;

// Created event of the main window: fills 程序目录 from the file, if there is one.
void LoadSettings(MainWindow& window);
// Will-be-destroyed event of the main window: writes 程序目录, an empty box as an empty value.
void SaveSettings(MainWindow& window);

// One value of the file's [PEIZHI] section, for what other windows remember; empty when absent.
// What LoadSettings found to say, once the main window shows: that pz.ini was too large to be a settings file and
// was set aside; and, at a first start (no pz.ini) without an ffmpeg, what ffmpeg is and where to get it.
void TellStartNotices(MainWindow& window);
Text ReadSetting(const char* key);
// Writes are whole: a full disk or a crash leaves the earlier file as it was.
void WriteSetting(const char* key, const Text& value);
void WriteSettings(const std::vector<std::pair<const char*, Text>>& values);

}  // namespace torvane
