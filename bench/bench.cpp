// Figures, printed one a line, each starting with its name, then the median of 5 runs and, in brackets, the
// lowest and highest run: these machines move single runs a lot. Nothing here asserts a time.
//   P4 <ratio>       start to main window shown, Torvane / a bare one-window program
//   P1 <ratio>       16 MB of fake ffmpeg log through "1.TS", to the command's end / the same command line
//                    through cmd.exe drained by a plain 64 KB reader
//   P2 <seconds>     2 MB printed at once: from the command's end until the run box shows the run's last line
//                    (P2flood: the same for the P1 flood)
//   P3 <ms>          p99 of the UI thread's answer to WM_NULL probes during the P2 burst (P3flood: the P1 flood)
//   P7 <ratio>       a 60-second 640x360 HEVC clip converted through "1.TS" with the real ffmpeg, from the Yes to
//                    the question to the command's end / the same command through cmd.exe drained plainly
//   P7hdr <ratio>    the same for a 60-second HLG clip, which "1.TS" tone-maps to SDR
//   P7tonemap <ratio> that tone-mapped conversion run plainly / the same command without the tone mapping
// A ratio's runs are pairs taken one after the other, so that both sides of a pair see the same machine.
// Usage: torvane_bench <bare window program> [<real ffmpeg folder> <HEVC clip> [<HLG clip>] [P7]] (P7: the
// conversion figures alone)
#include <windows.h>

#include <algorithm>
#include <string>
#include <cstdio>
#include <thread>
#include <vector>

#include "jobs/ts_plan.h"
#include "tests/e2e/harness.h"

using namespace e2e;

namespace {

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "<name> <median> (<lowest>-<highest>)"
void PrintFigure(const char* name, const std::vector<double>& runs, int decimals) {
    if (runs.empty()) return;
    auto [low, high] = std::minmax_element(runs.begin(), runs.end());
    std::printf("%s %.*f (%.*f-%.*f)\n", name, decimals, Median(runs), decimals, *low, decimals, *high);
    std::fflush(stdout);
}

double P99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

BOOL CALLBACK FindShown(HWND hwnd, LPARAM p) {
    auto* pid = reinterpret_cast<DWORD*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == pid[0] && IsWindowVisible(hwnd)) {
        pid[1] = 1;
        return FALSE;
    }
    return TRUE;
}

double TimeToWindow(const std::string& exe) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + exe + "\"";
    double start = Now();
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    DWORD probe[2] = {pi.dwProcessId, 0};
    while (!probe[1]) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(probe));
        if (!probe[1]) Sleep(2);
    }
    double took = Now() - start;
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return took;
}

// The baseline of P1: cmd.exe runs the line, and a plain reader drains its output in 64 KB reads.
double PlainRun(const std::string& folder, const std::string& line) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE inR, inW, outR, outW;
    CreatePipe(&inR, &inW, &sa, 0);
    CreatePipe(&outR, &outW, &sa, 0);
    SetHandleInformation(inW, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outR, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.hStdInput = inR;
    si.hStdOutput = si.hStdError = outW;
    PROCESS_INFORMATION pi{};
    char sys[MAX_PATH];
    GetSystemDirectoryA(sys, MAX_PATH);
    std::string interp = std::string(sys) + "\\cmd.exe";
    char cmd[] = "cmd.exe";
    double start = Now();
    CreateProcessA(interp.c_str(), cmd, nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi);
    CloseHandle(inR);
    CloseHandle(outW);
    std::string text = line + "\r\n";
    DWORD n;
    WriteFile(inW, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    CloseHandle(inW);
    std::vector<char> buf(65536);
    while (ReadFile(outR, buf.data(), 65536, &n, nullptr) && n) {
    }
    double took = Now() - start;
    CloseHandle(outR);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return took;
}

struct Probes {
    std::vector<double> ms;
    bool stop = false;
};

void Probe(HWND window, Probes* p) {
    while (!p->stop) {
        double t = Now();
        DWORD_PTR r;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
        p->ms.push_back((Now() - t) * 1000);
        Sleep(10);
    }
}

const char kLastLine[] = "THE LAST LINE";

// Whether the end of the box holds the run's last line. Copies only the box's last few hundred characters
// (through the clipboard, as a user would): reading the whole box through the window would load the window
// more than the run does.
bool ShowsLastLine(HWND box) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(box, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) return false;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(box, EM_SETSEL, length > 300 ? length - 300 : 0, length, SMTO_NORMAL, 10000, &ignored);
    SendMessageTimeoutW(box, WM_COPY, 0, 0, SMTO_NORMAL, 10000, &ignored);
    return ClipboardUnicode().find(L"THE LAST LINE") != std::wstring::npos;
}

// One "1.TS" run with the fake printing `bytes` of log and then the last line: seconds to the command's end,
// seconds from then until the box shows the last line, and the probes' p99.
void RunThroughTorvane(const std::string& name, long long bytes, double& toEnd, double& toShown, double& p99) {
    std::string script = "flood " + std::to_string(bytes) + "\ntext " + kLastLine + "\n";
    std::string fake = FakeFfmpegFolder(name + "-ffmpeg", script);
    std::string mp4 = FreshFolder(name + "-video") + "\\clip.mp4";
    WriteFileBytes(mp4, "");
    Torvane app(name);
    app.Start();
    app.SetText(MainPart::程序目录, fake);
    app.OpenMp4(mp4);
    Probes probes;
    std::thread prober(Probe, app.Main(), &probes);
    double start = Now();
    app.Press(MainPart::生成TS);
    WaitFor([&] { return app.LiveInterpreters() > 0; }, 10000);
    app.WaitCommandsEnded(600000);
    double ended = Now();
    HWND box = app.Part(MainPart::运行命令框);
    while (!ShowsLastLine(box) && Now() - ended < 600) Sleep(20);
    double shown = Now();
    probes.stop = true;
    prober.join();
    toEnd = ended - start;
    toShown = shown - ended;
    p99 = P99(probes.ms);
    app.Close();
    app.WaitExit();
}

// P7: one conversion through Torvane, from the Yes to the question to the command's end; the command it ran.
double ConvertThroughTorvane(const std::string& ffmpegFolder, const std::string& clip, std::string& command) {
    std::string folder = FreshFolder("bench-convert-video");
    CopyFileTo(clip, folder + "\\hevc.mp4");
    Torvane app("bench-convert");
    app.Start();
    app.SetText(MainPart::程序目录, ffmpegFolder);
    app.OpenMp4(folder + "\\hevc.mp4");
    app.Press(MainPart::生成TS);
    HWND question = app.WaitWindow("#32770", "Torvane", 60000);
    // A program that has just started still has Wine's start-up work going on beside it for a moment.
    Sleep(2000);
    double start = Now();
    PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
    // Waited for by its handle: a process list taken every few milliseconds would itself take CPU from ffmpeg.
    HANDLE interpreter = nullptr;
    WaitFor([&] { return (interpreter = app.OpenInterpreter()) != nullptr; }, 10000);
    if (interpreter) {
        WaitForSingleObject(interpreter, 600000);
        CloseHandle(interpreter);
    }
    double took = Now() - start;
    command = ClipboardText();
    app.Close();
    app.WaitExit();
    return took;
}

// A command without what it carries to tone-map HDR: the conversion as it would be for an SDR video.
std::string WithoutToneMapping(std::string command) {
    for (std::string part : {std::string(" -color_primaries bt709 -color_trc bt709 -colorspace bt709"),
                             std::string(" -vf \"") + torvane::kToneMapChain + "\""}) {
        size_t at = command.find(part);
        if (at != std::string::npos) command.erase(at, part.size());
    }
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    const int kRuns = 5;
    bool onlyP7 = argc > 4 && std::string(argv[argc - 1]) == "P7";
    std::string hdrClip = argc > 4 && std::string(argv[4]) != "P7" ? argv[4] : "";
    std::string bare = argc > 1 && !onlyP7 ? argv[1] : "";
    std::vector<double> start;
    for (int i = 0; i < kRuns && !bare.empty(); ++i) start.push_back(TimeToWindow(Paths().torvaneExe) / TimeToWindow(bare));
    PrintFigure("P4", start, 2);

    const long long flood = 16LL * 1024 * 1024;
    std::string folder = FakeFfmpegFolder("bench-plain", "flood " + std::to_string(flood) + "\n");
    std::vector<double> p1, plain, end1, shown1, p99flood, shown2, p99burst;
    const long long burst = 2LL * 1024 * 1024;
    for (int i = 0; i < kRuns && !onlyP7; ++i) {
        double e, s, p;
        plain.push_back(PlainRun(folder, "ffmpeg -y -i x.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb x.ts"));
        RunThroughTorvane("bench-flood", flood, e, s, p);
        p1.push_back(e / plain.back());
        end1.push_back(e), shown1.push_back(s), p99flood.push_back(p);
        RunThroughTorvane("bench-burst", burst, e, s, p);
        shown2.push_back(s), p99burst.push_back(p);
    }
    PrintFigure("P1", p1, 2);
    if (!onlyP7) std::printf("P1detail torvane %.2fs plain %.2fs\n", Median(end1), Median(plain));
    PrintFigure("P2", shown2, 2);
    PrintFigure("P2flood", shown1, 2);
    PrintFigure("P3", p99burst, 0);
    PrintFigure("P3flood", p99flood, 0);

    if (argc > 3) {
        std::string ffmpeg = argv[2], clip = argv[3];
        std::vector<double> p7, through, plainly;
        for (int i = 0; i < kRuns; ++i) {
            std::string command;
            through.push_back(ConvertThroughTorvane(ffmpeg, clip, command));
            plainly.push_back(PlainRun(ffmpeg, command));
            p7.push_back(through.back() / plainly.back());
        }
        PrintFigure("P7", p7, 2);
        std::printf("P7detail torvane %.2fs plain %.2fs\n", Median(through), Median(plainly));
    }
    if (!hdrClip.empty()) {
        std::string ffmpeg = argv[2];
        std::vector<double> p7, mapping, through, plainly, untouched;
        for (int i = 0; i < kRuns; ++i) {
            std::string command;
            through.push_back(ConvertThroughTorvane(ffmpeg, hdrClip, command));
            plainly.push_back(PlainRun(ffmpeg, command));
            untouched.push_back(PlainRun(ffmpeg, WithoutToneMapping(command)));
            p7.push_back(through.back() / plainly.back());
            mapping.push_back(plainly.back() / untouched.back());
        }
        PrintFigure("P7hdr", p7, 2);
        PrintFigure("P7tonemap", mapping, 2);
        std::printf("P7hdrdetail torvane %.2fs plain %.2fs without tone mapping %.2fs\n", Median(through),
                    Median(plainly), Median(untouched));
    }
    return 0;
}
