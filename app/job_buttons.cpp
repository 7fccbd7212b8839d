#include "app/job_buttons.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "common/ui.h"
#include "console/capture_run.h"
#include "jobs/job_commands.h"
#include "jobs/job_run.h"
#include "jobs/media_probe.h"
#include "jobs/previews.h"
#include "jobs/publish.h"
#include "link/cdn_link.h"
#include "jobs/segment_job.h"
#include "jobs/selection.h"
#include "jobs/tone_lut.h"
#include "jobs/tone_lut_store.h"
#include "jobs/ts_job.h"
#include "jobs/ts_plan.h"

namespace torvane {

namespace {

// Reading an MP4's streams takes a moment, seconds on a network drive; one that takes longer is stuck.
constexpr DWORD kProbeTimeoutMs = 20000;

// Each notice after the previous one was dismissed; true when there was one.
bool ShowNotices(const TextList& notices) {
    for (const Text& notice : notices) ShowInfoBox(notice);
    return !notices.empty();
}

// The command, unless it cannot be run: then a notice says why and there is none.
std::optional<Text> Checked(MainWindow& window, std::optional<Text> command) {
    if (auto notice = CommandNotice(HoldsFfmpeg(window.ReadText(MainPart::程序目录)), command, CmdVariableDefined)) {
        ShowInfoBox(*notice);
        return std::nullopt;
    }
    return command;
}

bool Ask(MainWindow& window, const Text& question) {
    return MessageBoxA(window.hwnd(), question.c_str(), "Torvane", MB_YESNO | MB_TASKMODAL) == IDYES;
}

// A file's size; false when it is not a file.
bool FileBytes(const Text& path, unsigned long long& bytes) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    bytes = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// What "1.TS" was pressed with; the boxes may change while ffmpeg reads the MP4.
struct TsRequest {
    Text mp4, tsPath, ffmpegFolder, interval;
    bool alwaysConvert = false;
};

// ffmpeg run directly for a look: "ffmpeg <arguments>" in the ffmpeg folder.
CaptureRequest FfmpegLook(const Text& arguments, const Text& ffmpegFolder) {
    CaptureRequest look;
    look.program = FfmpegExe(ffmpegFolder);
    look.arguments = arguments;
    look.workingFolder = IsFolder(ffmpegFolder) ? ffmpegFolder : "";
    look.timeoutMs = kProbeTimeoutMs;
    return look;
}

// ffmpeg's description of an MP4.
CaptureRequest ProbeRequest(const Text& mp4, const Text& ffmpegFolder) {
    return FfmpegLook(Join({"-hide_banner -i ", *CommandArgument({{mp4, true}})}), ffmpegFolder);
}

void LaunchPlannedTs(MainWindow& window, const TsRequest& request, const MediaInfo& media, const TsPlan& plan) {
    // Converting the video is slow and loses a little quality; the sound alone is quick and goes unasked.
    if (ConvertsVideo(plan) && !Ask(window, ConversionQuestion(plan))) return;
    auto command = Checked(window, ComposeTsCommand(request.mp4, request.tsPath, plan));
    if (!command) return;
    window.StartJob(TsJob(std::move(*command), request.tsPath, request.ffmpegFolder,
                          Recode(DescribeInput(media, plan), CP_ACP, CP_UTF8)));
}

// A tone-mapped conversion uses the cached table, which is made first when it is missing or damaged (under a
// second); without one (ffmpeg could not make it, the folder cannot keep it) the chain itself runs, slower.
void LaunchToneMapped(MainWindow& window, const TsRequest& request, const MediaInfo& media, TsPlan plan) {
    Text file = ToneLutFile(ProgramFolder(), plan.hdr);
    if (auto ready = ReadyToneLut(file, plan.hdr)) {
        plan.toneLut = ready->graphPath;
        plan.toneCurve = ready->lumaCurve;
        LaunchPlannedTs(window, request, media, plan);
        return;
    }
    window.StartCapture(FfmpegLook(ToneLutGeneratorArguments(plan.hdr), request.ffmpegFolder),
                        "运行框（正在准备HDR色调映射表）",
                        [request, media, plan, file](MainWindow& w, const CaptureResult& made) mutable {
                            auto kept = made.started && !made.timedOut && made.exitCode == 0
                                            ? KeepToneLut(file, plan.hdr, made.output)
                                            : std::nullopt;
                            if (kept) {
                                plan.toneLut = kept->graphPath;
                                plan.toneCurve = kept->lumaCurve;
                            }
                            LaunchPlannedTs(w, request, media, plan);
                        });
}

void LaunchTs(MainWindow& window, const TsRequest& request, const CaptureResult& probe) {
    if (!probe.started) {
        ShowInfoBox(Own("无法读取视频：无法运行ffmpeg.exe") + Wide(StartErrorReason(probe.startError, "ffmpeg.exe")));
        return;
    }
    if (probe.timedOut) {
        ShowInfoBox("无法读取视频：ffmpeg 在 20 秒内没有读完文件的信息");
        return;
    }
    MediaInfo media = ParseProbe(probe.output);
    if (!Readable(media)) {
        // ffmpeg's lines are UTF-8, as names are.
        std::wstring why = media.errorLine.empty() ? Own("文件中没有视频或音频流") : Wide(media.errorLine);
        ShowInfoBox(Own("无法读取视频：") + why);
        return;
    }
    TsPlan plan = PlanTs(media, request.alwaysConvert, request.interval);
    if (plan.hdr == HdrKind::None) {
        LaunchPlannedTs(window, request, media, plan);
        return;
    }
    // HDR needs filters that not every build of ffmpeg has: the user hears of it before a pale conversion.
    window.StartCapture(FfmpegLook("-hide_banner -filters", request.ffmpegFolder), "运行框（正在读取视频信息）",
                        [request, media, plan](MainWindow& w, const CaptureResult& filters) mutable {
                            plan.toneMap = filters.started && !filters.timedOut && HasToneMapFilters(filters.output);
                            if (plan.toneMap)
                                LaunchToneMapped(w, request, media, plan);
                            else
                                LaunchPlannedTs(w, request, media, plan);
                        });
}

// An earlier segmentation's playlist and segments in the folder would mix with the new ones (fewer segments
// leave the old higher-numbered ones behind): the user decides, and Yes deletes exactly those files.
bool ClearOldOutputs(MainWindow& window, const Text& folder, const Text& playlistFile, const Text& videoName) {
    TextList old = OldSegmentOutputs(folder, playlistFile, videoName);
    if (old.empty()) return true;
    if (!Ask(window, "保存目录中已有同名的播放列表或切片（共 " + std::to_string(old.size()) +
                         " 个文件），继续将删除它们并重新生成。是否继续？"))
        return false;
    for (const Text& name : old) {
        if (!DeleteFileW(WidePath(Join({folder, "\\", name})).c_str())) {
            ShowInfoBox(Own("无法删除旧文件：") + Wide(name));
            return false;
        }
    }
    return true;
}

// What "2.切片" was pressed with, checked.
struct SegmentRequest {
    SegmentBoxes boxes;
    Text command;
    Text tsPath;
    bool ladder = false;
    SubtitleChoice subtitles;  // found once the MP4 has been read
};

void LaunchSegments(MainWindow& window, const SegmentRequest& request, std::optional<long long> mp4Duration,
                    const std::optional<PreviewPlan>& previews, const std::vector<RungFiles>& rungs = {},
                    const Text& preface = "") {
    const SegmentBoxes& boxes = request.boxes;
    if (!ClearOldOutputs(window, boxes.folder, Join({boxes.playlist, ".m3u8"}), boxes.videoName)) return;
    Job job = SegmentJob(request.command, boxes);
    job.outputs.mp4Duration = mp4Duration;
    job.outputs.previews = previews;
    job.outputs.playerBase = CdnBase(ReadSetting(kCdnBaseKey)).value_or(Text(kDefaultCdnBase));
    job.outputs.subtitles = request.subtitles.sources;
    TextList lines;
    if (Text said = SubtitlesLine(request.subtitles); !said.empty()) lines.push_back(said);
    if (!rungs.empty()) {
        std::optional<Text> unmade = MakeRungFolders(boxes.folder, rungs);
        if (unmade) {
            ShowInfoBox(Own("无法创建文件夹：") + Wide(*unmade));
            return;
        }
        job.outputs.rungs = rungs;
        lines.push_back(Recode(preface, CP_ACP, CP_UTF8));
    }
    job.preface = JoinWith(lines, "\r\n");
    window.StartJob(std::move(job));
}

// The cut of the TS whose picture is `source` (none: sound alone, or not known), lasting `seconds`: with 多码率输出
// the rungs for it, all in one run; and the poster and previews from the same run. Without a picture the TS is cut
// as it is.
void LaunchCut(MainWindow& window, SegmentRequest request, std::optional<long long> mp4Duration,
               std::optional<long long> hundredths, const std::optional<LadderSource>& source) {
    std::optional<PreviewPlan> previews = source ? PlanPreviews(source->width, source->height, hundredths) : std::nullopt;
    const SegmentBoxes& b = request.boxes;
    // The MP4's subtitle streams come from the MP4 itself, read as a second input of the same run.
    std::optional<Text> subtitleOutputs = SubtitleOutputs(b.mp4, 1, request.subtitles.sources);
    auto withSubtitles = [&](std::optional<Text> command) -> std::optional<Text> {
        if (!command || !subtitleOutputs) return std::nullopt;
        return *command + *subtitleOutputs;
    };
    if (!source || !request.ladder) {
        auto command = Checked(window, withSubtitles(ComposeSegmentCommand(request.tsPath, b.folder, b.playlist,
                                                                           b.interval, b.videoName, previews)));
        if (!command) return;
        request.command = std::move(*command);
        LaunchSegments(window, request, mp4Duration, previews);
        return;
    }
    std::vector<Rung> rungs = ChooseLadder(source->width, source->height, source->kbps);
    auto command = Checked(window, withSubtitles(ComposeLadderSegmentCommand(request.tsPath, b.folder, b.playlist,
                                                                             b.interval, b.videoName, rungs, previews)));
    if (!command) return;
    request.command = std::move(*command);
    LaunchSegments(window, request, mp4Duration, previews, RungFilesOf(rungs, source->fps),
                   DescribeLadder(rungs, source->kbps));
}

// The MP4 the TS was made of (read for its duration) tells the picture the rungs and previews are made for, or, when
// it cannot, the TS itself.
void LaunchWithSource(MainWindow& window, SegmentRequest request, const std::optional<MediaInfo>& mp4) {
    std::optional<long long> duration = mp4 ? mp4->duration : std::nullopt;
    request.subtitles = FindSubtitles(request.boxes.mp4, mp4 ? &*mp4 : nullptr, request.boxes.folder,
                                      request.boxes.videoName);
    unsigned long long tsBytes = 0;
    if (mp4 && FileBytes(request.tsPath, tsBytes)) {
        if (auto source = LadderSourceOfMp4(*mp4, tsBytes)) {
            LaunchCut(window, request, duration, duration, source);
            return;
        }
    }
    window.StartCapture(ProbeRequest(request.tsPath, request.boxes.ffmpegFolder), "运行框（正在读取视频信息）",
                        [request, duration](MainWindow& w, const CaptureResult& result) {
                            MediaInfo ts = result.started && !result.timedOut ? ParseProbe(result.output) : MediaInfo{};
                            LaunchCut(w, request, duration, duration ? duration : ts.duration, LadderSourceOfTs(ts));
                        });
}

}  // namespace

void OnTsClicked(MainWindow& window) {
    // One job at a time; a click that reaches here while one runs (a posted command) does nothing.
    if (window.Busy()) return;
    AppState& app = App();
    Text mp4 = window.ReadText(MainPart::视频目录);
    Text ffmpegFolder = window.ReadText(MainPart::程序目录);
    if (ShowNotices(TsNotices(app.tsPath, mp4, ffmpegFolder))) return;
    // The checks of the plain command hold for every command: they all carry the same two paths.
    if (!Checked(window, ComposeTsCommand(mp4, app.tsPath))) return;
    TsRequest request{mp4, app.tsPath, ffmpegFolder, window.ReadText(MainPart::切片时间), window.AlwaysConvert()};
    window.StartCapture(ProbeRequest(mp4, ffmpegFolder), "运行框（正在读取视频信息）",
                        [request](MainWindow& w, const CaptureResult& result) { LaunchTs(w, request, result); });
}

void OnSegmentClicked(MainWindow& window) {
    // One job at a time: while the TS job runs its file exists but is not whole.
    if (window.Busy()) return;
    AppState& app = App();
    if (!EntryExists(app.tsPath)) {
        ShowInfoBox("当前视频ts文件不存在，请先生成ts文件");
        return;
    }
    SegmentBoxes boxes{window.ReadText(MainPart::视频目录), window.ReadText(MainPart::保存目录),
                       window.ReadText(MainPart::切片时间),  window.ReadText(MainPart::程序目录),
                       window.ReadText(MainPart::m3u8名称), window.ReadText(MainPart::视频名称)};
    if (ShowNotices(SegmentNotices(boxes))) return;
    auto command = Checked(window, ComposeSegmentCommand(app.tsPath, boxes.folder, boxes.playlist, boxes.interval,
                                                         boxes.videoName));
    if (!command) return;
    SegmentRequest request{boxes, std::move(*command), app.tsPath, window.Ladder(), {}};
    // The segments must cover the MP4 the TS was made of, not only the TS: a TS cut short by a Torvane that
    // ended in the middle, another program or a copy is whole to ffmpeg. Without the MP4, the TS's duration counts.
    if (!EntryExists(boxes.mp4)) {
        LaunchWithSource(window, request, std::nullopt);
        return;
    }
    window.StartCapture(ProbeRequest(boxes.mp4, boxes.ffmpegFolder), "运行框（正在读取视频信息）",
                        [request](MainWindow& w, const CaptureResult& result) {
                            std::optional<MediaInfo> mp4;
                            if (result.started && !result.timedOut) mp4 = ParseProbe(result.output);
                            LaunchWithSource(w, request, mp4);
                        });
}

}  // namespace torvane
