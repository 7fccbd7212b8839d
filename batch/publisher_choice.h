// The batch's two ways of publishing, one chosen at a time by its check boxes: GitHub's, or storage the user owns.
// The run and the series' actions hold this one publisher; it hands each call to the way chosen.
#pragma once

#include <memory>

#include "batch/publisher.h"

namespace torvane {

class PublisherChoice : public Publisher {
public:
    PublisherChoice(std::unique_ptr<Publisher> github, std::unique_ptr<Publisher> storage)
        : github_(std::move(github)), storage_(std::move(storage)) {}

    // Storage ("完成后上传到存储桶") or GitHub (the other box, and 发布所选 when neither is checked).
    void UseStorage(bool on) { storageOn_ = on; }
    bool UsesStorage() const { return storageOn_; }

    void Prepare(const std::vector<BatchRow>& toCut, std::function<void()> then) override {
        Chosen().Prepare(toCut, std::move(then));
    }
    void Publish(PublishedRows& rows, int id, std::function<void(bool)> done) override {
        Chosen().Publish(rows, id, std::move(done));
    }
    Text LinkOf(const BatchRow& row) override { return Chosen().LinkOf(row); }
    Text PlayerBase() override { return Chosen().PlayerBase(); }
    Text SeriesLink() override { return Chosen().SeriesLink(); }
    bool Busy() override { return github_->Busy() || storage_->Busy(); }
    void OnCaptureEnded(CaptureRun* capture) override {
        github_->OnCaptureEnded(capture);
        storage_->OnCaptureEnded(capture);
    }
    void Cancel() override {
        github_->Cancel();
        storage_->Cancel();
    }

private:
    Publisher& Chosen() { return storageOn_ ? *storage_ : *github_; }

    std::unique_ptr<Publisher> github_, storage_;
    bool storageOn_ = false;
};

}  // namespace torvane
