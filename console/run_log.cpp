/*
 * Opens a new log named from the local time, the kind and a counter, trying counters 1 to 999
 * until a name is free. It writes a version line first and then prunes the folder's older logs.
 * `path` is set only once the file exists, so any failure leaves it empty.
 */
#include "console/run_log.h"

#include "common/version.h"

#include <windows.h>

#include "common/encoding.h"
#include "console/log_files.h"

namespace torvane {

namespace {

constexpr size_t kLogsKept = 20;

void DeleteOldLogs(const Text& folder) {
    TextList names;
    WIN32_FIND_DATAW data;
    // Only the folder's .log files are listed. A folder that cannot be read, or that has none,
    // keeps every file.
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\*.log"})).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8(data.cFileName));
    } while (FindNextFileW(found, &data));
    FindClose(found);
    for (const Text& name : LogsToDelete(names, kLogsKept)) DeleteFileW(WidePath(Join({folder, "\\", name})).c_str());
}

}  // namespace

UniqueHandle CreateRunLog(const Text& folder, const Text& kind, Text& path) {
    path.clear();
    // A failure here is ignored, since an existing folder also fails; a real fault shows up when
    // CreateFileW fails.
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
    SYSTEMTIME now;
    GetLocalTime(&now);
    Text stamp = LogStamp(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    for (int n = 1; n < 1000; ++n) {
        Text candidate = Join({folder, "\\", LogFileName(stamp, kind, n)});
        // Shared for reading and deleting, so that the user can open it while the run writes it.
        HANDLE file = CreateFileW(WidePath(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            path = candidate;
            // Which Torvane wrote it: the first thing to know of a log a user sends.
            const char first[] = "Torvane " TORVANE_VERSION "\r\n";
            DWORD written = 0;
            WriteFile(file, first, sizeof first - 1, &written, nullptr);
            // Pruning runs after the new file is created, so the new log counts among the names
            // LogsToDelete sees.
            DeleteOldLogs(folder);
            return UniqueHandle(file);
        }
        // CREATE_NEW refuses a name that is taken. Any other error ends the search and returns no
        // handle.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return UniqueHandle();
}

}  // namespace torvane
