// The hidden menu "工具", opened by a right click on the main window.
#pragma once

#include <windows.h>

namespace torvane {

// The popup of the hidden menu "工具", at the cursor plus 3 pixels. The arguments are those of the mouse event;
// the menu does not use them.
void ShowToolsMenu(int x, int y, WPARAM keys);

// "关于 Torvane": the version, what torvane.exe holds and its licences, in a notice owned by `owner`.
void ShowAbout(HWND owner);

}  // namespace torvane
