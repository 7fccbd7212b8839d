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
    run->timeoutMs_ = request.timeoutMs;
    auto failed = [&]() {
        if (!run->result_.startError) run->result_.startError = GetLastError();
        PostMessageA(notify, WM_APP_CAPTURE_ENDED, 0, reinterpret_cast<LPARAM>(run.get()));
        return std::move(run);
    };
    run->job_ = NewKillOnCloseJob();
    if (!run->job_) return failed();

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueHandle outWrite;
    if (!CreatePipe(run->pipe_.put(), outWrite.put(), &inheritable, 0)) return failed();
    SetHandleInformation(run->pipe_.get(), HANDLE_FLAG_INHERIT, 0);
    run->process_ = StartInJob(request.program, request.arguments, request.workingFolder,
                               EnvironmentWith(request.environment), outWrite.get(), run->job_.get(),
                               run->result_.startError);
    if (!run->process_) return failed();
    run->result_.started = true;
    // The child has its copy; the program's own would keep the pipe open after the child has gone.
    outWrite.reset();
    run->reader_.reset(CreateThread(nullptr, 0, Read, run.get(), 0, nullptr));
    run->watcher_.reset(CreateThread(nullptr, 0, Watch, run.get(), 0, nullptr));
    if (!run->reader_ || !run->watcher_) {
        run->result_.startError = GetLastError();
        TerminateJobObject(run->job_.get(), 1);
        if (run->reader_) WaitForSingleObject(run->reader_.get(), INFINITE);
        run->result_.started = false;
        return failed();
    }
    return run;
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
    if (WaitForSingleObject(run->process_.get(), run->timeoutMs_) == WAIT_TIMEOUT) {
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
    if (job_) TerminateJobObject(job_.get(), 1);
    if (watcher_) WaitForSingleObject(watcher_.get(), INFINITE);
}

}  // namespace torvane
