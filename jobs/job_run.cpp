#include "jobs/job_run.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/ui.h"
#include "jobs/ffmpeg_advice.h"
#include "jobs/job_commands.h"
#include "jobs/ladder.h"
#include "jobs/selection.h"
#include "jobs/previews.h"
#include "jobs/publish.h"
#include "jobs/player_page.h"
#include "jobs/segment_report.h"
#include "jobs/subtitles.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

constexpr DWORD kPlaylistReadLimit = 16 * 1024 * 1024;
// A segment's sound may first come after a whole keyframe of the picture, a few hundred KB at 4K.
constexpr DWORD kCodecReadLimit = 4 * 1024 * 1024;

// A file's size; false for a folder or nothing.
bool FileSize(const Text& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

Text ReadSmallFile(const Text& path) {
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    return IsDigit(tail[0]) && IsDigit(tail[1]) && IsDigit(tail[2]) && SamePathText(tail + 3, ".ts");
}

// The playlist's names (ffmpeg writes them in UTF-8, as Torvane keeps names) are beside the playlist unless a
// name is a full path.
Text SegmentPath(const Text& folder, const Text& uri) {
    bool full = uri.find(':') != Text::npos || (!uri.empty() && (uri[0] == '\\' || uri[0] == '/'));
    return full ? uri : Join({folder, "\\", uri});
}

// Calls `each` with the name of every file videoName + 3 digits + ".ts" in the folder and when it was written.
template <typename Each>
void ForEachSegment(const Text& folder, const Text& videoName, Each each) {
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\", videoName, "???.ts"})).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return;
    do {
        Text name = Utf8(data.cFileName);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSegmentOf(name, videoName))
            each(name, data.ftLastWriteTime);
    } while (FindNextFileW(found, &data));
    FindClose(found);
}

void Delete(const Text& path) { DeleteFileW(WidePath(path).c_str()); }

// The folders in `folder` that a rung would have: digits and "p".
TextList RungFolders(const Text& folder) {
    TextList names;
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(WidePath(Join({folder, "\\*p"})).c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        Text name = Utf8(data.cFileName);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsRungName(name))
            names.push_back(name);
    } while (FindNextFileW(found, &data));
    FindClose(found);
    return names;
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
    if (!GetDiskFreeSpaceExW(WidePath(folder.empty() ? Text(".") : folder).c_str(), &free, nullptr, nullptr))
        return false;
    return free.QuadPart < kDiskFullBelow;
}

void JudgeTs(const JobOutputs& outputs, const RunTimes& times, JobVerdict& verdict) {
    Text part = TsPartPath(outputs.tsPath);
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
    if (!MoveFileExW(WidePath(part).c_str(), WidePath(outputs.tsPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        verdict.phase = RunPhase::Failed;
        verdict.notes.push_back(ToUtf16(Join({OwnUtf8("无法把临时文件改名为 "), outputs.tsPath,
                                              StartErrorReason(error, "")}), CP_UTF8));
    }
}

// The first bytes of a file, enough for its stream descriptions.
Text FileStart(const Text& path, DWORD limit) {
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    Text bytes(limit, '\0');
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), limit, &got, nullptr)) got = 0;
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

Text PlaylistFileOf(const JobOutputs& outputs) { return outputs.playlistPath.substr(FileNameStart(outputs.playlistPath)); }

Text RungFolder(const JobOutputs& outputs, const RungFiles& rung) { return Join({outputs.folder, "\\", rung.name}); }

// Every rung must be whole and cover the video, as one playlist must; then each is marked as a whole video and the
// master playlist, which lists them lowest first with what was measured of them, is written last.
void JudgeLadder(const JobOutputs& outputs, const RunTimes& times, JobVerdict& verdict) {
    Text playlistFile = PlaylistFileOf(outputs);
    std::vector<MadeRung> made;
    std::vector<SegmentSize> all;
    uint64_t total = 0, largest = 0;
    TextList rates;
    for (const RungFiles& rung : outputs.rungs) {
        Text folder = RungFolder(outputs, rung);
        Text path = Join({folder, "\\", playlistFile});
        Text playlist = ReadSmallFile(path);
        if (!PlaylistComplete(playlist)) {
            verdict.phase = RunPhase::Failed;
            verdict.notes.push_back(ToUtf16(Join({OwnUtf8("切片不完整：缺少 "), rung.name, "\\", playlistFile}), CP_UTF8));
            return;
        }
        std::vector<PlaylistEntry> entries = ReadPlaylist(playlist);
        MadeRung m{Join({rung.name, "/", playlistFile}), rung.width, rung.height, rung.fps, "", {}};
        uint64_t bytes = 0;
        for (const PlaylistEntry& entry : entries) {
            unsigned long long size = 0;
            if (!FileSize(SegmentPath(folder, entry.uri), size) || size == 0) {
                verdict.phase = RunPhase::Failed;
                verdict.notes.push_back(ToUtf16(Join({OwnUtf8("切片不完整：缺少 "), rung.name, "\\", entry.uri}), CP_UTF8));
                return;
            }
            m.segments.push_back({size, entry.seconds});
            bytes += size;
            largest = std::max<uint64_t>(largest, size);
        }
        if (auto line = IncompleteInputLine(PlaylistHundredths(entries), outputs.mp4Duration ? outputs.mp4Duration
                                                                                              : times.duration)) {
            verdict.phase = RunPhase::Failed;
            verdict.notes.push_back(ToUtf16(Join({rung.name, OwnUtf8("："), Recode(*line, CP_ACP, CP_UTF8)}), CP_UTF8));
            return;
        }
        if (!entries.empty()) m.codecs = SegmentCodecs(FileStart(SegmentPath(folder, entries[0].uri), kCodecReadLimit));
        Text vod = AsVodPlaylist(playlist);
        if (vod != playlist) WriteWholeFile(path, vod);
        double seconds = PlaylistHundredths(entries) / 100.0;
        int kbps = seconds > 0 ? static_cast<int>(static_cast<double>(bytes) * 8 / seconds / 1000 + 0.5) : 0;
        char rate[48];
        std::snprintf(rate, sizeof rate, " %.1f Mb/s", kbps / 1000.0);
        rates.push_back(Join({rung.name, rate}));
        all.insert(all.end(), m.segments.begin(), m.segments.end());
        total += bytes;
        made.push_back(std::move(m));
    }
    if (!WriteWholeFile(outputs.playlistPath, MasterPlaylist(made))) {
        verdict.phase = RunPhase::Failed;
        verdict.notes.push_back(ToUtf16(Join({OwnUtf8("无法写入主播放列表 "), outputs.playlistPath}), CP_UTF8));
        return;
    }
    verdict.notes.push_back(ToUtf16(SegmentSummary(all.size(), total, largest), CP_ACP));
    verdict.notes.push_back(ToUtf16(Join({OwnUtf8("各路码率："), JoinWith(rates, OwnUtf8("、"))}), CP_UTF8));
    long long interval = std::atoll(outputs.interval.c_str());
    verdict.notice = OversizeNotice(all, interval);
    if (!verdict.notice) verdict.notice = SparseKeyframeNotice(all, interval);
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
            verdict.notes.push_back(ToUtf16(Join({OwnUtf8("切片不完整：缺少 "), entry.uri}), CP_UTF8));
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

// A subtitle file's text as UTF-8 (by its mark, else UTF-8, else GB18030 as Windows reads it), or why it cannot
// be. A file over the limit is not read at all.
struct SubtitleText {
    Text text;
    Text problem;
};
SubtitleText ReadSubtitleText(const Text& path) {
    unsigned long long size = 0;
    if (!FileSize(path, size)) return {"", OwnUtf8("无法读取")};
    if (size > kSubtitleFileLimit)
        return {"", Join({OwnUtf8("文件过大（"), std::to_string(size / (1024 * 1024)), OwnUtf8(" MB，字幕文件不超过 "),
                          std::to_string(kSubtitleFileLimit / (1024 * 1024)), OwnUtf8(" MB），未使用")})};
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {"", OwnUtf8("无法读取")};
    Text bytes;
    char buffer[65536];
    DWORD got = 0;
    while (bytes.size() <= kSubtitleFileLimit && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    if (bytes.size() > kSubtitleFileLimit) return {"", OwnUtf8("文件过大，未使用")};
    switch (DetectEncoding(bytes)) {
    case TextEncoding::Utf8Bom: return {bytes.substr(3), ""};
    case TextEncoding::Utf16Le: return {Utf16BytesToUtf8(std::string_view(bytes).substr(2), false), ""};
    case TextEncoding::Utf16Be: return {Utf16BytesToUtf8(std::string_view(bytes).substr(2), true), ""};
    case TextEncoding::Utf8: return {bytes, ""};
    case TextEncoding::Gb18030: {
        // Windows' own GB18030 (54936) reads every GBK file; 936 where a system lacks it.
        for (UINT page : {54936u, 936u}) {
            int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                            nullptr, 0);
            if (units <= 0) continue;
            std::wstring wide(static_cast<size_t>(units), L'\0');
            MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                units);
            return {Utf8(wide), ""};
        }
        break;
    }
    case TextEncoding::Unknown: break;
    }
    return {"", OwnUtf8("不是 UTF-8、UTF-16 或 GBK 编码的文本，未使用")};
}

void RemoveExtractedSubtitles(const JobOutputs& outputs) {
    for (const SubtitleSource& s : outputs.subtitles)
        if (s.stream) Delete(s.path);
}

// The first video segment's path: the top rung's (all rungs start at the same time) or the one beside the playlist.
Text FirstSegmentPath(const Text& videoPlaylist) {
    std::vector<PlaylistEntry> entries = ReadPlaylist(ReadSmallFile(videoPlaylist));
    size_t nameStart = FileNameStart(videoPlaylist);
    if (entries.empty() || nameStart == 0) return "";
    return SegmentPath(videoPlaylist.substr(0, nameStart - 1), entries[0].uri);
}

// Once a cut is whole: each subtitle as a WebVTT rendition with its playlist beside the master, the cue times mapped
// onto the first video segment's start as the files have it, and the master declaring them. Without 多码率输出 the
// master takes the playlist's name and the video's playlist moves aside (VideoPlaylistName). The cut stands whatever
// becomes of them; a line says what was made and what was not. Returns the video's playlist as it now is.
Text WriteSubtitles(const JobOutputs& outputs, JobVerdict& verdict) {
    Text videoPlaylist = outputs.playlistPath;
    if (outputs.subtitles.empty()) return videoPlaylist;
    auto note = [&](const Text& line) { verdict.notes.push_back(ToUtf16(line, CP_UTF8)); };
    Text playlistFile = PlaylistFileOf(outputs);
    Text topPlaylist = outputs.rungs.empty() ? outputs.playlistPath
                                             : Join({RungFolder(outputs, outputs.rungs.back()), "\\", playlistFile});
    // The playlist's segments run a frame or two past the MP4's own end; the cues stop where the video does.
    long long listedMs = PlaylistHundredths(ReadPlaylist(ReadSmallFile(topPlaylist))) * 10;
    long long durationMs = outputs.mp4Duration ? std::min(listedMs, *outputs.mp4Duration * 10) : listedMs;
    Text firstSegment = FileStart(FirstSegmentPath(topPlaylist), kCodecReadLimit);
    std::optional<long long> firstPts = FirstVideoPts(firstSegment);
    if (!firstPts) {
        note(OwnUtf8("切片中没有视频画面的时间，未生成字幕"));
        return videoPlaylist;
    }
    std::vector<SubtitleRendition> renditions;
    TextList made;
    bool stylesDropped = false;
    for (const SubtitleSource& source : outputs.subtitles) {
        Text name = source.stream ? Join({OwnUtf8("内嵌字幕 #"), std::to_string(*source.stream)})
                                  : source.path.substr(FileNameStart(source.path));
        SubtitleText read = ReadSubtitleText(source.path);
        if (!read.problem.empty()) {
            note(Join({OwnUtf8("字幕 "), name, OwnUtf8("："), read.problem}));
            continue;
        }
        ParsedSubtitles parsed = ParseSubtitles(source.format, read.text);
        std::vector<Cue> cues = FitCues(std::move(parsed.cues), durationMs);
        if (cues.empty()) {
            note(Join({OwnUtf8("字幕 "), name, OwnUtf8("：没有可显示的字幕，未使用")}));
            continue;
        }
        stylesDropped = stylesDropped || parsed.stylesDropped;
        Text vttName = SubtitleVttName(outputs.videoName, source.language);
        Text listName = SubtitlePlaylistName(outputs.videoName, source.language);
        if (!WriteWholeFile(Join({outputs.folder, "\\", vttName}), WebVttFile(cues, *firstPts)) ||
            !WriteWholeFile(Join({outputs.folder, "\\", listName}), SubtitlePlaylist(vttName, listedMs))) {
            note(Join({OwnUtf8("无法写入字幕 "), vttName}));
            continue;
        }
        renditions.push_back({source.language, listName});
        made.push_back(Join({source.language.name, u8"（", std::to_string(cues.size()), u8" 条）"}));
    }
    if (renditions.empty()) return videoPlaylist;
    Text master;
    if (outputs.rungs.empty()) {
        // The master's one rendition: what the playlist lists, measured as a rung's.
        Text playlist = ReadSmallFile(outputs.playlistPath);
        Text moved = Join({outputs.folder, "\\", VideoPlaylistName(playlistFile)});
        MadeRung rung{VideoPlaylistName(playlistFile), 0, 0, "", "", {}};
        for (const PlaylistEntry& entry : ReadPlaylist(playlist)) {
            unsigned long long size = 0;
            FileSize(SegmentPath(outputs.folder, entry.uri), size);
            rung.segments.push_back({size, entry.seconds});
        }
        rung.codecs = SegmentCodecs(firstSegment);  // without rungs the top playlist is this one
        if (!WriteWholeFile(moved, AsVodPlaylist(playlist))) {
            note(Join({OwnUtf8("无法写入 "), moved, OwnUtf8("，未生成字幕")}));
            return videoPlaylist;
        }
        videoPlaylist = moved;
        master = MasterPlaylist({rung});
    } else {
        master = ReadSmallFile(outputs.playlistPath);
    }
    if (!WriteWholeFile(outputs.playlistPath, WithSubtitles(master, renditions))) {
        note(Join({OwnUtf8("无法写入主播放列表 "), outputs.playlistPath}));
        return videoPlaylist;
    }
    note(Join({OwnUtf8("字幕："), JoinWith(made, OwnUtf8("、"))}));
    if (stylesDropped) note(OwnUtf8("样式未保留（ASS 的字体、颜色和位置）"));
    return videoPlaylist;
}

// The sheets of an earlier cut: thumbs001.jpg ...
void ForEachSheet(const Text& folder, const std::function<void(const Text&)>& each) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(WidePath(Join({folder, "\\", kSheetPrefix, "*.jpg"})).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        Text name = Utf8(found.cFileName);
        std::string_view digits = std::string_view(name).substr(std::string_view(kSheetPrefix).size());
        if (digits.size() == 7 && IsDigit(digits[0]) && IsDigit(digits[1]) && IsDigit(digits[2])) each(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void RemovePreviewFiles(const Text& folder) {
    for (const char* name : {kPosterFile, kThumbsVttFile, kTileListFile}) Delete(Join({folder, "\\", name}));
    ForEachSheet(folder, [&](const Text& name) { Delete(Join({folder, "\\", name})); });
}

// What a viewer gets beside a whole cut: thumbs.vtt from the tiles ffmpeg made, and the page. The cut stands
// whatever becomes of them; a line says what is missing. A page of the user's own (without the player's marks) is
// never written over.
void WriteViewerFiles(const JobOutputs& outputs, const Text& videoPlaylist, JobVerdict& verdict) {
    Text playlistFile = PlaylistFileOf(outputs);
    Text topPlaylist = outputs.rungs.empty() ? videoPlaylist
                                             : Join({RungFolder(outputs, outputs.rungs.back()), "\\", playlistFile});
    long long hundredths = PlaylistHundredths(ReadPlaylist(ReadSmallFile(topPlaylist)));
    bool thumbs = false, poster = false;
    if (outputs.previews) {
        Text listPath = Join({outputs.folder, "\\", kTileListFile});
        int tiles = CountTiles(ReadSmallFile(listPath));
        Delete(listPath);
        Text vtt = ThumbsVtt(*outputs.previews, tiles, hundredths);
        thumbs = !vtt.empty() && WriteWholeFile(Join({outputs.folder, "\\", kThumbsVttFile}), vtt);
        unsigned long long size = 0;
        poster = FileSize(Join({outputs.folder, "\\", kPosterFile}), size) && size > 0;
        if (!thumbs || !poster)
            verdict.notes.push_back(ToUtf16(OwnUtf8(!thumbs && !poster ? "未能生成封面和预览图" : !poster ? "未能生成封面"
                                                                                                     : "未能生成预览图"),
                                            CP_UTF8));
    }
    Text pagePath = Join({outputs.folder, "\\", kPageFile});
    Text old = ReadSmallFile(pagePath);
    if (!old.empty() && !WithPlayer(old, {})) {
        verdict.notes.push_back(ToUtf16(OwnUtf8("保存目录中已有 index.html（不是 Torvane 写的），未覆盖，未生成播放页"), CP_UTF8));
        return;
    }
    VideoPage page{outputs.videoName, playlistFile, poster, thumbs, {}};
    // What hls.js asks for next: it starts on the first rung listed, the lowest.
    Text firstList = outputs.rungs.empty() ? videoPlaylist
                                           : Join({RungFolder(outputs, outputs.rungs.front()), "\\", playlistFile});
    std::vector<PlaylistEntry> entries = ReadPlaylist(ReadSmallFile(firstList));
    Text prefix = outputs.rungs.empty() ? Text() : Join({outputs.rungs.front().name, "/"});
    if (!outputs.rungs.empty()) page.first.push_back(prefix + playlistFile);
    else if (videoPlaylist != outputs.playlistPath) page.first.push_back(firstList.substr(FileNameStart(firstList)));
    if (!entries.empty() && entries[0].uri.find("://") == Text::npos && entries[0].uri.rfind('/', 0) != 0)
        page.first.push_back(prefix + entries[0].uri);
    if (!WriteWholeFile(pagePath, VideoPageHtml(page, {outputs.playerBase, true})))
        verdict.notes.push_back(ToUtf16(Join({OwnUtf8("无法写入播放页 "), pagePath}), CP_UTF8));
}

}  // namespace

bool IsLadderPlaylist(const Text& folder, const Text& playlistFile) {
    Text playlist = ReadSmallFile(Join({folder, "\\", playlistFile}));
    if (!IsMasterPlaylist(playlist)) return false;
    std::vector<PlaylistEntry> entries = ReadPlaylist(playlist);
    return entries.empty() || entries[0].uri.find('/') != Text::npos;
}

SubtitleChoice FindSubtitles(const Text& mp4Path, const MediaInfo* media, const Text& outputFolder,
                             const Text& videoName) {
    TextList names;
    Text folder = mp4Path.substr(0, FileNameStart(mp4Path));
    WIN32_FIND_DATAW data;
    // Only beside an MP4 named by its full path: never the working folder's.
    HANDLE found = folder.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(WidePath(Join({folder, "*"})).c_str(), &data);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8(data.cFileName));
        } while (FindNextFileW(found, &data));
        FindClose(found);
    }
    return ChooseSubtitles(mp4Path, names, media ? media->subtitles : std::vector<SubtitleStream>{}, outputFolder,
                           videoName);
}

std::vector<SubtitleRendition> SubtitlesOf(const Text& folder, const Text& playlistFile) {
    return SubtitleRenditions(ReadSmallFile(Join({folder, "\\", playlistFile})));
}

TextList SubtitleFilesIn(const Text& folder, const Text& playlistFile) {
    TextList names;
    Text master = ReadSmallFile(Join({folder, "\\", playlistFile}));
    if (!IsMasterPlaylist(master)) return names;
    unsigned long long size = 0;
    auto add = [&](const Text& name) {
        if (name.find('/') == Text::npos && name.find('\\') == Text::npos && name != playlistFile &&
            FileSize(Join({folder, "\\", name}), size) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const PlaylistEntry& entry : ReadPlaylist(master)) add(entry.uri);
    for (const SubtitleRendition& r : SubtitleRenditions(master)) {
        add(r.uri);
        for (const PlaylistEntry& entry : ReadPlaylist(ReadSmallFile(Join({folder, "\\", r.uri})))) add(entry.uri);
    }
    return names;
}

TextList ViewerFilesIn(const Text& folder, const Text& playlistFile) {
    TextList names = SubtitleFilesIn(folder, playlistFile);
    unsigned long long size = 0;
    for (const char* name : {kPosterFile, kThumbsVttFile, kPageFile})
        if (FileSize(Join({folder, "\\", name}), size)) names.push_back(name);
    ForEachSheet(folder, [&](const Text& name) { names.push_back(name); });
    return names;
}

TextList OldSegmentOutputs(const Text& folder, const Text& playlistFile, const Text& videoName) {
    TextList names = SubtitleFilesIn(folder, playlistFile);
    unsigned long long size = 0;
    if (FileSize(Join({folder, "\\", playlistFile}), size)) names.insert(names.begin(), playlistFile);
    ForEachSegment(folder, videoName, [&](const Text& name, const FILETIME&) { names.push_back(name); });
    for (const Text& rung : RungFolders(folder)) {
        Text sub = Join({folder, "\\", rung});
        if (FileSize(Join({sub, "\\", playlistFile}), size)) names.push_back(Join({rung, "\\", playlistFile}));
        ForEachSegment(sub, videoName, [&](const Text& name, const FILETIME&) { names.push_back(Join({rung, "\\", name})); });
    }
    return names;
}

std::optional<std::vector<uint64_t>> CompleteSegments(const Text& folder, const Text& playlistFile) {
    Text playlist = ReadSmallFile(Join({folder, "\\", playlistFile}));
    if (IsMasterPlaylist(playlist)) {
        std::vector<uint64_t> sizes;
        for (const PlaylistEntry& rung : ReadPlaylist(playlist)) {
            size_t slash = rung.uri.rfind('/');
            // A master made for subtitles names the video's own playlist beside it.
            if (slash == Text::npos && rung.uri != playlistFile && rung.uri.find('\\') == Text::npos) {
                Text beside = ReadSmallFile(Join({folder, "\\", rung.uri}));
                if (IsMasterPlaylist(beside)) return std::nullopt;
                auto more = CompleteSegments(folder, rung.uri);
                if (!more) return std::nullopt;
                sizes.insert(sizes.end(), more->begin(), more->end());
                continue;
            }
            if (slash == Text::npos || !IsRungName(rung.uri.substr(0, slash))) return std::nullopt;
            auto more = CompleteSegments(Join({folder, "\\", rung.uri.substr(0, slash)}), rung.uri.substr(slash + 1));
            if (!more) return std::nullopt;
            sizes.insert(sizes.end(), more->begin(), more->end());
        }
        return sizes;
    }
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
    } else if (outputs.kind == JobOutputs::Kind::Segments && !outputs.rungs.empty()) {
        JudgeLadder(outputs, times, verdict);
    } else if (outputs.kind == JobOutputs::Kind::Segments) {
        JudgeSegments(outputs, times, verdict);
    }
    if (outputs.kind == JobOutputs::Kind::Segments && verdict.phase == RunPhase::Done)
        WriteViewerFiles(outputs, WriteSubtitles(outputs, verdict), verdict);
    // The SRT the run wrote of the MP4's streams has been read, or is of a run that did not end well.
    if (outputs.kind == JobOutputs::Kind::Segments) RemoveExtractedSubtitles(outputs);
    bool ffmpegJob = outputs.kind == JobOutputs::Kind::Ts || outputs.kind == JobOutputs::Kind::Segments;
    // A failure the checks have named already (a file cut short, a segment missing) needs no second line unless the
    // system underneath caused it: a full disk shows first as a rung's playlist missing, and the user must hear the
    // cause whichever check failed first. An upload's failure is explained by whoever started it, who knows the
    // remote.
    if (verdict.phase != RunPhase::Done && outputs.kind != JobOutputs::Kind::Upload) {
        Text said = FromUtf16(output, CP_UTF8);  // the English the advice reads
        std::optional<Text> advice;
        if (ffmpegJob)
            advice = verdict.notes.empty() ? FfmpegAdvice(said, DiskFull(OutputFolder(outputs)))
                                           : FfmpegSystemAdvice(said, DiskFull(OutputFolder(outputs)));
        else if (verdict.notes.empty())
            advice = PublishAdvice(said);
        if (advice) verdict.notes.push_back(ToUtf16(*advice, CP_ACP));
    }
    // "2.切片" must never cut a TS that did not end well, and a failed segmentation leaves no half of its files.
    verdict.removeOutputs = ffmpegJob && verdict.phase != RunPhase::Done;
    return verdict;
}

void RemovePartialOutputs(const JobOutputs& outputs) {
    if (outputs.kind == JobOutputs::Kind::Ts) {
        Delete(TsPartPath(outputs.tsPath));
        return;
    }
    if (outputs.kind != JobOutputs::Kind::Segments) return;
    Delete(outputs.playlistPath);
    Delete(Join({outputs.playlistPath, ".tmp"}));
    FILETIME started = AsFileTime(outputs.started);
    auto removeSegments = [&](const Text& folder) {
        ForEachSegment(folder, outputs.videoName, [&](const Text& name, const FILETIME& written) {
            if (CompareFileTime(&written, &started) < 0) return;  // an earlier run's
            Delete(Join({folder, "\\", name}));
        });
    };
    removeSegments(outputs.folder);
    if (outputs.previews) RemovePreviewFiles(outputs.folder);
    RemoveExtractedSubtitles(outputs);
    Text playlistFile = PlaylistFileOf(outputs);
    for (const RungFiles& rung : outputs.rungs) {
        Text folder = RungFolder(outputs, rung);
        Delete(Join({folder, "\\", playlistFile}));
        Delete(Join({folder, "\\", playlistFile, ".tmp"}));
        removeSegments(folder);
        RemoveDirectoryW(WidePath(folder).c_str());  // only when nothing else is in it
    }
}

std::vector<RungFiles> RungsOnDisk(const Text& folder) {
    std::vector<RungFiles> rungs;
    for (const Text& name : RungFolders(folder)) rungs.push_back({name, 0, 0, ""});
    return rungs;
}

std::optional<Text> MakeRungFolders(const Text& folder, const std::vector<RungFiles>& rungs) {
    for (const RungFiles& rung : rungs) {
        Text path = Join({folder, "\\", rung.name});
        if (!CreateDirectoryW(WidePath(path).c_str(), nullptr) && !IsFolder(path)) return path;
    }
    return std::nullopt;
}

void RemoveStaleOutputs(const JobOutputs& outputs) {
    if (outputs.kind == JobOutputs::Kind::Ts) Delete(TsPartPath(outputs.tsPath));
    // ffmpeg would stop to ask before writing over an earlier cut's pictures; they are the cut's own, made again.
    if (outputs.kind == JobOutputs::Kind::Segments && outputs.previews) RemovePreviewFiles(outputs.folder);
    if (outputs.kind == JobOutputs::Kind::Segments) RemoveExtractedSubtitles(outputs);
}

bool CmdVariableDefined(std::string_view name) {
    for (const char* dynamic : {"CD", "DATE", "TIME", "RANDOM", "ERRORLEVEL", "CMDEXTVERSION", "CMDCMDLINE",
                                "HIGHESTNUMANODENUMBER"})
        if (EqualsIgnoringAsciiCase(name, dynamic)) return true;
    return GetEnvironmentVariableW(Wide(name).c_str(), nullptr, 0) > 0;
}

bool StepsExpandVariable(const std::vector<RunStep>& steps) {
    for (const RunStep& step : steps)
        if (ExpandsVariable(step.arguments, CmdVariableDefined)) return true;
    return false;
}

uint64_t FileTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace torvane
