// 复制播放代码's choice: the page in an <iframe> (first, the default) or the script snippet that plays the playlist
// itself, from a menu under the button.
#pragma once

#include <windows.h>

#include <optional>

namespace torvane {

enum class PlayerCode { Iframe, Script };

// None when the menu was dismissed.
std::optional<PlayerCode> AskPlayerCode(HWND owner, HWND button);

}  // namespace torvane
