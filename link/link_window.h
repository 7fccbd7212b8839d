// The window that composes the CDN link of a playlist and copies it.
#pragma once

#include <windows.h>

#include "common/text.h"

namespace torvane {

// Opens the link window modal for the whole program and returns once it has closed. While it is open, a second
// request restores or activates it. The user and repository boxes show what was copied last; the directory box
// starts with the last folder name of `outputFolder` (the main window's 保存目录).
void OpenLinkWindow(const Text& outputFolder);

// Click of 按钮1: composes the link from the three boxes and copies it, and remembers the user and repository;
// silent when a box is empty.
void CopyCdnLink(HWND linkWindow);

bool RegisterLinkWindowClass(HINSTANCE instance);

}  // namespace torvane
