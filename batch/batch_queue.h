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
    Text reason;                   // why it failed, in a few words
    int segments = 0;              // when done: how many
    uint64_t largest = 0;          // and the largest one's bytes
    uint64_t started = 0;          // while running: when it began (a FILETIME), to remove its partial output
    bool published = false;        // pushed to GitHub, at `link`
    Text link;                     // the link pinned to its commit, once published
};

// The video name for an MP4 path: the TS path's first piece, as "打开文件" derives it.
Text BatchVideoName(std::string_view mp4);

// Where a video goes: <saveFolder>\<video name>, or, for a file found in a folder that was added,
// <saveFolder>\<its folder relative to the added folder>\<video name>. `addedFolder` empty: a file added alone.
Text BatchOutputFolder(std::string_view saveFolder, std::string_view addedFolder, std::string_view mp4);

// Whether the file's name ends in ".mp4" (any letter case).
bool IsMp4Name(std::string_view path);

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

private:
    std::vector<BatchRow> rows_;
    int nextId_ = 1;
    friend std::optional<BatchQueue> ReadQueueFile(std::string_view text);
};

// The queue file: "TORVANE-QUEUE 1", then one line per row, fields separated by tabs (which no Windows name
// holds): state, mp4, output folder, video name, input, duration (hundredths, or "-"), segments, largest bytes,
// started, published (0/1), reason, link; and last "END <number of rows>", so that a file cut short anywhere is known.
// Lines end in CR LF.
Text WriteQueueFile(const BatchQueue& queue);
// None for a file that is not one (a wrong first line, a line with another number of fields, a value that does
// not read): the caller keeps it aside and starts an empty queue. An empty text is an empty queue.
std::optional<BatchQueue> ReadQueueFile(std::string_view text);

// The cells of a row: 输入, 时长, 状态 (with the running one's percent), 切片.
Text InputCell(InputKind kind);
Text DurationCell(std::optional<long long> hundredths);
// With `publishing` (the batch publishes what it cuts), a done row not published is "完成（未发布）".
Text StateCell(const BatchRow& row, std::optional<int> percent, bool publishing = false);
Text SegmentsCell(const BatchRow& row);

// "批量完成：成功 N 个，失败 M 个，跳过 K 个", then a line per failure: its file name and reason.
Text BatchSummary(const BatchQueue& queue);

}  // namespace torvane
