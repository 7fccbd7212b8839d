// One run: a command line in a hidden cmd.exe, or a few programs one after another (RunStep), in a job object of
// its own; the pipe its output comes through, the pump that shows it, the log that keeps all of it, and the
// watcher that learns how the run's program ended.
//
// Every process of the run is in the job, which is made to kill them all when it is closed: no ffmpeg outlives
// its run, nor Torvane, however either ends. For a command line the job's completion port names each new
// process (the first that is not the interpreter is ffmpeg, opened at once so that its exit code can be read)
// and says when the last one has gone. Steps are started by the watcher itself, each when the one before has
// ended, as the step's exit code says. Either way the watcher then waits for the pump to finish reading and
// posts WM_APP_RUN_ENDED.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/handle.h"
#include "common/text.h"
#include "console/run_steps.h"

namespace torvane {

class OutputSink;

struct RunRequest {
    Text command;        // the interpreter's command (UTF-8, as every name inside)
    std::vector<RunStep> steps;  // instead of a command: these programs, started directly
    Text workingFolder;  // the interpreter's (or the steps') working folder (the system folder when empty or missing)
    Text logFolder;      // where the run's complete output is kept; made when missing
    Text logKind;        // "ts", "hls" or "git", in the log's name
    std::u16string preface;  // a line of the program's own before the output; none when empty
    std::vector<std::pair<Text, Text>> environment;  // set for what runs on top of Torvane's own
};

struct RunOutcome {
    bool ffmpegRan = false;                 // a program other than the interpreter ran in the job
    // Its exit code, when it could be read; for steps, that of the step that ended the run (0 when they went
    // well).
    std::optional<unsigned long> exitCode;
};

class ConsoleRun {
public:
    // Starts the run; null when the interpreter could not be started (then nothing runs). The run's sink is
    // handed out through `sink` for the run box to show.
    static std::unique_ptr<ConsoleRun> Start(const RunRequest& request, HWND notify,
                                             std::shared_ptr<OutputSink>& sink);
    // Ends whatever still runs and waits for the run's threads.
    ~ConsoleRun();
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    // Ends every process of the run at once and waits (a few seconds at most) until they are gone and the
    // output is read, so that the files they wrote can be removed.
    void Stop();
    // Whether the watcher has seen the end; the outcome is complete from then on.
    bool Ended() const { return ended_; }
    RunOutcome Outcome() const;
    // The log's full path; empty when there is none.
    const Text& logPath() const { return logPath_; }

private:
    ConsoleRun() = default;
    static DWORD WINAPI WatchJob(void* self);
    static DWORD WINAPI RunSteps(void* self);
    // Starts a step suspended in the job, its output into the run's pipe; false when it could not be started.
    bool StartStep(const RunStep& step, UniqueHandle& process);
    void Finish();

    // The interpreter's handle is held for the run's life, so that its process id, which the watcher compares
    // with, is not given to another process meanwhile.
    UniqueHandle job_, port_, interpreter_, ffmpeg_;
    UniqueHandle pump_, watcher_;
    DWORD interpreterId_ = 0;
    DWORD ffmpegId_ = 0;
    HWND notify_ = nullptr;
    Text logPath_;
    std::atomic<bool> ended_{false}, stopping_{false};
    // For steps: what to run, where and with what, and the run's own end of the output pipe, which each step
    // inherits and which is closed after the last one.
    std::vector<RunStep> steps_;
    Text folder_, environment_;
    UniqueHandle outWrite_;
    // Written by the watcher before it sets ended_, read by the window after.
    bool ffmpegRan_ = false;
    std::optional<unsigned long> exitCode_;
};

}  // namespace torvane
