/*
 * Probes queued rows' videos with ffmpeg, at most two at a time, after one run that asks this
 * ffmpeg for its filters. LookNext fills free slots; OnCaptureEnded records the result and calls
 * LookNext again, so the queue drains as runs end. An id of 0 marks the filters run. Results live
 * in looks_, keyed by row id.
 */
#include "batch/video_looks.h"

#include <algorithm>

#include "jobs/job_commands.h"
#include "jobs/selection.h"

namespace torvane {

namespace {

constexpr DWORD kLookTimeoutMs = 20000;
// Most of a look is ffmpeg starting, which a second core does beside the first.
constexpr size_t kLooksAtOnce = 2;

}  // namespace

VideoLooks::VideoLooks(BatchHost& host, HWND window, std::function<std::optional<Text>(int)> mp4Of,
                       std::function<void(int, const Look&)> looked)
    : host_(host), window_(window), mp4Of_(std::move(mp4Of)), looked_(std::move(looked)) {}

const Look* VideoLooks::Find(int id) const {
    auto at = looks_.find(id);
    return at == looks_.end() ? nullptr : &at->second;
}

void VideoLooks::LookNext() {
    // Each pass starts the filters run while tone mapping is unknown and that run is not under
    // way. Otherwise it takes the next queued row, dropping rows that mp4Of reports gone; an empty
    // queue returns.
    while (looking_.size() < kLooksAtOnce) {
        BatchHost::Boxes boxes = host_.ReadBoxes();
        CaptureRequest request;
        request.program = FfmpegExe(boxes.ffmpegFolder);
        request.workingFolder = IsFolder(boxes.ffmpegFolder) ? boxes.ffmpegFolder : "";
        request.timeoutMs = kLookTimeoutMs;
        int id = 0;
        bool filtersLooked = std::any_of(looking_.begin(), looking_.end(), [](const Looking& l) { return l.id == 0; });
        if (!toneMapFilters_ && !filtersLooked) {
            request.arguments = "-hide_banner -filters";
        } else {
            std::optional<Text> mp4;
            while (!toLook_.empty() && !(mp4 = mp4Of_(toLook_.front()))) toLook_.erase(toLook_.begin());
            if (toLook_.empty()) return;
            id = toLook_.front();
            toLook_.erase(toLook_.begin());
            // A path CommandArgument cannot quote is passed as an empty quoted argument.
            request.arguments = Join({"-hide_banner -i ", CommandArgument({{*mp4, true}}).value_or(Text("\"\""))});
        }
        looking_.push_back({id, CaptureRun::Start(request, window_)});
    }
}

bool VideoLooks::OnCaptureEnded(CaptureRun* capture) {
    auto at =
        std::find_if(looking_.begin(), looking_.end(), [capture](const Looking& l) { return l.run.get() == capture; });
    if (at == looking_.end()) return false;
    int lookedAt = at->id;
    std::unique_ptr<CaptureRun> ended = std::move(at->run);
    looking_.erase(at);
    const CaptureResult& result = ended->Result();
    if (lookedAt == 0) {
        // A run that failed to start or timed out stores false rather than none, so the filters
        // are never asked for again.
        toneMapFilters_ = result.started && !result.timedOut && HasToneMapFilters(result.output);
    } else if (mp4Of_(lookedAt)) {
        Look look;
        if (!result.started) {
            look.why = u8"无法运行ffmpeg.exe";
        } else if (result.timedOut) {
            look.why = u8"读取超时";
        } else {
            look.media = ParseProbe(result.output);
            look.readable = Readable(look.media);
            if (!look.readable)
                look.why = look.media.errorLine.empty() ? Text(u8"没有视频或音频流") : look.media.errorLine;
        }
        // A later look of the same row replaces the earlier one; looked_ receives the stored
        // entry.
        looks_[lookedAt] = look;
        looked_(lookedAt, looks_[lookedAt]);
    }
    // The next run starts even when this result was dropped.
    LookNext();
    return true;
}

void VideoLooks::Cancel() {
    // Runs under way and queued ids are dropped; looks already stored stay in looks_.
    looking_.clear();
    toLook_.clear();
}

}  // namespace torvane
