#include "jobs/job_run.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "common/ui.h"
#include "jobs/ffmpeg_advice.h"
#include "jobs/publish.h"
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

// videoName + 3 digits + ".ts", the extension in any letter case.
bool IsSegmentOf(const Text& name, const Text& videoName) {
    if (name.size() != videoName.size() + 6 || !SamePathText(std::string_view(name).substr(0, videoName.size()), videoName))
        return false;
    const char* tail = name.c_str() + videoName.size();
    return IsDigit(tail[0]) && IsDigit(tail[1]) && IsDigit(tail[2]) && lstrcmpiA(tail + 3, ".ts") == 0;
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

FILETIME AsFileTime(uint64_t time) {
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(time);
    t.dwHighDateTime = static_cast<DWORD>(time >> 32);
    return t;
}

// The folder an ffmpeg job writes into.
Text OutputFolder(const JobOutputs& outputs) {
    if (outputs.kind != JobOutputs::Kind::Ts) return outputs.folder;
    return outputs.tsPath.substr(0, FileNameStart(outputs.tsPath));
}

// Whether the disk of a folder has next to no room left. Asked before the failed run's files are removed.
bool DiskFull(const Text& folder) {
    ULARGE_INTEGER free{};
    std::u16string path = ToUtf16(folder.empty() ? Text(".") : folder, CP_ACP);
    if (!GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t*>(path.c_str()), &free, nullptr, nullptr)) return false;
    return free.QuadPart < kDiskFullBelow;
}

void JudgeTs(const JobOutputs& outputs, const RunTimes& times, JobVerdict& verdict) {
    std::u16string part = ToUtf16(TsPartPath(outputs.tsPath), CP_ACP);
    unsigned long long size = 0;
    if (!FileSize(part, size) || size == 0) {
        verdict.phase = RunPhase::Failed;
        return;
    }
    // A file cut short is read to its end without an error: only its duration tells.
    if (auto line = IncompleteInputLine(times.time, times.duration)) {
        verdict.phase = RunPhase::Failed;
        verdict.notes.push_back(ToUtf16(*line, CP_ACP));
        return;
    }
    // Whole: it takes the TS's name, replacing an earlier TS only now. Written through, so that a power cut
    // right after does not leave the name on data still in the cache.
    std::u16string ts = ToUtf16(outputs.tsPath, CP_ACP);
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(part.c_str()), reinterpret_cast<const wchar_t*>(ts.c_str()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        verdict.phase = RunPhase::Failed;
        verdict.notes.push_back(u"无法把临时文件改名为 " + ts + ToUtf16(StartErrorReason(error, ""), CP_ACP));
    }
}

// The segments the playlist lists must all be there, and together last as long as the TS.
void JudgeSegments(const JobOutputs& outputs, const RunTimes& times, JobVerdict& verdict) {
    Text playlist = ReadSmallFile(outputs.playlistPath);
    if (!PlaylistComplete(playlist)) {
        verdict.phase = RunPhase::Failed;
        return;
    }
    std::vector<PlaylistEntry> entries = ReadPlaylist(playlist);
    std::vector<SegmentSize> sizes;
    unsigned long long total = 0, largest = 0;
    for (const PlaylistEntry& entry : entries) {
        unsigned long long size = 0;
        if (!FileSize(SegmentPath(outputs.folder, entry.uri), size) || size == 0) {
            verdict.phase = RunPhase::Failed;
            verdict.notes.push_back(u"切片不完整：缺少 " + ToUtf16(entry.uri, CP_UTF8));
            return;
        }
        sizes.push_back({size, entry.seconds});
        total += size;
        largest = std::max(largest, size);
    }
    // The MP4's duration when it is known: a TS that is not the whole of it (cut short by an older Torvane,
    // another program, a copy) is no whole result however well it was cut.
    if (auto line = IncompleteInputLine(PlaylistHundredths(entries), outputs.mp4Duration ? outputs.mp4Duration
                                                                                          : times.duration)) {
        verdict.phase = RunPhase::Failed;
        verdict.notes.push_back(ToUtf16(*line, CP_ACP));
        return;
    }
    verdict.notes.push_back(ToUtf16(SegmentSummary(sizes.size(), total, largest), CP_ACP));
    long long interval = std::atoll(outputs.interval.c_str());
    verdict.notice = OversizeNotice(sizes, interval);
    if (!verdict.notice) verdict.notice = SparseKeyframeNotice(sizes, interval);
}

}  // namespace

TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName) {
    TextList names;
    unsigned long long size = 0;
    if (FileSize(Join({folder, "\\", playlistFile}), size)) names.push_back(playlistFile);
    ForEachSegment(folder, videoName, [&](const WIN32_FIND_DATAA& file) { names.push_back(file.cFileName); });
    return names;
}

std::optional<std::vector<uint64_t>> CompleteSegments(const Text& folder, const Text& playlistFile) {
    Text playlist = ReadSmallFile(Join({folder, "\\", playlistFile}));
    if (!PlaylistComplete(playlist)) return std::nullopt;
    std::vector<uint64_t> sizes;
    for (const PlaylistEntry& entry : ReadPlaylist(playlist)) {
        unsigned long long size = 0;
        if (!FileSize(SegmentPath(folder, entry.uri), size) || size == 0) return std::nullopt;
        sizes.push_back(size);
    }
    return sizes;
}

JobVerdict JudgeJob(const Job& job, const RunOutcome& outcome, const RunTimes& times, std::u16string_view output) {
    JobVerdict verdict;
    const JobOutputs& outputs = job.outputs;
    if (!outcome.ffmpegRan) {
        verdict.phase = RunPhase::Failed;
    } else if (outcome.exitCode && *outcome.exitCode != 0) {
        verdict.phase = RunPhase::ExitCode;
        verdict.exitCode = *outcome.exitCode;
    } else if (outputs.kind == JobOutputs::Kind::Ts) {
        JudgeTs(outputs, times, verdict);
    } else if (outputs.kind == JobOutputs::Kind::Segments) {
        JudgeSegments(outputs, times, verdict);
    }
    bool ffmpegJob = outputs.kind == JobOutputs::Kind::Ts || outputs.kind == JobOutputs::Kind::Segments;
    if (verdict.phase != RunPhase::Done) {
        Text said = FromUtf16(output, CP_UTF8);
        auto advice = ffmpegJob ? FfmpegAdvice(said, DiskFull(OutputFolder(outputs))) : PublishAdvice(said);
        if (advice) verdict.notes.push_back(ToUtf16(*advice, CP_ACP));
    }
    // "2.切片" must never cut a TS that did not end well, and a failed segmentation leaves no half of its files.
    verdict.removeOutputs = ffmpegJob && verdict.phase != RunPhase::Done;
    return verdict;
}

void RemovePartialOutputs(const JobOutputs& outputs) {
    if (outputs.kind == JobOutputs::Kind::Ts) {
        DeleteFileA(TsPartPath(outputs.tsPath).c_str());
        return;
    }
    if (outputs.kind != JobOutputs::Kind::Segments) return;
    DeleteFileA(outputs.playlistPath.c_str());
    DeleteFileA(Join({outputs.playlistPath, ".tmp"}).c_str());
    FILETIME started = AsFileTime(outputs.started);
    ForEachSegment(outputs.folder, outputs.videoName, [&](const WIN32_FIND_DATAA& file) {
        if (CompareFileTime(&file.ftLastWriteTime, &started) < 0) return;  // an earlier run's
        DeleteFileA(Join({outputs.folder, "\\", file.cFileName}).c_str());
    });
}

void RemoveStaleOutputs(const JobOutputs& outputs) {
    if (outputs.kind == JobOutputs::Kind::Ts) DeleteFileA(TsPartPath(outputs.tsPath).c_str());
}

bool CmdVariableDefined(std::string_view name) {
    Text copy(name);
    for (const char* dynamic : {"CD", "DATE", "TIME", "RANDOM", "ERRORLEVEL", "CMDEXTVERSION", "CMDCMDLINE",
                                "HIGHESTNUMANODENUMBER"})
        if (lstrcmpiA(copy.c_str(), dynamic) == 0) return true;
    return GetEnvironmentVariableA(copy.c_str(), nullptr, 0) > 0;
}

uint64_t FileTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace torvane
