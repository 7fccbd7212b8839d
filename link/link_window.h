// The window that composes the CDN link of a playlist kept in a GitHub repository: it copies the link, checks
// that it answers, and copies a player for it.
#pragma once

#include <windows.h>

#include "common/text.h"

namespace torvane {

// What the window opens with (texts in the ANSI code page).
struct LinkWindowStart {
    HWND owner = nullptr;  // the program's hidden owner window, so that the window has no taskbar button
    Text user, repository, directory, version;
    Text playlistName;  // the main window's m3u8名称: the link names its playlist
    Text cdnBase;       // the base last used; empty: the default CDN host
};

// What to remember of the window: the user, repository and CDN base of the last link it composed. Empty when
// none was composed.
struct LinkWindowUse {
    Text user, repository, cdnBase;
};

// Opens the link window modal for the whole program and returns once it has closed. While it is open, a second
// request restores or activates it (and returns nothing to remember).
LinkWindowUse OpenLinkWindow(const LinkWindowStart& start);

bool RegisterLinkWindowClass(HINSTANCE instance);

}  // namespace torvane
