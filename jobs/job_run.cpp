#include "jobs/job_run.h"

#include <algorithm>
#include <cstdlib>

#include "jobs/run_status.h"
#include "jobs/segment_report.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

constexpr DWORD kPlaylistReadLimit = 16 * 1024 * 1024;

bool FileSize(const Text& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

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

std::wstring Wide(const Text& text, UINT codePage) {
    if (text.empty()) return L"";
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// ffmpeg writes the playlist's names in UTF-8; they are looked up as such, beside the playlist unless a name is a
// full path.
std::wstring SegmentPath(const Text& folder, const Text& uri) {
    std::wstring name = Wide(uri, CP_UTF8);
    bool full = name.find(L':') != std::wstring::npos || (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
    return full ? name : Wide(folder, CP_ACP) + L"\\" + name;
}

bool FileSizeW(const std::wstring& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

}  // namespace

TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName) {
    TextList names;
    unsigned long long size = 0;
    if (FileSize(Join({folder, "\\", playlistFile}), size)) names.push_back(playlistFile);
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(Join({folder, "\\", videoName, "???.ts"}).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSegmentOf(data.cFileName, videoName))
            names.push_back(data.cFileName);
    } while (FindNextFileA(found, &data));
    FindClose(found);
    return names;
}

SegmentCheck CheckSegments(const JobOutputs& outputs) {
    SegmentCheck check;
    std::vector<SegmentSize> sizes;
    unsigned long long total = 0, largest = 0;
    for (const PlaylistEntry& entry : ReadPlaylist(ReadSmallFile(outputs.playlistPath))) {
        unsigned long long size = 0;
        if (!FileSizeW(SegmentPath(outputs.folder, entry.uri), size) || size == 0) {
            check.whole = false;
            std::wstring name = Wide(entry.uri, CP_UTF8);
            check.line = u"切片不完整：缺少 " + std::u16string(name.begin(), name.end());
            return check;
        }
        sizes.push_back({size, entry.seconds});
        total += size;
        largest = std::max(largest, size);
    }
    std::wstring summary = Wide(SegmentSummary(sizes.size(), total, largest), CP_ACP);
    check.line.assign(summary.begin(), summary.end());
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
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(Join({outputs.folder, "\\", outputs.videoName, "???.ts"}).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!IsSegmentOf(data.cFileName, outputs.videoName)) continue;
        if (CompareFileTime(&data.ftLastWriteTime, &outputs.started) < 0) continue;  // an earlier run's
        DeleteFileA(Join({outputs.folder, "\\", data.cFileName}).c_str());
    } while (FindNextFileA(found, &data));
    FindClose(found);
}

}  // namespace torvane
