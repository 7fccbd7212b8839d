// The batch queue's model: a row per video, its state, where its output goes, what runs next, the batch's
// progress, and the file the queue is kept in. Pure. Its texts are UTF-8, the words it shows beside the names
// too (u8 literals): the list shows them in a Unicode window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"

namespace torvane {

enum class RowState { Waiting, Running, Done, Failed, Skipped, Stopped };

// What a row's run is composed with and its output's names depend on: m3u8名称 (without ".m3u8") and 切片时间,
// as typed. Kept with the row, so that a batch resumed after a restart is cut and cleaned up as it began,
// whatever the main window's boxes hold by then. Empty: not settled yet (the row takes the boxes at 开始).
struct RowSettings {
    Text playlist, interval;
    bool Settled() const { return !playlist.empty() && !interval.empty(); }
    bool operator==(const RowSettings& o) const { return playlist == o.playlist && interval == o.interval; }
    bool operator!=(const RowSettings& o) const { return !(*this == o); }
};

// What the look at the file found, in the 输入 column's few words.
enum class InputKind { Unknown, Direct, ConvertVideo, ConvertAudio, Unreadable };

struct BatchRow {
    int id = 0;                    // stable within a session; rows are reached by it, never by position
    Text mp4;                      // the video's full path
    Text outputFolder;             // <保存目录>[\<its folder relative to the folder added>]\<视频名称>
    Text videoName;                // derived from the file's name as the main window derives it
    RowState state = RowState::Waiting;
    InputKind input = InputKind::Unknown;
    std::optional<long long> duration;  // hundredths of a second, from the look
    Text reason;                   // why it failed, or (done) why it was not published: git's advice whole
    int segments = 0;              // when done: how many
    uint64_t largest = 0;          // and the largest one's bytes
    uint64_t started = 0;          // while running: when it began (a FILETIME), to remove its partial output
    bool published = false;        // pushed to GitHub, at `link`
    Text link;                     // the link pinned to its commit, once published
    RowSettings settings;
    Text subtitles;                // when done: its subtitles' names ("简体中文、English"); not kept in the queue file
};

// The video name for an MP4 path: the TS path's first piece, as "打开文件" derives it.
Text BatchVideoName(std::string_view mp4);

// Where a video goes: <saveFolder>\<video name>, or, for a file found in a folder that was added,
// <saveFolder>\<its folder relative to the added folder>\<video name>. `addedFolder` empty: a file added alone.
Text BatchOutputFolder(std::string_view saveFolder, std::string_view addedFolder, std::string_view mp4);

// Whether the file's name ends in ".mp4" (any letter case).
bool IsMp4Name(std::string_view path);
// Whether a row's output folder is a full path ("D:\\..." or "\\\\server\\..."), not one still waiting for 保存目录.
bool IsFullFolder(std::string_view folder);

// What adding a file came to.
enum class AddResult { Added, AlreadyQueued, SameOutput };

class BatchQueue {
public:
    const std::vector<BatchRow>& rows() const { return rows_; }
    BatchRow* Find(int id);
    const BatchRow* Find(int id) const;

    // Adds a waiting row, unless the file is queued already (the same path but for ASCII letter case) or another
    // row writes the same output folder.
    AddResult Add(const Text& mp4, const Text& outputFolder, const Text& videoName, int* id = nullptr);
    // Removes these rows, never a running one; how many went.
    size_t Remove(const std::vector<int>& ids);
    // Removes the rows that are done; how many went.
    size_t ClearDone();

    // The next row to run: the first waiting one.
    std::optional<int> Next() const;
    bool Running() const;

    // The batch's percent (0 to 100), weighted by duration: the rows done, and `currentPercent` of the running
    // one, over every row that is done, running or waiting (a row of unknown duration weighs as much as the
    // mean of the known ones, or one minute without any). None when nothing is to run.
    std::optional<int> Percent(std::optional<int> currentPercent) const;
    // The seconds left, estimated from how long the rows done this session took for their duration; none before
    // one is done. `elapsedSeconds` is the time the rows done since `开始` took, `doneHundredths` their duration.
    static std::optional<long long> SecondsLeft(double elapsedSeconds, long long doneHundredths,
                                                long long leftHundredths);
    // The duration of what is still to run (waiting and running rows), with the running one's done part taken off.
    long long HundredthsLeft(std::optional<int> currentPercent) const;

    // After a restart: a row that was running is waiting again (its partial output is the caller's to remove).
    void ResetRunning();

    // The settings of the batch under way: those of the first row that has begun (done, running, or cut off
    // with its start noted); none when nothing has begun, and a fresh 开始 takes the boxes.
    std::optional<RowSettings> BatchSettings() const;
    // At 开始, for the rows still to run: a fresh batch takes `boxes` for all of them; a batch under way gives
    // its own settings to the rows that have none (a row added to it keeps what it was given).
    void SettleForStart(const RowSettings& boxes);
    // Rows read from an older file have no settings: they take `boxes`, as they always did.
    void SettleUnsettled(const RowSettings& boxes);
    // Whether the rows hold more than one kind of settings, which the list then says row by row.
    bool MixedSettings() const;

    // Videos handed over before any 保存目录 was chosen are queued all the same, their output folder relative
    // (BatchOutputFolder with an empty 保存目录: "<subfolder>\<视频名称>"); once a 保存目录 is known, these rows'
    // folders are put under it. How many rows wait for one, and how many were put under `saveFolder`.
    int UnsettledFolders() const;
    int SettleFolders(std::string_view saveFolder);

private:
    std::vector<BatchRow> rows_;
    int nextId_ = 1;
    friend std::optional<BatchQueue> ReadQueueFile(std::string_view text);
};

// The queue file: "TORVANE-QUEUE 2", then one line per row, fields separated by tabs (which no Windows name
// holds; a tab or line break in a reason becomes a space): state, mp4, output folder, video name, input, duration
// (hundredths, or "-"), segments, largest bytes, started, published (0/1), reason, link, playlist name, interval;
// and last "END <number of rows>", so that a file cut short anywhere is known. Lines end in CR LF.
// Version 1 (the same without the last two fields) is still read; its rows come back without settings.
Text WriteQueueFile(const BatchQueue& queue);
// None for a file that is not one (a wrong first line, a line with another number of fields, a value that does
// not read): the caller keeps it aside and starts an empty queue. An empty text is an empty queue.
std::optional<BatchQueue> ReadQueueFile(std::string_view text);

// The cells of a row: 输入, 时长, 状态 (with the running one's percent), 切片, 字幕.
Text InputCell(InputKind kind);
Text DurationCell(std::optional<long long> hundredths);
// With `publishing` (the batch publishes what it cuts), a done row not published is "完成（未发布）"; one that
// has a reason says it in a few words after a colon, whether or not the batch publishes.
Text StateCell(const BatchRow& row, std::optional<int> percent, bool publishing = false);
Text SegmentsCell(const BatchRow& row);
// 字幕: a done row's subtitle tracks by name ("简体中文、English"); empty for the rest.
Text SubtitlesCell(const BatchRow& row);
// 输出: the row's folder, and with `mixed` (rows cut with different settings) its playlist and interval.
Text OutputCell(const BatchRow& row, bool mixed);
// A reason in a few words, for the 状态 column: git's advice is "<what happened>，请<what to do>：<how>", and
// what to do is what the user needs; anything else longer than a cell is cut with "…".
Text ShortReason(std::string_view reason);
// What the row's tooltip says: the whole reason of a failed or unpublished row; empty for the rest.
Text RowDetails(const BatchRow& row);

// "批量完成：成功 N 个，失败 M 个，跳过 K 个", then a line per failure: its file name and reason.
Text BatchSummary(const BatchQueue& queue);

}  // namespace torvane
