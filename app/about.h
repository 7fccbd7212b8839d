// What "关于 Torvane" says. Pure.
#pragma once

#include <string_view>

#include "common/text.h"

namespace torvane {

// The notice's text (CR LF between lines): the program and its version, what it does, what torvane.exe holds and
// under which licences, that ffmpeg, git and rclone are not part of it, and the project's address when there is one.
Text AboutText(std::string_view version, std::string_view homepage);

}  // namespace torvane
