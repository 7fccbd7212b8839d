// The player's files as uploads need them: written from torvane.exe's resources (gzip-compressed, as storage
// serves them) into a folder of the temporary folder (once per version), and a video's page as storage serves it,
// its player loaded from the storage path.
#pragma once

#include <optional>

#include "common/text.h"
#include "link/storage.h"

namespace torvane {

// The folder holding the player's files; none when they cannot be written.
std::optional<Text> PlayerFilesFolder();

// `page` written to a file of the temporary folder named after `key` (the same key, the same file); its path, or
// none.
std::optional<Text> TemporaryPage(std::string_view key, std::string_view page);

// What an upload of `localFolder`, kept on storage as `storageFolder`, adds for viewers: the player's files (into
// <路径>/torvane-player/<version>) and the folder's index.html moved onto that player, written to the temporary
// folder. The page is left out when the folder has none of Torvane's (a folder cut before pages were made, or the
// user's own page); the player too when its files cannot be written.
ViewerUpload ViewerUploadFor(const StorageSettings& settings, const Text& localFolder, std::string_view storageFolder);

}  // namespace torvane
