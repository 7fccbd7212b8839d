// "存储设置…": the remote rclone uploads to, the folder on it, the public address it is served at, and a check
// that a player on another site can play from there. rclone's own config holds the keys; the window never asks
// for one.
#pragma once

#include <windows.h>

#include <functional>

#include "common/text.h"
#include "link/storage.h"

namespace torvane {

// What to remember of the window: where rclone is (empty: not chosen) and the settings.
struct StorageWindowUse {
    Text rcloneFolder;
    StorageSettings settings;
};

struct StorageWindowStart {
    HWND owner = nullptr;  // the program's hidden owner window
    Text programFolder;    // where an rclone.exe beside torvane.exe is
    Text rcloneFolder;     // the folder chosen for rclone.exe, empty when none
    StorageSettings settings;
    Text lastLink;         // the last upload's link, empty when none
    // Called whenever the settings are used or rclone's folder chosen, so that nothing typed is lost.
    std::function<void(const StorageWindowUse&)> remember;
};

// The notice for a missing rclone: what it is and where to get it.
Text RcloneMissingNotice();

// Opens the window modal for the whole program and returns once it has closed; a second request activates it.
void OpenStorageWindow(const StorageWindowStart& start);

}  // namespace torvane
