// The run of the batch queue: the queue and its file, the videos added and looked at, 开始 with its one question,
// one video after another in the main window's run box, each video's verdict, 停止, and the resume after a crash.
// The window shows what it tells through BatchView; a Publisher publishes what it cuts when the batch publishes.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <set>

#include "batch/batch_queue.h"
#include "batch/host.h"
#include "batch/publisher.h"
#include "batch/queue_store.h"
#include "batch/video_looks.h"
#include "common/lifetime.h"

namespace torvane {

// What the run tells the window, which shows it.
class BatchView {
public:
    virtual ~BatchView() = default;
    virtual void RowAdded(const BatchRow& row) = 0;
    virtual void RowChanged(const BatchRow& row) = 0;
    // Where the batch is (or that it ended): the title, 开始 and 停止, the running row.
    virtual void ProgressChanged() = 0;
    // 开始 was pressed while videos are still being looked at: the batch starts once they are.
    virtual void StartAwaitsLooks() = 0;
};

struct BatchProgress {
    Text label;  // "第 2/5 个，共 45%，剩余约 1:02" (UTF-8)
    std::optional<int> percent;
};

class BatchRun : public PublishedRows {
public:
    // `window` owns questions and gets the looks' WM_APP_CAPTURE_ENDED; view and publisher outlive the run.
    BatchRun(BatchHost& host, BatchView& view, Publisher& publisher, HWND window);

    const BatchQueue& queue() const { return queue_; }
    // Whether the batch goes on from video to video.
    bool Running() const { return running_; }
    // While a video runs: where the batch is.
    std::optional<BatchProgress> Progress() const;

    // The queue of the last session, from its file: done stays done; what was running waits again, its partial
    // output removed; a file gone since fails. A damaged file is kept aside and the queue starts empty.
    void Resume();
    // MP4 files, and folders whose MP4s (in their subfolders too) are added with their folders kept below
    // 保存目录; a notice for what was skipped.
    void AddPaths(const TextList& paths);
    void Remove(const std::vector<int>& ids);
    void ClearDone();

    // 开始: publishing (with `publish`) checked first, then the one question, then the first video.
    void Start(bool publish);
    void Stop();
    // WM_APP_CAPTURE_ENDED: a look of the run's, or of its publisher's.
    void OnCaptureEnded(CaptureRun* capture);
    // The window is closing: the looks end and the queue is kept.
    void Close();

    // PublishedRows, for the publisher.
    BatchRow* Row(int id) override { return queue_.Find(id); }
    void RowChanged(int id) override;
    std::vector<BatchRow> Rows() override { return queue_.rows(); }

private:
    // 保存目录 asked for in a folder browser opened at `initialFolder`: the choice goes into the main window's box
    // and `boxes`; false when cancelled.
    bool AskSaveFolder(const Text& initialFolder, BatchHost::Boxes& boxes);
    void OnLooked(int id, const Look& look);
    RowSettings BoxSettings();
    RowSettings SettingsOf(const BatchRow& row);
    void AskAndRun();
    void MakeToneLut(HdrKind kind, const Text& file);
    void RunNext();
    void OnVideoEnded(int id, const JobVerdict& verdict);
    void Fail(BatchRow& row, const Text& reason);
    void Save();

    BatchHost& host_;
    BatchView& view_;
    Publisher& publisher_;
    HWND window_;
    BatchQueue queue_;
    QueueStamp stamp_;  // the queue file as this window last read or wrote it
    VideoLooks looks_;
    bool running_ = false;
    bool publishing_ = false;       // this batch publishes what it cuts (a failed push ends it)
    bool startWhenLooked_ = false;  // 开始 was pressed while videos were being looked at
    bool publishWhenLooked_ = false;
    bool overwrite_ = false;
    std::set<int> convertSkipped_;
    std::optional<int> current_;
    DWORD startedTick_ = 0;
    double doneSeconds_ = 0;
    long long doneHundredths_ = 0;
    // The tone-mapping table being made before the video that needs it, and the kinds tried this session (one
    // that could not be made is not tried for every video: the chain itself runs instead).
    struct LutMaking {
        HdrKind kind = HdrKind::None;
        Text file;
        std::unique_ptr<CaptureRun> run;
    } lutMaking_;
    std::set<HdrKind> lutTried_;
    Lifetime lifetime_;
};

}  // namespace torvane
