/*
 * Starts a program hidden and suspended, places it in a job before it runs so nothing it starts
 * escapes, and builds the environment block given to it from this process's own variables plus
 * additions; the job kills every process in it once its last handle closes.
 */
#include "console/hidden_process.h"

#include "common/encoding.h"
#include "console/environment.h"

namespace torvane {

UniqueHandle NewKillOnCloseJob() {
    UniqueHandle job(CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // Without the kill limit the job is of no use, so it is dropped and none returned.
    if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return UniqueHandle();
    return job;
}

UniqueHandle StartInJob(const Text& program, const Text& arguments, const Text& folder, const Text& environment,
                        HANDLE output, HANDLE job, DWORD& error) {
    // Inheritable, because the child receives its standard handles by inheritance.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Nothing to read: a program that asks for input (a login) gets the end of it at once.
    UniqueHandle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.hStdInput = nothing.get();
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.wShowWindow = SW_HIDE;
    std::wstring commandLine = Wide(Join({"\"", program, "\" ", arguments}));
    std::wstring block = Wide(environment), programPath = WidePath(program), current = Wide(folder);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                        block.empty() ? nullptr : block.data(), folder.empty() ? nullptr : current.c_str(), &startup,
                        &child)) {
        error = GetLastError();  // at once: closing the handles on the way out may change it
        return UniqueHandle();
    }
    UniqueHandle mainThread(child.hThread);
    UniqueHandle process(child.hProcess);
    if (!AssignProcessToJobObject(job, child.hProcess)) {
        error = GetLastError();
        // A process left outside the job would escape its kill-on-close, so it is ended before it
        // ever ran.
        TerminateProcess(child.hProcess, 1);
        return UniqueHandle();
    }
    ResumeThread(mainThread.get());
    return process;
}

Text EnvironmentWith(const std::vector<std::pair<Text, Text>>& additions) {
    // No additions gives an empty block, which StartInJob reads as Torvane's own environment.
    if (additions.empty()) return "";
    Text block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        const wchar_t* end = strings;
        while (end[0] || end[1]) ++end;
        block = Utf8(std::wstring_view(strings, static_cast<size_t>(end - strings) + 2));
        FreeEnvironmentStringsW(strings);
    }
    return MergeEnvironment(block, additions);
}

}  // namespace torvane
