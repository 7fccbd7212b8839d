// The main window's run box: a job started in it, its output shown as it comes, its end judged, 停止, the look
// before a job, and what the caption, the title and the taskbar say meanwhile.
#include "app/main_window.h"

#include "app/app_state.h"
#include "common/messages.h"
#include "common/ui.h"
#include "console/output_pump.h"
#include "jobs/job_run.h"

namespace torvane {

namespace {

constexpr const char* kOutputTag = "73387040";
constexpr long long kOutputTagValue = 73387040;

}  // namespace

// The box a run writes to, found by the tag just given to it.
HWND MainWindow::FindOutputBox() const {
    auto unit = FindUnitByTag(kOutputTagValue);
    if (!unit) ReportFatalError({false, 0, "未找到指定标记的组件", kUnitConsole, 1});
    HWND box = Unit(*unit);
    char cls[16] = {};
    GetClassNameA(box, cls, sizeof cls);
    if (lstrcmpiA(cls, "EDIT") != 0) ReportFatalError({true, 5, "数据或数组类型不匹配", kUnitConsole, 2});
    return box;
}

void MainWindow::StartJob(Job job, JobDone then) {
    AppState& app = App();
    app.lastCommand = job.command;
    SetTag(MainPart::运行命令框, kOutputTag);
    job.outputs.started = FileTimeNow();
    RemoveStaleOutputs(job.outputs);
    RunRequest request{job.command,
                       job.steps,
                       job.workingFolder,
                       Join({ProgramFolder(), "\\logs"}),
                       job.logKind,
                       ToUtf16(job.preface, CP_UTF8),
                       job.environment};
    HWND box = FindOutputBox();
    run_.reset();  // the last run has ended; its threads are done
    std::shared_ptr<OutputSink> sink;
    run_ = ConsoleRun::Start(request, hwnd_, sink);
    console_->Show(box, sink);
    job_ = std::move(job);
    afterJob_ = std::move(then);
    percent_.reset();
    phase_ = run_ ? RunPhase::Running : RunPhase::Failed;
    ShowRunState();
    CopyToClipboard(app.lastCommand);
    // A run that could not start has ended too: whoever waits for it (a batch) goes on.
    if (!run_ && afterJob_) {
        JobDone failed = std::move(afterJob_);
        afterJob_ = nullptr;
        JobVerdict verdict;
        verdict.phase = RunPhase::Failed;
        failed(*this, verdict);
    }
}

void MainWindow::StartCapture(const CaptureRequest& request, const Text& caption, CaptureDone then) {
    captureCaption_ = caption;
    afterCapture_ = std::move(then);
    capture_ = CaptureRun::Start(request, hwnd_);
    ShowRunState();
}

void MainWindow::StopRun() {
    if (capture_) {
        capture_.reset();
        afterCapture_ = nullptr;
        ShowRunState();
        return;
    }
    if (!Running()) return;
    run_->Stop();
    phase_ = RunPhase::Stopped;
    RemovePartialOutputs(job_.outputs);
    ShowRunState();
    JobDone then = std::move(afterJob_);
    afterJob_ = nullptr;
    JobVerdict stopped;
    stopped.phase = RunPhase::Stopped;
    if (then) then(*this, stopped);
}

void MainWindow::OnOutput(WPARAM msg, LPARAM sink) {
    if (msg == WM_APP_OUTPUT_READY)
        console_->OnReady(reinterpret_cast<OutputSink*>(sink));
    else
        console_->OnFlush();
    if (!Running()) return;
    auto percent = console_->Percent();
    if (percent != percent_) {
        percent_ = percent;
        ShowRunState();
    }
}

void MainWindow::OnRunEnded(ConsoleRun* run) {
    if (run != run_.get() || !Running()) return;  // a stopped run has been dealt with already
    JobVerdict verdict = JudgeJob(job_, run_->Outcome(), console_->Times(), console_->Text());
    phase_ = verdict.phase;
    exitCode_ = verdict.exitCode;
    for (const std::u16string& note : verdict.notes) console_->AddNote(note);
    if (verdict.removeOutputs) RemovePartialOutputs(job_.outputs);
    // Between a batch's videos the window goes on showing the batch, until the batch says it is over.
    if (batchLabel_.empty()) ShowRunState();
    if (verdict.notice && !job_.noticeToCaller) ShowInfoBox(*verdict.notice);
    JobDone then = std::move(afterJob_);
    afterJob_ = nullptr;
    if (then) then(*this, verdict);
}

void MainWindow::AddRunNote(const std::u16string& line) { console_->AddNote(line); }

std::u16string MainWindow::RunText() const { return console_->Text(); }

void MainWindow::OnCaptureEnded(CaptureRun* capture) {
    if (capture != capture_.get() || !capture_) return;  // stopped: nothing follows
    std::unique_ptr<CaptureRun> ended = std::move(capture_);
    CaptureDone then = std::move(afterCapture_);
    afterCapture_ = nullptr;
    // "停止" is of no use between the look and the job that follows it, so it gives up the focus; the user who
    // tabbed to it during the look finds it there again once that job runs.
    bool stopHadFocus = GetFocus() == Part(MainPart::停止);
    ShowRunState();
    if (then) then(*this, ended->Result());
    if (stopHadFocus && Busy()) SetFocus(Part(MainPart::停止));
}

void MainWindow::SetBatchProgress(Text label, std::optional<int> percent) {
    batchLabel_ = std::move(label);
    batchPercent_ = percent;
    ShowRunState();
}

void MainWindow::ShowRunState() {
    Text caption = capture_ ? captureCaption_ : RunCaption(phase_, percent_, exitCode_);
    Text title = WindowTitle(phase_, percent_);
    std::optional<int> taskbarPercent = percent_;
    // A batch tells where the whole of it is, rather than where the video of the moment is.
    if (!batchLabel_.empty() && Running()) {
        Text label = Recode(batchLabel_, CP_UTF8, CP_ACP);
        caption = Join({"运行框（批量运行中：", label, "）"});
        title = Join({"批量 ", label, " - Torvane"});
        taskbarPercent = batchPercent_;
    }
    ShowWindowText(Part(MainPart::分组框5), caption);
    ShowWindowText(hwnd_, title);
    taskbar_->Show(phase_, taskbarPercent);
    bool busy = Busy();
    // A button that loses its use also loses the focus, to the next tab stop, so the keyboard is not stranded.
    HWND focus = GetFocus();
    for (MainPart button : {MainPart::生成TS, MainPart::生成切片, MainPart::停止}) {
        bool enable = (button == MainPart::停止) == busy;
        if (!enable && focus == Part(button)) SetFocus(GetNextDlgTabItem(hwnd_, focus, FALSE));
        EnableWindow(Part(button), enable);
    }
}

}  // namespace torvane
