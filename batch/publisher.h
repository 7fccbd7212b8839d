// A way of putting a finished video online, as the batch uses it: GitHub's is the one there is. The run of the
// queue asks it before a batch that publishes and after each video it cuts; 发布所选 asks it row by row. A second
// way is a second implementation of this, made where the window makes its publisher, and nothing else changes.
#pragma once

#include <functional>
#include <vector>

#include "batch/batch_queue.h"
#include "console/capture_run.h"

namespace torvane {

// The rows as a publisher reaches them: by id, since a row may be removed while a push runs; a row it changed
// (its link, published, reason) is shown and kept in the queue file.
class PublishedRows {
public:
    virtual ~PublishedRows() = default;
    virtual BatchRow* Row(int id) = 0;
    virtual void RowChanged(int id) = 0;
    // Every row, in the queue's order (the page of the series lists them).
    virtual std::vector<BatchRow> Rows() = 0;
};

class Publisher {
public:
    virtual ~Publisher() = default;
    // Checks what publishing needs whatever the video, once per batch or 发布所选, and asks what must be asked
    // of the rows about to be cut (`toCut`, none for 发布所选) before an hour of cutting; `then` only when
    // publishing may go on. Otherwise a notice has said why.
    virtual void Prepare(const std::vector<BatchRow>& toCut, std::function<void()> then) = 0;
    // Publishes a done row of `rows` (which outlive the publisher). `done` follows in any case: false when the
    // rest would fail alike and publishing stops for now (the row's reason says why).
    virtual void Publish(PublishedRows& rows, int id, std::function<void(bool goOn)> done) = 0;
    // A done row's address, as 复制全部链接 copies it.
    virtual Text LinkOf(const BatchRow& row) = 0;
    // The CDN from which the page of a series loads its player.
    virtual Text PlayerBase() = 0;
    // The address of the series' page it put online with the videos; empty when it puts none there.
    virtual Text SeriesLink() = 0;
    // Whether a look of its own is under way (another publishing waits for it).
    virtual bool Busy() = 0;
    // WM_APP_CAPTURE_ENDED, for the looks it started with the window as their recipient.
    virtual void OnCaptureEnded(CaptureRun* capture) = 0;
    // The window is closing: looks under way are ended and nothing follows them.
    virtual void Cancel() = 0;
};

}  // namespace torvane
