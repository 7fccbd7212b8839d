// A program run directly, without an interpreter, hidden, and its output captured whole: a look at something
// before a job is launched (ffmpeg's description of an MP4, what git says of a folder).
//
// Like a run, it is in a job object of its own that kills whatever it started when the job is closed, so it
// never outlives its CaptureRun or Torvane. It has a time limit: on a slow network drive or with a program
// that hangs, the window is told after that time at the latest. A worker thread starts the program, waits for it
// and reads its output; the window learns of the end through WM_APP_CAPTURE_ENDED.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "common/handle.h"
#include "common/text.h"

namespace torvane {

struct CaptureRequest {
    Text program;        // the program's full path
    Text arguments;      // the command line after the program's name, already quoted
    Text workingFolder;  // the program's working folder; empty: Torvane's current folder
    std::vector<std::pair<Text, Text>> environment;  // set for the program on top of Torvane's own
    DWORD timeoutMs = 20000;
};

struct CaptureResult {
    bool started = false;   // false: the program could not be started (not found, not a program)
    DWORD startError = 0;   // then the system's error code
    bool timedOut = false;  // it was ended at the time limit
    unsigned long exitCode = 0;
    Text output;            // standard output and standard error as they came, at most 4 MB
};

class CaptureRun {
public:
    // Starts the program; `notify` gets WM_APP_CAPTURE_ENDED once it has ended and its output is read, also
    // when it could not be started.
    static std::unique_ptr<CaptureRun> Start(const CaptureRequest& request, HWND notify);
    // Ends the program if it still runs and waits for the worker.
    ~CaptureRun();
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    // Complete once WM_APP_CAPTURE_ENDED has come.
    const CaptureResult& Result() const { return result_; }

private:
    CaptureRun() = default;
    static DWORD WINAPI Watch(void* self);
    static DWORD WINAPI Read(void* self);
    bool Launch();

    CaptureRequest request_;
    UniqueHandle job_, process_, pipe_, reader_, watcher_;
    HWND notify_ = nullptr;
    std::atomic<bool> stopping_{false};
    // Written by the threads before the end is posted, read by the window after.
    CaptureResult result_;
};

}  // namespace torvane
