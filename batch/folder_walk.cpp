/*
 * Collects the MP4 paths under a folder, recursing into its subfolders and counting every other
 * file met along the way.
 */
#include "batch/folder_walk.h"

#include <windows.h>

#include <algorithm>

#include "batch/batch_queue.h"
#include "common/encoding.h"

namespace torvane {

void FindMp4s(const Text& folder, TextList& mp4s, int& others) {
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\*"})).c_str(), &data);
    // A folder that cannot be listed adds no paths and counts nothing.
    if (found == INVALID_HANDLE_VALUE) return;
    TextList folders;
    do {
        Text name = Utf8(data.cFileName);
        if (name == "." || name == "..") continue;
        Text path = Join({folder, "\\", name});
        // Checked before the directory test, so a junction or a symbolic link is neither recursed
        // into nor counted as an MP4 or as another file.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(path);
        else if (IsMp4Name(name))
            mp4s.push_back(path);
        else
            ++others;
    } while (FindNextFileW(found, &data));
    FindClose(found);
    std::sort(mp4s.begin(), mp4s.end());
    std::sort(folders.begin(), folders.end());
    // The find handle is closed before recursing, so only one listing is open at a time.
    for (const Text& f : folders) FindMp4s(f, mp4s, others);
}

}  // namespace torvane
