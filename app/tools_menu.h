// The hidden menu "工具", opened by a right click on the main window.
#pragma once

#include <windows.h>

namespace torvane {

// The popup of the hidden menu "工具", at the cursor plus 3 pixels. The arguments are those of the mouse event;
// the menu does not use them.
void ShowToolsMenu(int x, int y, WPARAM keys);

}  // namespace torvane
