#include "console/console_run.h"

#include "common/messages.h"
#include "common/ui.h"
#include "console/hidden_process.h"
#include "console/output_pump.h"
#include "console/run_log.h"

namespace torvane {

namespace {

// Room in the output pipe for a burst of output: ffmpeg goes on writing while the pump makes lines of what it
// read last, instead of waiting for it read by read.
constexpr DWORD kOutputPipeBytes = 1024 * 1024;

Text SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return Utf8(folder);
}

// The process's current folder, whatever its length.
Text CurrentFolder() {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    folder.resize(GetCurrentDirectoryW(length, folder.data()));
    return Utf8(folder);
}

// The program's own ends must not reach the interpreter: a child holding a copy of the input's write end
// would never see the end of its input, and one holding the output's read end keeps it open for ever.
void KeepOwnEnd(HANDLE h) { SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0); }

// The file name of a process's program, lower-cased; empty when it cannot be read.
Text ProgramName(HANDLE process) {
    wchar_t path[32768] = {};
    DWORD size = 32768;
    if (!process || !QueryFullProcessImageNameW(process, 0, path, &size)) return "";
    Text name = Utf8(path);
    size_t slash = name.find_last_of("\\/");
    if (slash != Text::npos) name.erase(0, slash + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

}  // namespace

std::unique_ptr<ConsoleRun> ConsoleRun::Start(const RunRequest& request, HWND notify,
                                              std::shared_ptr<OutputSink>& sink) {
    std::unique_ptr<ConsoleRun> run(new ConsoleRun());
    run->notify_ = notify;
    run->job_ = NewKillOnCloseJob();
    run->port_.reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    if (!run->job_ || !run->port_) return nullptr;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port{};
    port.CompletionKey = run.get();
    port.CompletionPort = run->port_.get();
    if (!SetInformationJobObject(run->job_.get(), JobObjectAssociateCompletionPortInformation, &port, sizeof port))
        return nullptr;

    // The working folder becomes the process's current folder and stays so; one that cannot be made current
    // leaves the system folder.
    Text system = SystemFolder();
    SetCurrentDirectoryW(Wide(system).c_str());
    if (!request.workingFolder.empty()) SetCurrentDirectoryW(WidePath(request.workingFolder).c_str());
    Text current = CurrentFolder();

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueHandle inRead, inWrite, outRead, outWrite;
    if (!request.steps.empty()) {
        if (!CreatePipe(outRead.put(), outWrite.put(), &inheritable, kOutputPipeBytes)) return nullptr;
        KeepOwnEnd(outRead.get());
        run->steps_ = request.steps;
        run->folder_ = current;
        run->environment_ = EnvironmentWith(request.environment);
        run->outWrite_ = std::move(outWrite);
        UniqueHandle log = CreateRunLog(request.logFolder, request.logKind, run->logPath_);
        sink = std::make_shared<OutputSink>(notify, log ? ToUtf16(run->logPath_, CP_UTF8) : u"", request.preface);
        run->pump_ = StartOutputPump(sink, std::move(outRead), std::move(log));
        run->watcher_.reset(CreateThread(nullptr, 0, RunSteps, run.get(), 0, nullptr));
        if (!run->watcher_) {
            run->outWrite_.reset();
            WaitForSingleObject(run->pump_.get(), 10000);
            return nullptr;
        }
        return run;
    }
    if (!CreatePipe(inRead.put(), inWrite.put(), &inheritable, 0) ||
        !CreatePipe(outRead.put(), outWrite.put(), &inheritable, kOutputPipeBytes))
        return nullptr;
    KeepOwnEnd(inWrite.get());
    KeepOwnEnd(outRead.get());

    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.hStdInput = inRead.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = outWrite.get();
    startup.wShowWindow = SW_HIDE;
    // By its full path: a bare "cmd.exe" would be looked for in the program's folder and the current folder
    // (the ffmpeg folder) first. The command is its command line, in UTF-16, so that every name in it reaches
    // the program whole; /s takes the line between the outer quotes as it is, as if typed, and /d leaves out the
    // user's AutoRun commands. Suspended until it is in the job, so that nothing it starts escapes the job.
    std::wstring interpreter = Wide(Join({system, "\\cmd.exe"}));
    std::wstring commandLine = L"cmd.exe /d /s /c \"" + Wide(request.command) + L"\"";
    std::wstring environment = Wide(EnvironmentWith(request.environment));
    std::wstring folder = Wide(current);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.empty() ? nullptr : environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &child))
        return nullptr;
    UniqueHandle mainThread(child.hThread);
    run->interpreter_.reset(child.hProcess);
    run->interpreterId_ = child.dwProcessId;
    if (!AssignProcessToJobObject(run->job_.get(), child.hProcess)) {
        TerminateProcess(child.hProcess, 1);
        return nullptr;
    }
    UniqueHandle log = CreateRunLog(request.logFolder, request.logKind, run->logPath_);
    sink = std::make_shared<OutputSink>(notify, log ? ToUtf16(run->logPath_, CP_UTF8) : u"", request.preface);
    run->pump_ = StartOutputPump(sink, std::move(outRead), std::move(log));
    // The command under the folder it runs in, as a console shows what was typed at its prompt; in UTF-8, which
    // the run box reads whatever the code pages.
    Text shown = Join({current, ">", request.command, "\r\n"});
    DWORD written = 0;
    WriteFile(outWrite.get(), shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    // The child has its copies now; the program's copies of the child's ends would keep the pipes open. Its
    // input ends at once: ffmpeg asks it for nothing.
    inRead.reset();
    inWrite.reset();
    outWrite.reset();
    ResumeThread(mainThread.get());

    run->watcher_.reset(CreateThread(nullptr, 0, WatchJob, run.get(), 0, nullptr));
    if (!run->watcher_) {
        TerminateJobObject(run->job_.get(), 1);
        WaitForSingleObject(run->pump_.get(), 10000);
        return nullptr;
    }
    return run;
}

DWORD WINAPI ConsoleRun::WatchJob(void* param) {
    auto* run = static_cast<ConsoleRun*>(param);
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED data = nullptr;
        if (!GetQueuedCompletionStatus(run->port_.get(), &message, &key, &data, INFINITE)) break;
        auto id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
        if (message == JOB_OBJECT_MSG_NEW_PROCESS && id != run->interpreterId_ && !run->ffmpegRan_) {
            // Opened at once, while it surely exists, so that its exit code can be read when it ends. The
            // console host that Windows may start for the interpreter is not the command's program.
            UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
            if (ProgramName(process.get()) == "conhost.exe") continue;
            run->ffmpegRan_ = true;
            run->ffmpegId_ = id;
            run->ffmpeg_ = std::move(process);
        } else if ((message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) &&
                   id == run->ffmpegId_ && run->ffmpeg_) {
            DWORD code = 0;
            if (GetExitCodeProcess(run->ffmpeg_.get(), &code) && code != STILL_ACTIVE) run->exitCode_ = code;
        } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
            break;
        }
    }
    // Should an exit message not have come, the process has ended by now all the same.
    DWORD code = 0;
    if (run->ffmpeg_ && !run->exitCode_ && GetExitCodeProcess(run->ffmpeg_.get(), &code) && code != STILL_ACTIVE)
        run->exitCode_ = code;
    run->Finish();
    return 0;
}

// Every writer of the pipe has gone, so the pump reaches its end; the run is over once all is read.
void ConsoleRun::Finish() {
    WaitForSingleObject(pump_.get(), INFINITE);
    ended_ = true;
    PostMessageA(notify_, WM_APP_RUN_ENDED, 0, reinterpret_cast<LPARAM>(this));
}

bool ConsoleRun::StartStep(const RunStep& step, UniqueHandle& process) {
    // Shown as a console shows a command before its output; in UTF-8, which the run box reads whatever the
    // code pages.
    Text shown = Join({step.shown, "\r\n"});
    DWORD written = 0;
    WriteFile(outWrite_.get(), shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    DWORD error = 0;
    process = StartInJob(step.program, step.arguments, folder_, environment_, outWrite_.get(), job_.get(), error);
    if (process) return true;
    Text failed = Join({OwnUtf8("无法启动 "), step.program, StartErrorReason(error, step.program), "\r\n"});
    WriteFile(outWrite_.get(), failed.data(), static_cast<DWORD>(failed.size()), &written, nullptr);
    return false;
}

DWORD WINAPI ConsoleRun::RunSteps(void* param) {
    auto* run = static_cast<ConsoleRun*>(param);
    std::optional<size_t> current = 0;
    while (current && !run->stopping_) {
        UniqueHandle process;
        if (!run->StartStep(run->steps_[*current], process)) break;
        run->ffmpegRan_ = true;
        WaitForSingleObject(process.get(), INFINITE);
        DWORD code = 0;
        if (run->stopping_ || !GetExitCodeProcess(process.get(), &code)) break;
        StepOutcome next = NextStep(run->steps_, *current, code);
        run->exitCode_ = next.failed ? code : 0;
        current = next.next;
    }
    // The steps' own copies are gone with them; once the run's is closed too, the pump reads to the end.
    run->outWrite_.reset();
    run->Finish();
    return 0;
}

void ConsoleRun::Stop() {
    stopping_ = true;
    TerminateJobObject(job_.get(), 1);
    WaitForSingleObject(watcher_.get(), 10000);
}

RunOutcome ConsoleRun::Outcome() const { return {ffmpegRan_, exitCode_}; }

ConsoleRun::~ConsoleRun() {
    if (!ended_) {
        stopping_ = true;
        TerminateJobObject(job_.get(), 1);
    }
    // The watcher uses this object until its last step; it ends once the killed processes are gone.
    if (watcher_) WaitForSingleObject(watcher_.get(), INFINITE);
}

}  // namespace torvane
