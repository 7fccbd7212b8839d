// Stands in for git.exe (and, copied as rclone.exe, for rclone) in the end-to-end tests: it hands its arguments to
// the Debian program of its own name and gives back what that printed and its exit code. Under Wine a Windows program can start a Linux one (CreateProcessW with the
// command line "/bin/sh -c ..."), but the Linux program gets none of the Windows handles and its exit code does
// not come back; so the shell writes git's output and exit code to files, which the relay waits for.
//
// Beside itself it reads relay.env (NAME=VALUE lines set for git, such as the test's GIT_CONFIG_GLOBAL) and
// appends to relay.log one line per call: its own path, then the arguments.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <string>

#include "tests/e2e/file_bytes.h"

namespace {

using UnixName = char*(CDECL*)(const wchar_t*);

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return "";
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return L"";
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// A Windows path as Linux sees it (Wine's own function; it exists only under Wine).
std::string UnixPath(const std::wstring& path) {
    static auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return "";
    char* name = unixName(path.c_str());
    std::string out = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// 'text' for sh, whatever it holds.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

}  // namespace

int main() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring here = Folder(self);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);

    std::string log = Utf8(self);
    // Named by its own file: git.exe runs git, rclone.exe rclone.
    std::wstring own = std::wstring(self).substr(here.size() + 1);
    if (own.size() > 4 && _wcsicmp(own.c_str() + own.size() - 4, L".exe") == 0) own.resize(own.size() - 4);
    std::string command = Utf8(own);
    for (int i = 1; i < argc; ++i) {
        log += " " + Utf8(argv[i]);
        // A Windows path (a program on Windows takes "C:\..." as one; on Linux rclone would read a remote "C").
        std::wstring arg = argv[i];
        bool drivePath = arg.size() >= 3 && iswalpha(arg[0]) && arg[1] == L':' && arg[2] == L'\\';
        command += " " + Quoted(drivePath ? UnixPath(arg) : Utf8(arg));
    }
    if (FILE* f = _wfopen((here + L"\\relay.log").c_str(), L"ab")) {
        log += "\n";
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }

    // Set on the test machines for other tools, it breaks rclone's S3 client.
    std::string exports = "unset AWS_CA_BUNDLE; ";
    for (const std::string& line : LinesOf(ReadWholeFile(Utf8(here + L"\\relay.env")))) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) exports += "export " + line.substr(0, eq) + "=" + Quoted(line.substr(eq + 1)) + "; ";
    }
    // What Torvane sets for git on the Windows side goes to git on the Linux side.
    for (const wchar_t* name : {L"GIT_TERMINAL_PROMPT", L"LC_ALL"}) {
        wchar_t value[1024] = {};
        if (GetEnvironmentVariableW(name, value, 1024) > 0)
            exports += "export " + Utf8(name) + "=" + Quoted(Utf8(value)) + "; ";
    }

    wchar_t cwd[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetTempPathW(MAX_PATH, temp);
    std::wstring stem = std::wstring(temp) + L"git-relay-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount());
    std::wstring out = stem + L".out", rc = stem + L".rc";
    // The shell's pid, while it runs, in <stem>.pid: a relay ended by Torvane (停止, or Torvane closed) leaves its
    // Linux program running, and that program holds the output ctest waits on; the test wrapper ends what these
    // files name once the tests are over.
    std::string pid = Quoted(UnixPath(stem + L".pid"));
    std::string script = "echo $$ > " + pid + "; cd " + Quoted(UnixPath(cwd)) + " && " + exports + command + " > " +
                         Quoted(UnixPath(out)) + " 2>&1; echo $? > " + Quoted(UnixPath(rc) + ".tmp") + "; rm -f " + pid +
                         "; mv " + Quoted(UnixPath(rc) + ".tmp") + " " + Quoted(UnixPath(rc));
    std::wstring line = L"/bin/sh -c \"" + Wide(script) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "git relay: cannot start /bin/sh\n");
        return 127;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    while (GetFileAttributesW(rc.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    std::string output;
    if (FILE* f = _wfopen(out.c_str(), L"rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) output.append(buffer, n);
        std::fclose(f);
    }
    int code = 1;
    if (FILE* r = _wfopen(rc.c_str(), L"rb")) {
        if (std::fscanf(r, "%d", &code) != 1) code = 1;
        std::fclose(r);
    }
    DeleteFileW(out.c_str());
    DeleteFileW(rc.c_str());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()), &written, nullptr);
    return code;
}
