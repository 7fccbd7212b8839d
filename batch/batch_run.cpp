#include "batch/batch_run.h"

#include <shlobj.h>

#include <algorithm>

#include "batch/folder_walk.h"
#include "batch/queue_store.h"
#include "common/encoding.h"
#include "common/ui.h"
#include "jobs/ffmpeg_advice.h"
#include "jobs/job_commands.h"
#include "jobs/previews.h"
#include "jobs/publish.h"
#include "link/cdn_link.h"
#include "jobs/run_status.h"
#include "jobs/segment_job.h"
#include "jobs/segment_report.h"
#include "jobs/selection.h"
#include "jobs/tone_lut.h"
#include "jobs/tone_lut_store.h"
#include "jobs/ts_path.h"
#include "jobs/ts_plan.h"

namespace torvane {

namespace {

Text PlaylistFileOf(const RowSettings& settings) {
    return Join({settings.playlist, ".m3u8"});
}

bool ToRun(const BatchRow& r) {
    return r.state == RowState::Waiting || r.state == RowState::Stopped;
}

}  // namespace

BatchRun::BatchRun(BatchHost& host, BatchView& view, Publisher& publisher, HWND window)
    : host_(host),
      view_(view),
      publisher_(publisher),
      window_(window),
      looks_(
          host, window,
          [this](int id) -> std::optional<Text> {
              const BatchRow* row = queue_.Find(id);
              return row ? std::optional<Text>(row->mp4) : std::nullopt;
          },
          [this](int id, const Look& look) { OnLooked(id, look); }) {}

RowSettings BatchRun::BoxSettings() {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    return {boxes.playlist, boxes.interval};
}

// A row not settled yet (added to a batch not begun) is shown and planned with the boxes as they are.
RowSettings BatchRun::SettingsOf(const BatchRow& row) {
    return row.settings.Settled() ? row.settings : BoxSettings();
}

void BatchRun::Save() {
    Text aside;
    SaveQueue(host_.QueueFile(), queue_, stamp_, aside);
    if (!aside.empty())
        ShowInfoBox(Own("批量队列文件在本窗口打开后被其他程序改写过，那个版本已另存为 ") + Wide(aside) +
                    Own("；队列按本窗口中的内容保存"));
}

void BatchRun::RowChanged(int id) {
    if (const BatchRow* row = queue_.Find(id)) view_.RowChanged(*row);
    Save();
}

void BatchRun::Resume() {
    StoredQueue stored = LoadQueue(host_.QueueFile());
    stamp_ = stored.stamp;
    if (!stored.damagedAside.empty()) {
        ShowInfoBox(Own(stored.tooLarge ? "批量队列文件过大（超过 16 MB），已另存为 " : "批量队列文件已损坏，已另存为 ") +
                    Wide(stored.damagedAside) + Own("，队列从空开始"));
        return;
    }
    if (!stored.found) return;
    queue_ = std::move(stored.queue);
    // Rows of a file written before rows kept their settings were cut with the boxes, as they still are.
    queue_.SettleUnsettled(BoxSettings());
    for (const BatchRow& r : queue_.rows()) {
        if (r.state != RowState::Running) continue;
        // Its own names, not the boxes': what the cut-off run wrote is what goes.
        JobOutputs outputs;
        outputs.kind = JobOutputs::Kind::Segments;
        outputs.folder = r.outputFolder;
        outputs.videoName = r.videoName;
        outputs.playlistPath = Join({r.outputFolder, "\\", PlaylistFileOf(r.settings)});
        outputs.started = r.started;
        outputs.rungs = RungsOnDisk(r.outputFolder);
        RemovePartialOutputs(outputs);
    }
    queue_.ResetRunning();
    for (const BatchRow& r : queue_.rows()) {
        BatchRow& row = *queue_.Find(r.id);
        if (row.state != RowState::Done && !IsFile(row.mp4)) {
            row.state = RowState::Failed;
            row.reason = u8"文件不存在";
        }
        view_.RowAdded(row);
        if (ToRun(row)) {
            row.state = RowState::Waiting;
            looks_.Add(row.id);
        }
    }
    Save();
    looks_.LookNext();
}

bool BatchRun::AskSaveFolder(const Text& initialFolder, BatchHost::Boxes& boxes) {
    Text chosen = BrowseForFolder("选择保存目录", initialFolder);
    if (chosen.empty()) return false;
    host_.SetSaveFolder(chosen);
    boxes.saveFolder = chosen;
    return true;
}

void BatchRun::AddPaths(const TextList& paths) {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    // Where each video goes is settled as it is added, under 保存目录. Handed over before there is one (how every
    // new user starts), the videos are queued all the same: 保存目录 is asked for now, at the first video's folder,
    // and cancelling leaves them waiting for it until 开始.
    if (!paths.empty() && boxes.saveFolder.empty()) {
        Text first = WithoutTrailingSlash(paths.front());
        AskSaveFolder(IsFolder(first) ? first : first.substr(0, FileNameStart(first)), boxes);
    }
    // A row joining a batch under way is cut as the batch was; one joining a batch not begun waits for 开始.
    std::optional<RowSettings> batch = queue_.BatchSettings();
    int others = 0, same = 0;
    auto add = [&](const Text& mp4, const Text& addedFolder) {
        int id = 0;
        switch (queue_.Add(mp4, BatchOutputFolder(boxes.saveFolder, addedFolder, mp4), BatchVideoName(mp4), &id)) {
            case AddResult::Added:
                if (batch) queue_.Find(id)->settings = *batch;
                view_.RowAdded(*queue_.Find(id));
                looks_.Add(id);
                break;
            case AddResult::AlreadyQueued: break;
            case AddResult::SameOutput: ++same; break;
        }
    };
    for (const Text& path : paths) {
        if (IsFolder(path)) {
            TextList mp4s;
            Text folder = WithoutTrailingSlash(path);
            FindMp4s(folder, mp4s, others);
            for (const Text& mp4 : mp4s) add(mp4, folder);
        } else if (IsMp4Name(path) && IsFile(path)) {
            add(path, "");
        } else {
            ++others;
        }
    }
    Save();
    looks_.LookNext();
    if (int waiting = boxes.saveFolder.empty() ? queue_.UnsettledFolders() : 0)
        ShowInfoBox(Wide(Join({u8"尚未选择保存目录：", std::to_string(waiting),
                               u8" 个视频已加入队列，开始前请在主窗口第三步选择保存目录"})));
    if (others > 0 || same > 0) {
        Text line;
        if (others > 0) line += Join({u8"已跳过 ", std::to_string(others), u8" 个不是MP4的文件"});
        if (same > 0)
            line += Join({line.empty() ? "" : u8"；", u8"有 ", std::to_string(same),
                          u8" 个视频与队列中的视频输出到同一目录，未添加"});
        ShowInfoBox(Wide(line));
    }
}

void BatchRun::Remove(const std::vector<int>& ids) {
    queue_.Remove(ids);
    Save();
}

void BatchRun::ClearDone() {
    queue_.ClearDone();
    Save();
}

void BatchRun::OnLooked(int id, const Look& look) {
    BatchRow* row = queue_.Find(id);
    if (!row) return;
    row->duration = look.media.duration;
    if (!look.readable) {
        row->input = InputKind::Unreadable;
    } else {
        TsPlan plan = PlanTs(look.media, host_.ReadBoxes().alwaysConvert, SettingsOf(*row).interval);
        row->input = ConvertsVideo(plan)                   ? InputKind::ConvertVideo
                     : plan.audio == StreamAction::Convert ? InputKind::ConvertAudio
                                                           : InputKind::Direct;
    }
    view_.RowChanged(*row);
}

void BatchRun::MakeToneLut(HdrKind kind, const Text& file) {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    CaptureRequest request;
    request.program = FfmpegExe(boxes.ffmpegFolder);
    request.arguments = ToneLutGeneratorArguments(kind);
    request.workingFolder = IsFolder(boxes.ffmpegFolder) ? boxes.ffmpegFolder : "";
    lutMaking_ = {kind, file, CaptureRun::Start(request, window_)};
}

void BatchRun::OnCaptureEnded(CaptureRun* capture) {
    if (lutMaking_.run && capture == lutMaking_.run.get()) {
        std::unique_ptr<CaptureRun> ended = std::move(lutMaking_.run);
        const CaptureResult& made = ended->Result();
        if (made.started && !made.timedOut && made.exitCode == 0)
            KeepToneLut(lutMaking_.file, lutMaking_.kind, made.output);
        lutTried_.insert(lutMaking_.kind);
        if (running_) RunNext();
        return;
    }
    if (!looks_.OnCaptureEnded(capture)) {
        publisher_.OnCaptureEnded(capture);
        return;
    }
    if (!looks_.Idle()) return;
    // Kept once the looks are through, not after each: every save is flushed to the disk, and what a look
    // found is found again after a restart anyway.
    Save();
    if (startWhenLooked_) Start(publishWhenLooked_);
}

std::optional<BatchProgress> BatchRun::Progress() const {
    if (!running_ || !current_) return std::nullopt;
    int total = 0, at = 0;
    for (const BatchRow& r : queue_.rows()) {
        if (r.state == RowState::Done || r.state == RowState::Running || r.state == RowState::Waiting) ++total;
        if (r.state == RowState::Done || r.state == RowState::Running) ++at;
    }
    std::optional<int> current = host_.RunPercent();
    BatchProgress progress;
    progress.percent = queue_.Percent(current);
    progress.label = Join({u8"第 ", std::to_string(at), "/", std::to_string(total), u8" 个，共 ",
                           std::to_string(progress.percent.value_or(0)), "%"});
    if (auto left = BatchQueue::SecondsLeft(doneSeconds_, doneHundredths_, queue_.HundredthsLeft(current)))
        progress.label += Join({u8"，剩余约 ", ClockText(*left * 100)});
    return progress;
}

void BatchRun::Fail(BatchRow& row, const Text& reason) {
    row.state = RowState::Failed;
    row.reason = reason;
    view_.RowChanged(row);
}

void BatchRun::Start(bool publish) {
    if (running_) return;
    if (host_.Busy()) {
        ShowInfoBox("主窗口正在运行任务，请等它结束后再开始");
        return;
    }
    // What is still being looked at is waited for: the batch starts once every video has been read.
    if (!looks_.Idle()) {
        startWhenLooked_ = true;
        publishWhenLooked_ = publish;
        view_.StartAwaitsLooks();
        return;
    }
    startWhenLooked_ = false;
    BatchHost::Boxes boxes = host_.ReadBoxes();
    if (!HoldsFfmpeg(boxes.ffmpegFolder)) {
        ShowInfoBox("找不到ffmpeg.exe，请在第一步选择ffmpeg所在目录");
        return;
    }
    // Videos queued before there was a 保存目录 go under it now; it is asked for at the latest here.
    if (int waiting = queue_.UnsettledFolders()) {
        if (boxes.saveFolder.empty()) {
            const BatchRow* first = nullptr;
            for (const BatchRow& r : queue_.rows())
                if (!first && ToRun(r) && !IsFullFolder(r.outputFolder)) first = &r;
            if (!AskSaveFolder(first ? first->mp4.substr(0, FileNameStart(first->mp4)) : "", boxes)) {
                ShowInfoBox(Wide(Join({u8"请先在主窗口第三步选择保存目录：", std::to_string(waiting),
                                       u8" 个视频在队列中等待"})));
                return;
            }
        }
        queue_.SettleFolders(boxes.saveFolder);
        for (const BatchRow& r : queue_.rows()) view_.RowChanged(r);
        Save();
    }
    // The boxes count only for a batch not begun: one under way goes on as it began.
    if (!queue_.BatchSettings() && (boxes.playlist.empty() || boxes.interval.empty())) {
        ShowInfoBox(boxes.playlist.empty() ? "m3u8引导文件名称为空" : "切片间隔时间未设置");
        return;
    }
    queue_.SettleForStart({boxes.playlist, boxes.interval});
    for (const BatchRow& r : queue_.rows()) view_.RowChanged(r);
    publishing_ = false;
    if (!publish) {
        AskAndRun();
        return;
    }
    // What publishing needs whatever the video is checked first, so that a batch does not cut for an hour and
    // then fail to publish.
    std::vector<BatchRow> toCut;
    for (const BatchRow& r : queue_.rows())
        if (ToRun(r)) toCut.push_back(r);
    auto alive = lifetime_.Watched();
    publisher_.Prepare(toCut, [this, alive] {
        if (alive.expired()) return;
        publishing_ = true;
        AskAndRun();
    });
}

// Rows whose folder holds a playlist already, and rows whose video must be converted: asked about once each.
void BatchRun::AskAndRun() {
    BatchHost::Boxes boxes = host_.ReadBoxes();
    int existing = 0, converting = 0;
    std::set<Text> reasons;
    auto hasPlaylist = [](const BatchRow& r) {
        return EntryExists(Join({r.outputFolder, "\\", PlaylistFileOf(r.settings)}));
    };
    auto plan = [&](const BatchRow& r, const Look& look) {
        return PlanTs(look.media, boxes.alwaysConvert, r.settings.interval);
    };
    for (const BatchRow& r : queue_.rows()) {
        if (!ToRun(r)) continue;
        if (hasPlaylist(r)) ++existing;
        const Look* look = looks_.Find(r.id);
        if (look && look->readable) {
            TsPlan p = plan(r, *look);
            if (ConvertsVideo(p)) {
                ++converting;
                reasons.insert(p.videoReason);
            }
        }
    }
    overwrite_ = false;
    std::set<int> skipExisting;
    if (existing > 0) {
        Text question = "有 " + std::to_string(existing) +
                        " 个视频的输出目录中已有播放列表。\r\n是：覆盖它们\r\n否：跳过这些视频\r\n取消：不开始";
        int answer = MessageBoxW(window_, Own(question).c_str(), L"Torvane", MB_YESNOCANCEL | MB_TASKMODAL);
        if (answer == IDCANCEL) return;
        overwrite_ = answer == IDYES;
        if (!overwrite_)
            for (const BatchRow& r : queue_.rows())
                if (ToRun(r) && hasPlaylist(r)) skipExisting.insert(r.id);
    }
    convertSkipped_.clear();
    if (converting > 0) {
        Text why;
        for (const Text& r : reasons) why += why.empty() ? r : Join({"、", r});
        Text pale = looks_.ToneMapFilters() == false
                        ? "（这个 ffmpeg 没有 zscale 和 tonemap 滤镜，HDR 视频转码后颜色会偏淡）"
                        : "";
        Text question = "有 " + std::to_string(converting) + " 个视频需要转码为 H.264 才能在浏览器中播放（原因：" +
                        why + "）" + pale + "。转码较慢。\r\n是：转码\r\n否：跳过这些视频\r\n取消：不开始";
        int answer = MessageBoxW(window_, Own(question).c_str(), L"Torvane", MB_YESNOCANCEL | MB_TASKMODAL);
        if (answer == IDCANCEL) return;
        if (answer == IDNO)
            for (const BatchRow& r : queue_.rows()) {
                const Look* look = looks_.Find(r.id);
                if (look && look->readable && ConvertsVideo(plan(r, *look))) convertSkipped_.insert(r.id);
            }
    }
    for (const BatchRow& r : queue_.rows()) {
        BatchRow& row = *queue_.Find(r.id);
        if (row.state == RowState::Stopped) row.state = RowState::Waiting;
        if (row.state == RowState::Waiting && (skipExisting.count(row.id) || convertSkipped_.count(row.id)))
            row.state = RowState::Skipped;
        view_.RowChanged(row);
    }
    running_ = true;
    doneSeconds_ = 0;
    doneHundredths_ = 0;
    Save();
    RunNext();
}

void BatchRun::RunNext() {
    current_.reset();
    while (running_) {
        std::optional<int> next = queue_.Next();
        if (!next) {
            running_ = false;
            view_.ProgressChanged();
            Save();
            ShowInfoBox(Wide(BatchSummary(queue_)));
            return;
        }
        BatchRow& row = *queue_.Find(*next);
        BatchHost::Boxes boxes = host_.ReadBoxes();
        const RowSettings settings = SettingsOf(row);
        const Look* look = looks_.Find(row.id);
        if (!IsFile(row.mp4)) {
            Fail(row, u8"文件不存在");
            continue;
        }
        if (!look || !look->readable) {
            Fail(row, u8"无法读取视频");
            continue;
        }
        TsPlan plan = PlanTs(look->media, boxes.alwaysConvert, settings.interval);
        plan.toneMap = plan.toneMap && looks_.ToneMapFilters().value_or(false);
        if (plan.toneMap) {
            Text file = ToneLutFile(host_.ProgramFolder(), plan.hdr);
            if (auto ready = ReadyToneLut(file, plan.hdr)) {
                plan.toneLut = ready->graphPath;
                plan.toneCurve = ready->lumaCurve;
            } else if (!lutTried_.count(plan.hdr)) {
                // Made once, before this video; the run goes on from here when it is.
                MakeToneLut(plan.hdr, file);
                return;
            }
        }
        std::vector<Rung> rungs = boxes.ladder ? PlanLadder(look->media, plan) : std::vector<Rung>{};
        auto picture = PictureAsMade(look->media, plan);
        std::optional<PreviewPlan> previews =
            picture ? PlanPreviews(picture->width, picture->height, look->media.duration) : std::nullopt;
        auto command = rungs.empty() ? ComposeOnePassCommand(row.mp4, row.outputFolder, settings.playlist,
                                                             settings.interval, row.videoName, plan, previews)
                                     : ComposeLadderOnePassCommand(row.mp4, row.outputFolder, settings.playlist,
                                                                   settings.interval, row.videoName, plan, rungs,
                                                                   previews);
        // The MP4's subtitle streams come out of the same run, as more outputs of its input.
        SubtitleChoice subtitles = FindSubtitles(row.mp4, &look->media, row.outputFolder, row.videoName);
        auto subtitleOutputs = SubtitleOutputs("", 0, subtitles.sources);
        command = command && subtitleOutputs ? std::optional<Text>(*command + *subtitleOutputs) : std::nullopt;
        if (auto notice = CommandNotice(HoldsFfmpeg(boxes.ffmpegFolder), command, CmdVariableDefined)) {
            Fail(row, OwnUtf8(*notice));
            continue;
        }
        int made = SHCreateDirectoryExW(nullptr, WidePath(row.outputFolder).c_str(), nullptr);
        if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
            Fail(row, Join({u8"无法创建输出目录", StartErrorReason(static_cast<DWORD>(made), "")}));
            continue;
        }
        std::vector<RungFiles> rungFiles = RungFilesOf(rungs, look->media.video ? look->media.video->fps : Text());
        if (auto unmade = MakeRungFolders(row.outputFolder, rungFiles)) {
            Fail(row, Join({u8"无法创建输出目录 ", *unmade}));
            continue;
        }
        if (overwrite_)
            for (const Text& old : OldSegmentOutputs(row.outputFolder, PlaylistFileOf(settings), row.videoName))
                DeleteFileW(WidePath(Join({row.outputFolder, "\\", old})).c_str());
        SegmentBoxes segment{row.mp4,           row.outputFolder, settings.interval, boxes.ffmpegFolder,
                             settings.playlist, row.videoName};
        Job job = SegmentJob(*command, segment);
        // ffmpeg runs as itself, not through an interpreter: one process less to start for every video.
        if (auto step = FfmpegStep(boxes.ffmpegFolder, *command)) job.steps = {*step};
        job.outputs.mp4Duration = row.duration;
        job.outputs.previews = previews;
        job.outputs.playerBase = CdnBase(host_.Setting(kCdnBaseKey)).value_or(Text(kDefaultCdnBase));
        job.logKind = "batch";
        job.noticeToCaller = true;
        job.outputs.subtitles = subtitles.sources;
        job.preface = Recode(DescribeInput(look->media, plan), CP_ACP, CP_UTF8);
        if (!rungs.empty()) {
            job.outputs.rungs = std::move(rungFiles);
            job.preface += Recode(Join({" ", DescribeLadder(rungs, PlannedTopKbps(look->media, plan))}), CP_ACP, CP_UTF8);
        }
        if (Text said = SubtitlesLine(subtitles); !said.empty()) job.preface = Join({said, "\r\n", job.preface});
        row.state = RowState::Running;
        row.settings = settings;
        row.reason.clear();
        row.started = FileTimeNow();
        current_ = row.id;
        startedTick_ = GetTickCount();
        Save();
        int id = row.id;
        auto alive = lifetime_.Watched();
        // Started before the row and the titles are shown, so that ffmpeg starts while they are drawn. The window
        // may have gone by its end (closed with a question that stopped the run).
        host_.RunJob(std::move(job), [this, alive, id](const JobVerdict& verdict) {
            if (!alive.expired()) OnVideoEnded(id, verdict);
        });
        if (current_ == id) view_.ProgressChanged();  // the running row with it
        return;
    }
}

void BatchRun::OnVideoEnded(int id, const JobVerdict& verdict) {
    BatchRow* row = queue_.Find(id);
    if (!row) return;
    current_.reset();
    if (verdict.phase == RunPhase::Stopped) {
        // What it wrote is gone with the stop; it waits for the next 开始, and the queue holds.
        row->state = RowState::Waiting;
        running_ = false;
    } else if (verdict.phase == RunPhase::Done) {
        row->state = RowState::Done;
        if (auto sizes = CompleteSegments(row->outputFolder, PlaylistFileOf(row->settings))) {
            row->segments = static_cast<int>(sizes->size());
            row->largest = sizes->empty() ? 0 : *std::max_element(sizes->begin(), sizes->end());
        }
        TextList names;
        for (const SubtitleRendition& r : SubtitlesOf(row->outputFolder, PlaylistFileOf(row->settings)))
            names.push_back(r.language.name);
        row->subtitles = JoinWith(names, u8"、");
        doneSeconds_ += (GetTickCount() - startedTick_) / 1000.0;
        doneHundredths_ += row->duration.value_or(0);
        if (publishing_ && running_) {
            view_.RowChanged(*row);
            Save();
            // Its own step of the batch: published before the next video is cut.
            auto alive = lifetime_.Watched();
            publisher_.Publish(*this, id, [this, alive](bool goOn) {
                if (alive.expired()) return;
                // Not signed in, the remote moved on: the rest would fail alike, and are cut all the same.
                if (!goOn) publishing_ = false;
                view_.ProgressChanged();
                if (running_) RunNext();
            });
            return;
        }
    } else {
        Text reason;
        for (const std::u16string& note : verdict.notes) {
            Text line = FromUtf16(note, CP_UTF8);
            if (StartsWith(line, OwnUtf8("输入文件不完整"))) reason = OwnUtf8("输入文件不完整");
        }
        if (reason.empty() && verdict.phase == RunPhase::ExitCode)
            reason = Join({u8"ffmpeg 退出码 ", std::to_string(verdict.exitCode)});
        if (reason.empty()) reason = u8"结果不完整";
        bool diskFull = false;
        for (const std::u16string& note : verdict.notes) {
            Text line = FromUtf16(note, CP_UTF8);
            if (StartsWith(line, OwnUtf8("磁盘空间不足"))) diskFull = true;
            if (!StartsWith(line, OwnUtf8("输入文件不完整"))) reason += Join({u8"；", line});
        }
        Fail(*row, reason);
        // The next video would fill the same disk: the rest wait.
        if (diskFull) running_ = false;
    }
    view_.RowChanged(*row);
    // The next video's start keeps the queue (with this one's end) as it is written, and shows the progress; only
    // a held queue is kept and shown here.
    if (running_) {
        RunNext();
        return;
    }
    Save();
    view_.ProgressChanged();
}

void BatchRun::Stop() {
    if (!running_) return;
    running_ = false;
    if (current_) host_.StopRun();
    view_.ProgressChanged();
}

void BatchRun::Close() {
    looks_.Cancel();
    lutMaking_.run.reset();
    Save();
}

}  // namespace torvane
