#include "jobs/job_run.h"

#include <algorithm>
#include <cstdlib>

#include "common/ui.h"
#include "jobs/run_status.h"
#include "jobs/segment_report.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

constexpr DWORD kPlaylistReadLimit = 16 * 1024 * 1024;

// A file's size; false for a folder or nothing. By its UTF-16 path, so that names ffmpeg wrote in UTF-8 are found.
bool FileSize(const std::u16string& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.c_str()), GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool FileSize(const Text& path, unsigned long long& size) { return FileSize(ToUtf16(path, CP_ACP), size); }

Text ReadSmallFile(const Text& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    Text text;
    char buffer[65536];
    DWORD got = 0;
    while (text.size() < kPlaylistReadLimit && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// videoName + 3 digits + ".ts", the extension in any letter case.
bool IsSegmentOf(const Text& name, const Text& videoName) {
    if (name.size() != videoName.size() + 6 || !SamePathText(std::string_view(name).substr(0, videoName.size()), videoName))
        return false;
    const char* tail = name.c_str() + videoName.size();
    return IsDigit(tail[0]) && IsDigit(tail[1]) && IsDigit(tail[2]) && lstrcmpiA(tail + 3, ".ts") == 0;
}

bool ResultWhole(const JobOutputs& outputs) {
    unsigned long long size = 0;
    if (outputs.kind == JobOutputs::Kind::Ts) return FileSize(outputs.tsPath, size) && size > 0;
    return PlaylistComplete(ReadSmallFile(outputs.playlistPath));
}

// ffmpeg writes the playlist's names in UTF-8; they are looked up as such, beside the playlist unless a name is a
// full path.
std::u16string SegmentPath(const Text& folder, const Text& uri) {
    std::u16string name = ToUtf16(uri, CP_UTF8);
    bool full = name.find(u':') != std::u16string::npos || (!name.empty() && (name[0] == u'\\' || name[0] == u'/'));
    return full ? name : ToUtf16(folder, CP_ACP) + u"\\" + name;
}

// Calls `each` with every file videoName + 3 digits + ".ts" in the folder.
template <typename Each>
void ForEachSegment(const Text& folder, const Text& videoName, Each each) {
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(Join({folder, "\\", videoName, "???.ts"}).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSegmentOf(data.cFileName, videoName)) each(data);
    } while (FindNextFileA(found, &data));
    FindClose(found);
}

}  // namespace

TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName) {
    TextList names;
    unsigned long long size = 0;
    if (FileSize(Join({folder, "\\", playlistFile}), size)) names.push_back(playlistFile);
    ForEachSegment(folder, videoName, [&](const WIN32_FIND_DATAA& file) { names.push_back(file.cFileName); });
    return names;
}

SegmentCheck CheckSegments(const JobOutputs& outputs) {
    SegmentCheck check;
    std::vector<SegmentSize> sizes;
    unsigned long long total = 0, largest = 0;
    for (const PlaylistEntry& entry : ReadPlaylist(ReadSmallFile(outputs.playlistPath))) {
        unsigned long long size = 0;
        if (!FileSize(SegmentPath(outputs.folder, entry.uri), size) || size == 0) {
            check.whole = false;
            check.line = u"切片不完整：缺少 " + ToUtf16(entry.uri, CP_UTF8);
            return check;
        }
        sizes.push_back({size, entry.seconds});
        total += size;
        largest = std::max(largest, size);
    }
    check.line = ToUtf16(SegmentSummary(sizes.size(), total, largest), CP_ACP);
    check.notice = OversizeNotice(sizes, std::atoll(outputs.interval.c_str()));
    return check;
}

RunPhase JudgeRun(const JobOutputs& outputs, const RunOutcome& outcome, unsigned long& exitCode) {
    if (!outcome.ffmpegRan) return RunPhase::Failed;
    if (outcome.exitCode && *outcome.exitCode != 0) {
        exitCode = *outcome.exitCode;
        return RunPhase::ExitCode;
    }
    return ResultWhole(outputs) ? RunPhase::Done : RunPhase::Failed;
}

void RemovePartialOutputs(const JobOutputs& outputs) {
    if (outputs.kind == JobOutputs::Kind::Ts) {
        DeleteFileA(outputs.tsPath.c_str());
        return;
    }
    DeleteFileA(outputs.playlistPath.c_str());
    DeleteFileA(Join({outputs.playlistPath, ".tmp"}).c_str());
    ForEachSegment(outputs.folder, outputs.videoName, [&](const WIN32_FIND_DATAA& file) {
        if (CompareFileTime(&file.ftLastWriteTime, &outputs.started) < 0) return;  // an earlier run's
        DeleteFileA(Join({outputs.folder, "\\", file.cFileName}).c_str());
    });
}

}  // namespace torvane
