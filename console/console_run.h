// One run of one command line: a hidden cmd.exe in a job object of its own, the pipes to it, the pump that
// shows its output, the log that keeps all of it, and the watcher that learns how ffmpeg ended.
//
// Every process of the run is in the job, which is made to kill them all when it is closed: no ffmpeg outlives
// its run, nor Torvane, however either ends. The job's completion port names each new process (the first
// that is not the interpreter is ffmpeg, opened at once so that its exit code can be read) and says when the
// last one has gone; then the watcher waits for the pump to finish reading and posts WM_APP_RUN_ENDED.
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

namespace torvane {

class OutputSink;

struct RunRequest {
    Text command;        // typed into the interpreter, with CR LF
    Text workingFolder;  // the interpreter's working folder (the system folder when empty or missing)
    Text logFolder;      // where the run's complete output is kept; made when missing
    Text logKind;        // "ts", "hls" or "git", in the log's name
    std::u16string preface;  // a line of the program's own before the output; none when empty
    std::vector<std::pair<Text, Text>> environment;  // set for the interpreter on top of Torvane's own
};

struct RunOutcome {
    bool ffmpegRan = false;                 // a program other than the interpreter ran in the job
    std::optional<unsigned long> exitCode;  // its exit code, when it could be read
    // The interpreter's own: the code a command line's "exit N" gives it, or that of its last command.
    std::optional<unsigned long> interpreterExitCode;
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

    // The interpreter's handle is held for the run's life, so that its process id, which the watcher compares
    // with, is not given to another process meanwhile.
    UniqueHandle job_, port_, interpreter_, ffmpeg_;
    UniqueHandle pump_, watcher_;
    DWORD interpreterId_ = 0;
    DWORD ffmpegId_ = 0;
    HWND notify_ = nullptr;
    Text logPath_;
    std::atomic<bool> ended_{false};
    // Written by the watcher before it sets ended_, read by the window after.
    bool ffmpegRan_ = false;
    std::optional<unsigned long> exitCode_, interpreterExitCode_;
};

}  // namespace torvane
