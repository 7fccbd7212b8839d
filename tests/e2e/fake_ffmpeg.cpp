// Stands in for ffmpeg.exe in the end-to-end tests. It records how it was started to calls.log beside itself
// (one block per run: the raw command line, each argument in the ANSI code page and again in UTF-8 as the wide
// command line has it, the working folder) and then follows script.txt
// beside itself. Asked only to describe a file ("-hide_banner -i <file>", as Torvane asks before "1.TS"), it
// records the call to probes.log instead and follows probe.txt, or, when there is none, describes an H.264
// video with AAC sound as ffmpeg 4.1 does and exits with 1. Asked for its filters ("-hide_banner -filters"), it
// records that call to probes.log too and prints filters.txt, or, when there is none, a list with zscale and
// tonemap. Asked to make a tone-mapping table (from "-i haldclutsrc=..."), it records that call to probes.log and
// fails, as an ffmpeg that cannot make one would. A script has one step a line:
//   out <file> / err <file>   copy a file beside it to standard output / standard error
//   hex <hex bytes>           write these bytes to standard output
//   pause <ms>                flush, then wait
//   flood <bytes>             write log lines of 100 bytes to standard error, in writes of 4 KB
//   text <words>              write the words and CR LF to standard error
//   report <n> <ms> <step>    n progress reports as ffmpeg writes them to a pipe, each ended by a lone CR and
//                             the last by CR LF, every <ms>; report i says time= i * <step> seconds
//   copy-last <file>          copy a file beside it to the path of the last argument (the output)
//   copy-after <arg> <file>   copy a file beside it to the path that follows the argument <arg>
//   segments <n> <file>       copy a file beside it to the segments' name (the argument two after -segment_time, else
//                             the last) with %03d as 000, 001 ... (n files)
//   sized-segments <n> <bytes> the same, each a file of that size made without writing it (no disk traffic)
//   hls <n>                   what a segmentation writes: n segments of 1000 bytes named by the last argument
//                             (its %03d numbered), and the playlist after -segment_list listing them, 4 s each
//   exit <code>               end with this code
// Each block of calls.log and probes.log also names the program that started the fake ("parent").
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "tests/e2e/file_bytes.h"
#include "tests/e2e/flood.h"

namespace {

std::wstring Wide(const std::string& ansi) {
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, out.data(), n);
    return out;
}

std::string Beside(const char* name) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.rfind('\\') + 1);
    return folder + name;
}

// A closed reader ends the fake at once, as it ends a real ffmpeg's logging.
void WriteAll(HANDLE h, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
        DWORD n = 0;
        if (!WriteFile(h, data.data() + at, static_cast<DWORD>(data.size() - at), &n, nullptr)) ExitProcess(3);
        at += n;
    }
}

}  // namespace

// The program name of the process that started this one: cmd.exe for a job, Torvane itself for a look.
std::string ParentName() {
    DWORD self = GetCurrentProcessId(), parent = 0;
    std::string name;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (pe.th32ProcessID == self) parent = pe.th32ParentProcessID;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (pe.th32ProcessID == parent) name = pe.szExeFile;
    CloseHandle(snap);
    return name;
}

// What ffmpeg 4.1 prints about an MP4 that plays as it is.
std::string PlainDescription(const std::string& file) {
    return "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + file + "':\r\n"
           "  Duration: N/A, start: 0.000000, bitrate: N/A\r\n"
           "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 320x240, 25 fps, 25 tbr, "
           "12800 tbn, 50 tbc (default)\r\n"
           "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\r\n"
           "At least one output file must be specified\r\n";
}

// What "ffmpeg -hide_banner -filters" lists of the filters Torvane asks about, as ffmpeg 4.1 does.
const char kFilters[] = "Filters:\r\n  T.. = Timeline support\r\n"
                        " ..C scale             V->V       Scale the input video size and/or convert the image format.\r\n"
                        " ... tonemap           V->V       Conversion to/from different dynamic ranges.\r\n"
                        " ..C zscale            V->V       Apply resizing, colorspace and bit depth conversion.\r\n";

// An argument in UTF-8, as the wide command line has it: a name the ANSI code page cannot hold shows whole.
std::string Utf8(const wchar_t* wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The segment muxer's output: two after -segment_time (its length between); else the last argument. The pictures
// for the page come after it.
std::wstring SegmentPattern(int argc, char** argv, wchar_t** wide) {
    for (int i = argc - 3; i >= 1; --i)
        if (std::string(argv[i]) == "-segment_time") return wide ? wide[i + 2] : Wide(argv[i + 2]);
    return wide ? wide[argc - 1] : Wide(argv[argc - 1]);
}

int main(int argc, char** argv) {
    // The files it writes are named by the wide arguments, which hold every name whole.
    int wideCount = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    if (wideCount != argc) wide = nullptr;
    bool probe = argc == 4 && std::string(argv[1]) == "-hide_banner" && std::string(argv[2]) == "-i";
    bool filters = argc == 3 && std::string(argv[1]) == "-hide_banner" && std::string(argv[2]) == "-filters";
    bool table = false;
    for (int i = 1; i + 1 < argc; ++i)
        table = table || (std::string(argv[i]) == "-i" && std::string(argv[i + 1]).rfind("haldclutsrc=", 0) == 0);
    std::string record = "call\n";
    record += std::string("line ") + GetCommandLineA() + "\n";
    for (int i = 1; i < argc; ++i) record += std::string("arg ") + argv[i] + "\n";
    for (int i = 1; wide && i < argc; ++i) record += "wide " + Utf8(wide[i]) + "\n";
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    record += std::string("cwd ") + cwd + "\nparent " + ParentName() + "\nend\n";
    if (FILE* f = std::fopen(Beside(probe || filters || table ? "probes.log" : "calls.log").c_str(), "ab")) {
        std::fwrite(record.data(), 1, record.size(), f);
        std::fclose(f);
    }

    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (filters) {
        std::string listing = ReadWholeFile(Beside("filters.txt"));
        WriteAll(out, GetFileAttributesA(Beside("filters.txt").c_str()) == INVALID_FILE_ATTRIBUTES ? kFilters : listing);
        return 0;
    }
    if (table) {
        // No table of its own: Torvane then tone-maps with the chain itself.
        WriteAll(err, "[Parsed_haldclutsrc_0] this fake makes no tables\r\n");
        return 1;
    }
    std::string script = ReadWholeFile(Beside(probe ? "probe.txt" : "script.txt"));
    if (probe && GetFileAttributesA(Beside("probe.txt").c_str()) == INVALID_FILE_ATTRIBUTES) {
        WriteAll(err, PlainDescription(argv[3]));
        return 1;
    }
    for (const std::string& line : LinesOf(script)) {
        size_t space = line.find(' ');
        std::string verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (verb == "out" || verb == "err") {
            WriteAll(verb == "out" ? out : err, ReadWholeFile(Beside(rest.c_str())));
        } else if (verb == "hex") {
            std::string bytes;
            for (size_t i = 0; i + 1 < rest.size(); i += 2) {
                if (rest[i] == ' ') {
                    --i;
                    continue;
                }
                bytes += static_cast<char>(std::strtol(rest.substr(i, 2).c_str(), nullptr, 16));
            }
            WriteAll(out, bytes);
        } else if (verb == "pause") {
            FlushFileBuffers(out);
            Sleep(static_cast<DWORD>(std::atoi(rest.c_str())));
        } else if (verb == "flood") {
            long long total = std::atoll(rest.c_str());
            std::string block = FloodBlock();
            for (long long written = 0; written < total; written += static_cast<long long>(block.size()))
                WriteAll(err, block.substr(0, static_cast<size_t>(std::min<long long>(total - written, block.size()))));
        } else if (verb == "text") {
            WriteAll(err, rest + "\r\n");
        } else if (verb == "report") {
            int n = 0, ms = 0;
            double step = 0;
            std::sscanf(rest.c_str(), "%d %d %lf", &n, &ms, &step);
            for (int i = 1; i <= n; ++i) {
                int hundredths = static_cast<int>(i * step * 100 + 0.5);
                char report[200];
                std::snprintf(report, sizeof report,
                              "frame=%5d fps= 25 q=-1.0 size=%8dkB time=%02d:%02d:%02d.%02d bitrate= 800.0kbits/s "
                              "speed=1.00x    %s",
                              i * 25, i * 100, hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                              hundredths % 100, i == n ? "\r\n" : "\r");
                WriteAll(err, report);
                if (i < n) Sleep(static_cast<DWORD>(ms));
            }
        } else if (verb == "copy-last" && argc > 1) {
            CopyFileW(Wide(Beside(rest.c_str())).c_str(), wide ? wide[argc - 1] : Wide(argv[argc - 1]).c_str(), FALSE);
        } else if ((verb == "segments" || verb == "sized-segments") && argc > 1) {
            int n = 0;
            char file[MAX_PATH] = {};
            std::sscanf(rest.c_str(), "%d %259s", &n, file);
            std::wstring pattern = SegmentPattern(argc, argv, wide);
            size_t at = pattern.find(L"%03d");
            for (int i = 0; i < n && at != std::wstring::npos; ++i) {
                wchar_t number[8];
                swprintf(number, 8, L"%03d", i);
                std::wstring target = pattern.substr(0, at) + number + pattern.substr(at + 4);
                if (verb == "segments") {
                    // Written now, as ffmpeg writes them: a copy would keep the time of the file it copies.
                    CopyFileW(Wide(Beside(file)).c_str(), target.c_str(), FALSE);
                    HANDLE h = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                    FILETIME now;
                    GetSystemTimeAsFileTime(&now);
                    SetFileTime(h, nullptr, nullptr, &now);
                    CloseHandle(h);
                    continue;
                }
                HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                LARGE_INTEGER size;
                size.QuadPart = std::atoll(file);
                SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
                SetEndOfFile(h);
                CloseHandle(h);
            }
        } else if (verb == "copy-after") {
            size_t space2 = rest.find(' ');
            std::string flag = rest.substr(0, space2);
            for (int i = 1; i + 1 < argc; ++i)
                if (flag == argv[i])
                    CopyFileW(Wide(Beside(rest.substr(space2 + 1).c_str())).c_str(),
                              wide ? wide[i + 1] : Wide(argv[i + 1]).c_str(), FALSE);
        } else if (verb == "hls" && wide && argc > 1) {
            int n = std::atoi(rest.c_str());
            std::wstring pattern = SegmentPattern(argc, argv, wide), playlist;
            for (int i = 1; i + 1 < argc; ++i)
                if (std::string(argv[i]) == "-segment_list") playlist = wide[i + 1];
            size_t at = pattern.find(L"%03d"), slash = pattern.find_last_of(L'\\');
            std::string list = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n";
            for (int i = 0; i < n && at != std::wstring::npos; ++i) {
                wchar_t number[8];
                swprintf(number, 8, L"%03d", i);
                std::wstring target = pattern.substr(0, at) + number + pattern.substr(at + 4);
                HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                DWORD written = 0;
                WriteFile(h, std::string(1000, 'S').data(), 1000, &written, nullptr);
                CloseHandle(h);
                list += "#EXTINF:4.000000,\n" + Utf8(target.substr(slash + 1).c_str()) + "\n";
            }
            HANDLE h = CreateFileW(playlist.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            list += "#EXT-X-ENDLIST\n";
            DWORD written = 0;
            WriteFile(h, list.data(), static_cast<DWORD>(list.size()), &written, nullptr);
            CloseHandle(h);
        } else if (verb == "exit") {
            return std::atoi(rest.c_str());
        }
    }
    return 0;
}
