#include "console/capture_run.h"

#include "common/messages.h"
#include "console/hidden_process.h"

namespace torvane {

namespace {

constexpr size_t kOutputLimit = 4 * 1024 * 1024;
// After the program itself has ended, what it started may still hold the output open for a moment.
constexpr DWORD kDrainMs = 2000;

}  // namespace

std::unique_ptr<CaptureRun> CaptureRun::Start(const CaptureRequest& request, HWND notify) {
    std::unique_ptr<CaptureRun> run(new CaptureRun());
    run->notify_ = notify;
    run->request_ = request;
    run->job_ = NewKillOnCloseJob();
    // The program is started by the worker: starting a process takes tens of milliseconds under load, which the
    // window would otherwise spend not answering, once for every look of a batch of hundreds.
    if (run->job_) run->watcher_.reset(CreateThread(nullptr, 0, Watch, run.get(), 0, nullptr));
    if (!run->watcher_) {
        run->result_.startError = GetLastError();
        PostMessageA(notify, WM_APP_CAPTURE_ENDED, 0, reinterpret_cast<LPARAM>(run.get()));
    }
    return run;
}

// Starts the program and its reader; false, with the error noted, when it could not be started.
bool CaptureRun::Launch() {
    if (stopping_) return false;  // given up before it began
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueHandle outWrite;
    if (!CreatePipe(pipe_.put(), outWrite.put(), &inheritable, 0)) {
        result_.startError = GetLastError();
        return false;
    }
    SetHandleInformation(pipe_.get(), HANDLE_FLAG_INHERIT, 0);
    process_ = StartInJob(request_.program, request_.arguments, request_.workingFolder,
                          EnvironmentWith(request_.environment), outWrite.get(), job_.get(), result_.startError);
    if (!process_) return false;
    // It is in the job now: a stop that came while it was being started ends it here.
    if (stopping_) TerminateJobObject(job_.get(), 1);
    // The child has its copy; the program's own would keep the pipe open after the child has gone.
    outWrite.reset();
    reader_.reset(CreateThread(nullptr, 0, Read, this, 0, nullptr));
    if (!reader_) {
        result_.startError = GetLastError();
        TerminateJobObject(job_.get(), 1);
        return false;
    }
    result_.started = true;
    return true;
}

DWORD WINAPI CaptureRun::Read(void* param) {
    auto* run = static_cast<CaptureRun*>(param);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(run->pipe_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        if (run->result_.output.size() < kOutputLimit) run->result_.output.append(buffer, got);
    return 0;
}

DWORD WINAPI CaptureRun::Watch(void* param) {
    auto* run = static_cast<CaptureRun*>(param);
    if (!run->Launch()) {
        PostMessageA(run->notify_, WM_APP_CAPTURE_ENDED, 0, reinterpret_cast<LPARAM>(run));
        return 0;
    }
    if (WaitForSingleObject(run->process_.get(), run->request_.timeoutMs) == WAIT_TIMEOUT) {
        run->result_.timedOut = true;
        TerminateJobObject(run->job_.get(), 1);
    }
    if (WaitForSingleObject(run->reader_.get(), kDrainMs) == WAIT_TIMEOUT) {
        TerminateJobObject(run->job_.get(), 1);
        WaitForSingleObject(run->reader_.get(), INFINITE);
    }
    DWORD code = 0;
    if (GetExitCodeProcess(run->process_.get(), &code)) run->result_.exitCode = code;
    PostMessageA(run->notify_, WM_APP_CAPTURE_ENDED, 0, reinterpret_cast<LPARAM>(run));
    return 0;
}

CaptureRun::~CaptureRun() {
    stopping_ = true;
    if (job_) TerminateJobObject(job_.get(), 1);
    if (watcher_) WaitForSingleObject(watcher_.get(), INFINITE);
}

}  // namespace torvane
