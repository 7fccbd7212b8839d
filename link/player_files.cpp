/*
 * Writes the player's files from the executable's RCDATA resources into a per-version temporary
 * folder, writes pages into a shared pages folder, and bundles both for an upload. Resources are
 * read by index from TORVANE_PLAYER_RESOURCE_FIRST in kPlayerFiles order, so that table and the
 * resource numbering must stay aligned.
 */
#include "link/player_files.h"

#include <windows.h>

#include "common/ui.h"
#include "common/version.h"
#include "jobs/previews.h"
#include "jobs/player_page.h"
#include "link/player_resources.h"

namespace torvane {

static_assert(TORVANE_PLAYER_RESOURCE_FIRST == 300, "app/torvane.rc numbers the player's files from 300");

namespace {

// %TEMP%\Torvane\<name>, made; none when it cannot be.
std::optional<Text> TempFolder(std::string_view name) {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    // Zero means failure; a value above MAX_PATH is the size the path would need, so it did not
    // fit.
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    Text folder = Join({Utf8(temp), "Torvane"});
    // The result here is ignored: if the parent could not be made, the next call fails and reports
    // it.
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
    folder = Join({folder, "\\", name});
    // An existing folder counts as success, so later calls reuse it.
    if (!CreateDirectoryW(WidePath(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::nullopt;
    return folder;
}

std::optional<std::string_view> PlayerResource(int index) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(TORVANE_PLAYER_RESOURCE_FIRST + index),
                                 MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    // The view points into the loaded resource, sized by the resource itself; nothing is copied.
    return std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
}

Text ReadPage(const Text& path) {
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    Text text;
    char buffer[16384];
    DWORD got = 0;
    // A page of ours is a few kilobytes; anything much larger is not one.
    while (text.size() < 1024 * 1024 && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// A name for the page of `folder` in the temporary folder: the same folder always gets the same file.
Text PageName(std::string_view folder) {
    // Each byte is XORed in, then the value is multiplied, giving a 64-bit hash printed as two
    // 8-digit hex halves: 26 characters with prefix and extension, within the 40-byte buffer.
    unsigned long long hash = 1469598103934665603ULL;
    for (char c : folder) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[40];
    wsprintfA(name, "page-%08lx%08lx.html", static_cast<unsigned long>(hash >> 32), static_cast<unsigned long>(hash));
    return name;
}

}  // namespace

std::optional<Text> PlayerFilesFolder() {
    auto folder = TempFolder(Join({kPlayerFolder, "-", TORVANE_VERSION}));
    if (!folder) return std::nullopt;
    int index = 0;
    for (const PlayerFile& file : kPlayerFiles) {
        auto bytes = PlayerResource(index++);
        if (!bytes) return std::nullopt;
        Text path = Join({*folder, "\\", file.name});
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Only the size is compared: an existing file of the same size is kept, so a version's
        // folder is written once.
        bool same = GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) &&
                    data.nFileSizeHigh == 0 && data.nFileSizeLow == bytes->size();
        if (!same && !WriteWholeFile(path, *bytes)) return std::nullopt;
    }
    return folder;
}

std::optional<Text> TemporaryPage(std::string_view key, std::string_view page) {
    auto pages = TempFolder("pages");
    if (!pages) return std::nullopt;
    Text file = Join({*pages, "\\", PageName(key)});
    if (!WriteWholeFile(file, page)) return std::nullopt;
    return file;
}

ViewerUpload ViewerUploadFor(const StorageSettings& settings, const Text& localFolder, std::string_view storageFolder) {
    ViewerUpload viewer;
    auto page = WithPlayer(ReadPage(Join({localFolder, "\\", kPageFile})),
                           StoragePlayer(StorageDepth(storageFolder), TORVANE_VERSION));
    if (!page) return viewer;
    auto player = PlayerFilesFolder();
    // Keyed by localFolder, so uploading the same folder again overwrites the same temporary file.
    auto pageFile = TemporaryPage(localFolder, *page);
    // Both are attempted first; if either fails, the whole upload stays empty, page included.
    if (!player || !pageFile) return viewer;
    viewer.playerFolder = *player;
    viewer.playerRemote = RemoteFolder(settings, Join({kPlayerFolder, "/", TORVANE_VERSION}));
    viewer.pageFile = *pageFile;
    return viewer;
}

}  // namespace torvane
