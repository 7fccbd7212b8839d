// The window that composes the CDN link of a playlist kept in a GitHub repository: it copies the link, checks
// that it answers, and copies a player for it.
#pragma once

#include <windows.h>

#include <functional>

#include "common/text.h"

namespace torvane {

// What to remember of the window: the user, repository and CDN base of the last link it composed.
struct LinkWindowUse {
    Text user, repository, cdnBase;
};

// What the window opens with (names, UTF-8).
struct LinkWindowStart {
    HWND owner = nullptr;  // the program's hidden owner window, so that the window has no taskbar button
    Text user, repository, directory, version;
    Text playlistName;  // the main window's m3u8名称: the link names its playlist
    Text cdnBase;       // the base last used; empty: the default CDN host
    // Called each time a link is composed (copied, checked or made into a player), at once, so that what the
    // user typed is kept even if Torvane ends with the window open.
    std::function<void(const LinkWindowUse&)> remember;
};

// Opens the link window modal for the whole program and returns once it has closed. While it is open, a second
// request restores or activates it.
void OpenLinkWindow(const LinkWindowStart& start);

}  // namespace torvane
