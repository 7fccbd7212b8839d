// The look at each video added to the batch (ffmpeg's description of it), in the background, two at a time, and
// once at this ffmpeg's filters. Each look is a CaptureRun in a job object of its own that reports to the window
// through WM_APP_CAPTURE_ENDED, which the window hands here: the window answers meanwhile, however many wait.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "batch/host.h"
#include "console/capture_run.h"
#include "jobs/media_probe.h"

namespace torvane {

// What one video's look found, kept for planning its run.
struct Look {
    MediaInfo media;
    bool readable = false;
    Text why;  // when not readable
};

class VideoLooks {
public:
    // `mp4Of` gives a row's video (none: the row is gone); `looked` is told of each video looked at.
    VideoLooks(BatchHost& host, HWND window, std::function<std::optional<Text>(int id)> mp4Of,
               std::function<void(int id, const Look& look)> looked);

    // Queues a row's video for a look; LookNext starts what may start.
    void Add(int id) { toLook_.push_back(id); }
    void LookNext();
    // A capture of ours has ended: true when it was one.
    bool OnCaptureEnded(CaptureRun* capture);
    // Whether every video queued has been looked at.
    bool Idle() const { return looking_.empty() && toLook_.empty(); }
    // What the video's look found; none before it is through.
    const Look* Find(int id) const;
    // Whether this ffmpeg has the tone-mapping filters; none before its look is through.
    std::optional<bool> ToneMapFilters() const { return toneMapFilters_; }
    // Ends the looks under way (the window is closing).
    void Cancel();

private:
    BatchHost& host_;
    HWND window_;
    std::function<std::optional<Text>(int)> mp4Of_;
    std::function<void(int, const Look&)> looked_;
    std::map<int, Look> looks_;
    std::vector<int> toLook_;
    struct Looking {
        int id;  // the row looked at; 0: the filters
        std::unique_ptr<CaptureRun> run;
    };
    std::vector<Looking> looking_;
    std::optional<bool> toneMapFilters_;
};

}  // namespace torvane
