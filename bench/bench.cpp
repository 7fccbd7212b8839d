// Figures, printed one a line, each starting with its name, then the median of 5 runs and, in brackets, the
// lowest and highest run: these machines move single runs a lot. Nothing here asserts a time.
//   P4 <ratio>       start to main window shown, Torvane / a bare one-window program
//   P1 <ratio>       16 MB of fake ffmpeg log through "1.TS", from the command's start to its end / the same command line
//                    through cmd.exe drained by a plain 64 KB reader; both from the moment the interpreter exists
//   P1pipe <ratio>   the same against a plain reader whose pipe has Torvane's room (1 MB) rather than the default
//   P1shown <ratio>  from the command's start until the run box shows its last line (all of it read, made into lines
//                    and shown: the command may end with some of its output still in the pipe) / the plain reader
//   P2 <seconds>     2 MB printed at once: from the command's end until the run box shows the run's last line
//                    (P2flood: the same for the P1 flood)
//   P3 <ms>          p99 of the UI thread's answer to WM_NULL probes during the P2 burst (P3flood: the P1 flood)
//   P7 <ratio>       a 60-second 640x360 HEVC clip converted through "1.TS" with the real ffmpeg, from the Yes to
//                    the question to the command's end / the same command through cmd.exe drained plainly
//   P7hdr <ratio>    the same for a 60-second HLG clip, which "1.TS" tone-maps to SDR
//   P7tonemap <ratio> that tone-mapped conversion run plainly / the same command without the tone mapping
//   P8 <ratio>       a 200 MB MP4 whose streams are copied, cut in one pass by the batch queue, from 开始 to the
//                    end / the two steps "1.TS" then "2.切片" through the window, from the first press to the end
//   P9 <ratio>       a queue of 20 short MP4s, from 开始 to the last one done / their 20 one-pass commands run
//                    plainly one after another, each through cmd.exe as a user would paste it
//   P9direct <ratio> the same queue / the 20 ffmpeg runs started directly, with no interpreter (the queue starts
//                    ffmpeg so): what the queue adds to ffmpeg's own work
//   P12 <ratio>      a 60-second 1080p30 phone video at about 8 Mb/s cut by "2.切片" with 多码率输出 (its default
//                    切片时间), from the press to the run's end / the same command through cmd.exe drained plainly
//   P12size <ratio>  the whole ladder's bytes / the top rung's; P12speed <×>: the clip's seconds / the plain run's
//   P13 <ratio>      that clip's cut by "2.切片" with 多码率输出 as Torvane runs it, with the poster and seek previews
//                    in the same run / the same command without them, both run plainly (P13copy: without 多码率输出,
//                    where the copy decodes nothing else and the previews take the keyframes alone)
//   P14 <ratio>      that clip with a text subtitle stream (mov_text) cut by "2.切片" without 多码率输出 as Torvane runs
//                    it, the stream written out of the MP4 read as a second input of the same run / the same command
//                    without that input and output; both run plainly
//   P11 (prepares)   the same clip cut once with 多码率输出 and once without into C:\tt\bench-p11-ladder and
//                    C:\tt\bench-p11-single, which tools/bench.sh plays in a browser on a slow and a fast link
//   P10 <ms> <s>     a folder of 500 MP4s dropped: the p99 of the window's answer to WM_NULL probes while they are
//                    looked at, and the seconds until all 500 are
// A ratio's runs are pairs taken one after the other, so that both sides of a pair see the same machine.
// Usage: torvane_bench <bare window program> <real ffmpeg folder> <fixtures folder> [figure ...]: with figures
// named (P1, P7, P8, P9, P10), only those groups run (P1 stands for P1 to P4, P7 for P7 and its HDR lines). The
// fixtures folder holds bench-hevc-60s.mp4, bench-hlg-60s.mp4, bench-copy.mp4, bench-phone-60s.mp4,
// bench-phone-subs-60s.mp4 and clip.mp4.
#include <windows.h>

#include <algorithm>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "batch/batch_queue.h"
#include "jobs/job_commands.h"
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

// Runs `commandLine` with `program` in `folder` (created with `flags`), its output and errors into a pipe of `pipeBytes` (0: the system's
// default) that a plain reader drains in 64 KB reads; `input` is written to its input, which then ends (none: it
// reads from NUL). Seconds from before the process is created (from after, with `fromCreated`) to the end of its
// output and its exit.
double DrainedRun(const std::string& program, std::string commandLine, const std::string& folder,
                  const std::optional<std::string>& input, DWORD flags, DWORD pipeBytes = 0, bool fromCreated = false) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE inR = nullptr, inW = nullptr, outR, outW;
    if (input) {
        CreatePipe(&inR, &inW, &sa, 0);
        SetHandleInformation(inW, HANDLE_FLAG_INHERIT, 0);
    } else {
        inR = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    }
    CreatePipe(&outR, &outW, &sa, pipeBytes);
    SetHandleInformation(outR, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.hStdInput = inR;
    si.hStdOutput = si.hStdError = outW;
    PROCESS_INFORMATION pi{};
    double start = Now();
    CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, folder.c_str(), &si,
                   &pi);
    if (fromCreated) start = Now();
    CloseHandle(inR);
    CloseHandle(outW);
    DWORD n;
    if (input) {
        WriteFile(inW, input->data(), static_cast<DWORD>(input->size()), &n, nullptr);
        CloseHandle(inW);
    }
    std::vector<char> buf(65536);
    while (ReadFile(outR, buf.data(), 65536, &n, nullptr) && n) {
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    double took = Now() - start;
    CloseHandle(outR);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return took;
}

std::string Interpreter() {
    char sys[MAX_PATH];
    GetSystemDirectoryA(sys, MAX_PATH);
    return std::string(sys) + "\\cmd.exe";
}

// The baseline of P7 and P9: cmd.exe runs the line as if pasted; from before the interpreter is started.
double PlainRun(const std::string& folder, const std::string& line) {
    return DrainedRun(Interpreter(), "cmd.exe", folder, line + "\r\n", 0);
}

// The baseline of P1: cmd.exe runs the line as Torvane has it run ("cmd.exe /d /s /c"), through a pipe of
// `pipeBytes`; from the moment the interpreter exists, as P1 times Torvane's run from the moment its interpreter
// is seen.
double PlainFlood(const std::string& folder, const std::string& line, DWORD pipeBytes) {
    return DrainedRun(Interpreter(), "cmd.exe /d /s /c \"" + line + "\"", folder, std::nullopt, 0, pipeBytes, true);
}

// The strictest baseline of P9: ffmpeg.exe started by itself, with no interpreter.
double DirectRun(const std::string& folder, const std::string& arguments) {
    std::string program = folder + "\\ffmpeg.exe";
    return DrainedRun(program, "\"" + program + "\" " + arguments, folder, std::nullopt, CREATE_NO_WINDOW);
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

// Whether the end of the box holds the run's last line. The whole text is asked for in one message: while the
// lines before the newest are filled in, the box changes between any two questions (its line count, a selection
// copied to the clipboard), so only one answer is sure to be of one moment. It is asked every 50 ms, so as not
// to load the window more than the run does.
bool ShowsLastLine(HWND box) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(box, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) return false;
    // Room for all it may have grown to meanwhile: the box keeps at most about 330 K characters.
    std::wstring text(std::max<size_t>(length * 2, 1 << 20), L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(box, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 10000,
                             &got))
        return false;
    text.resize(std::min<size_t>(got, text.size()));
    return text.find(L"THE LAST LINE", text.size() > 2000 ? text.size() - 2000 : 0) != std::wstring::npos;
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
    // From the start of the command: "1.TS" first has ffmpeg read the MP4, a program started and ended, which the
    // plain reader does not do and which has nothing to do with how fast the output is read.
    app.Press(MainPart::生成TS);
    double waited = Now();
    while (app.LiveInterpreters() == 0 && Now() - waited < 10) Sleep(1);
    double start = Now();
    // Waited for by its handle, as the plain reader waits for its end: a process list taken every 25 ms would
    // both miss the end by up to that much and take CPU from the run.
    if (HANDLE interpreter = app.OpenInterpreter()) {
        WaitForSingleObject(interpreter, 600000);
        CloseHandle(interpreter);
    } else {
        app.WaitCommandsEnded(600000);
    }
    double ended = Now();
    HWND box = app.Part(MainPart::运行命令框);
    while (!ShowsLastLine(box) && Now() - ended < 600) Sleep(50);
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

// A command without what it carries to tone-map HDR: the conversion as it would be for an SDR video (the tone
// mapping is the whole of its -vf when the size is even).
// ffmpeg asks before it writes over a file it was named (the poster, the tile list); the patterns of the segments
// and sheets it writes over without asking. A cut run again plainly must not stop at the question.
void ForgetPictures(const std::string& folder) {
    DeleteFileA((folder + "\\poster.jpg").c_str());
    DeleteFileA((folder + "\\thumbs.frames").c_str());
}

// A command line as ffmpeg's C library splits it: blanks outside double quotes, the quotes dropped.
std::vector<std::string> SplitCommand(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty()) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty()) args.push_back(current);
    return args;
}

// An argument as a command line carries it: in quotes when it holds a blank or anything cmd.exe reads.
std::string QuoteForCmd(const std::string& arg) {
    return arg.find_first_of(" &|<>^(),;=") == std::string::npos ? arg : "\"" + arg + "\"";
}

std::string WithoutToneMapping(std::string command) {
    const std::string tags = " -color_primaries bt709 -color_trc bt709 -colorspace bt709";
    size_t at = command.find(tags);
    if (at != std::string::npos) command.erase(at, tags.size());
    at = command.find(" -vf \"");
    if (at != std::string::npos) command.erase(at, command.find('"', at + 6) + 1 - at);
    return command;
}

// Whether every row of the queue file is there and has been looked at.
bool LookedAt(const Torvane& app, size_t rows) {
    auto q = torvane::ReadQueueFile(ReadFileBytes(app.folder() + "\\batch.queue"));
    if (!q || q->rows().size() != rows) return false;
    for (const torvane::BatchRow& r : q->rows())
        if (r.input == torvane::InputKind::Unknown) return false;
    return true;
}

// A Torvane with the real ffmpeg and a fresh output folder, the MP4s of `folder` dropped as a batch and looked at.
HWND BatchOf(Torvane& app, const std::string& ffmpeg, const std::string& folder, size_t rows, const std::string& out) {
    app.Start();
    app.SetText(MainPart::程序目录, ffmpeg);
    app.SetText(MainPart::保存目录, out);
    DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {folder});
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    WaitFor([&] { return LookedAt(app, rows); }, 600000);
    Sleep(1000);
    return batch;
}

// From 开始 to the notice that sums the batch up.
double RunBatch(Torvane& app, HWND batch) {
    double start = Now();
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    app.TakeBox("信息：", 1200000);
    return Now() - start;
}

// P8's two steps: from the press of "1.TS" to the end of "2.切片".
double TwoSteps(const std::string& ffmpeg, const std::string& mp4) {
    Torvane app("bench-two-steps");
    app.Start();
    app.SetText(MainPart::程序目录, ffmpeg);
    app.SetText(MainPart::保存目录, FreshFolder("bench-two-steps-out"));
    app.OpenMp4(mp4);
    Sleep(1000);
    double start = Now();
    app.PressForRun(MainPart::生成TS);
    app.WaitRunEnded(1200000);
    app.PressForRun(MainPart::生成切片);
    app.WaitRunEnded(1200000);
    double took = Now() - start;
    app.Close();
    app.WaitExit();
    return took;
}

// The clip made into its TS and cut by "2.切片" into `out` (which must be empty), with or without 多码率输出: from
// the press of "2.切片" to the run's end. `command` gets what it ran.
double CutThroughTorvane(const std::string& ffmpeg, const std::string& clip, const std::string& out, bool ladder,
                         std::string& command) {
    std::string folder = FreshFolder("bench-ladder-video");
    CopyFileTo(clip, folder + "\\phone.mp4");
    Torvane app("bench-ladder", std::string("[PEIZHI]\r\n多码率=") + (ladder ? "1" : "0") + "\r\n");
    app.Start();
    app.SetText(MainPart::程序目录, ffmpeg);
    app.SetText(MainPart::保存目录, out);
    app.OpenMp4(folder + "\\phone.mp4");
    app.PressForRun(MainPart::生成TS);
    app.WaitRunEnded(1200000);
    Sleep(2000);
    SetClipboardText("");
    double start = Now();
    app.PressForRun(MainPart::生成切片);
    app.WaitRunEnded(1200000);
    double took = Now() - start;
    command = ClipboardText();
    app.Close();
    app.WaitExit();
    return took;
}

// The bytes of the files in a folder and, with `deep`, its subfolders.
unsigned long long FolderBytes(const std::string& folder, bool deep) {
    unsigned long long total = 0;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (deep) total += FolderBytes(folder + "\\" + name, true);
        } else {
            total += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return total;
}

bool Wanted(int argc, char** argv, const char* figure) {
    if (argc <= 4) return true;
    for (int i = 4; i < argc; ++i)
        if (std::string(argv[i]) == figure) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // TORVANE_BENCH_RUNS: fewer runs while trying something out; the figures given are of 5.
    char runs[16] = {};
    const int kRuns = GetEnvironmentVariableA("TORVANE_BENCH_RUNS", runs, sizeof runs) ? std::max(1, std::atoi(runs)) : 5;
    if (argc < 4) {
        std::fprintf(stderr, "usage: torvane_bench <bare window program> <ffmpeg folder> <fixtures folder> [figure ...]\n");
        return 2;
    }
    std::string bare = argv[1], ffmpeg = argv[2], fixtures = argv[3];
    if (Wanted(argc, argv, "P1")) {
        std::vector<double> start;
        for (int i = 0; i < kRuns; ++i) start.push_back(TimeToWindow(Paths().torvaneExe) / TimeToWindow(bare));
        PrintFigure("P4", start, 2);

        const long long flood = 16LL * 1024 * 1024;
        std::string folder = FakeFfmpegFolder("bench-plain", "flood " + std::to_string(flood) + "\n");
        std::vector<double> p1, p1pipe, p1shown, plain, roomy, end1, shown1, p99flood, shown2, p99burst;
        const long long burst = 2LL * 1024 * 1024;
        for (int i = 0; i < kRuns; ++i) {
            double e, s, p;
            const char* line = "ffmpeg -y -i x.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb x.ts";
            plain.push_back(PlainFlood(folder, line, 0));
            roomy.push_back(PlainFlood(folder, line, 1024 * 1024));
            RunThroughTorvane("bench-flood", flood, e, s, p);
            p1.push_back(e / plain.back());
            p1pipe.push_back(e / roomy.back());
            p1shown.push_back((e + s) / plain.back());
            end1.push_back(e), shown1.push_back(s), p99flood.push_back(p);
            RunThroughTorvane("bench-burst", burst, e, s, p);
            shown2.push_back(s), p99burst.push_back(p);
        }
        PrintFigure("P1", p1, 2);
        PrintFigure("P1pipe", p1pipe, 2);
        PrintFigure("P1shown", p1shown, 2);
        std::printf("P1detail torvane %.2fs plain %.2fs plain with a 1 MB pipe %.2fs\n", Median(end1), Median(plain),
                    Median(roomy));
        PrintFigure("P2", shown2, 2);
        PrintFigure("P2flood", shown1, 2);
        PrintFigure("P3", p99burst, 0);
        PrintFigure("P3flood", p99flood, 0);
    }

    if (Wanted(argc, argv, "P7")) {
        std::vector<double> p7, through, plainly;
        for (int i = 0; i < kRuns; ++i) {
            std::string command;
            through.push_back(ConvertThroughTorvane(ffmpeg, fixtures + "\\bench-hevc-60s.mp4", command));
            plainly.push_back(PlainRun(ffmpeg, command));
            p7.push_back(through.back() / plainly.back());
        }
        PrintFigure("P7", p7, 2);
        std::printf("P7detail torvane %.2fs plain %.2fs\n", Median(through), Median(plainly));

        std::vector<double> hdr, mapping, hdrThrough, hdrPlain, untouched;
        for (int i = 0; i < kRuns; ++i) {
            std::string command;
            hdrThrough.push_back(ConvertThroughTorvane(ffmpeg, fixtures + "\\bench-hlg-60s.mp4", command));
            hdrPlain.push_back(PlainRun(ffmpeg, command));
            untouched.push_back(PlainRun(ffmpeg, WithoutToneMapping(command)));
            hdr.push_back(hdrThrough.back() / hdrPlain.back());
            mapping.push_back(hdrPlain.back() / untouched.back());
        }
        PrintFigure("P7hdr", hdr, 2);
        PrintFigure("P7tonemap", mapping, 2);
        std::printf("P7hdrdetail torvane %.2fs plain %.2fs without tone mapping %.2fs\n", Median(hdrThrough),
                    Median(hdrPlain), Median(untouched));
    }

    if (Wanted(argc, argv, "P8")) {
        std::string folder = FreshFolder("bench-one-pass-video");
        CopyFileTo(fixtures + "\\bench-copy.mp4", folder + "\\copy.mp4");
        std::vector<double> p8, onePass, twoSteps;
        for (int i = 0; i < kRuns; ++i) {
            twoSteps.push_back(TwoSteps(ffmpeg, folder + "\\copy.mp4"));
            DeleteFileA((folder + "\\copy.ts").c_str());
            Torvane app("bench-one-pass");
            HWND batch = BatchOf(app, ffmpeg, folder, 1, FreshFolder("bench-one-pass-out"));
            onePass.push_back(RunBatch(app, batch));
            p8.push_back(onePass.back() / twoSteps.back());
            app.Close();
            app.WaitExit();
        }
        PrintFigure("P8", p8, 2);
        std::printf("P8detail one pass %.2fs two steps %.2fs\n", Median(onePass), Median(twoSteps));
    }

    if (Wanted(argc, argv, "P12")) {
        std::vector<double> p12, size, speed, through, plainly;
        for (int i = 0; i < kRuns; ++i) {
            std::string out = FreshFolder("bench-ladder-out"), command;
            through.push_back(CutThroughTorvane(ffmpeg, fixtures + "\\bench-phone-60s.mp4", out, true, command));
            size.push_back(static_cast<double>(FolderBytes(out, true)) / FolderBytes(out + "\\1080p", false));
            ForgetPictures(out);
            plainly.push_back(PlainRun(ffmpeg, command));
            p12.push_back(through.back() / plainly.back());
            speed.push_back(60.0 / plainly.back());
        }
        PrintFigure("P12", p12, 2);
        PrintFigure("P12size", size, 2);
        PrintFigure("P12speed", speed, 2);
        std::printf("P12detail torvane %.2fs plain %.2fs\n", Median(through), Median(plainly));
    }

    if (Wanted(argc, argv, "P13")) {
        for (bool ladder : {true, false}) {
            std::vector<double> ratio, with, without;
            std::string out = FreshFolder("bench-previews-out"), command;
            CutThroughTorvane(ffmpeg, fixtures + "\\bench-phone-60s.mp4", out, ladder, command);
            std::vector<std::string> bare = WithoutPreviews(SplitCommand(command));
            std::string plain;
            for (const std::string& a : bare) plain += (plain.empty() ? "" : " ") + QuoteForCmd(a);
            for (int i = 0; i < kRuns; ++i) {
                ForgetPictures(out);
                with.push_back(PlainRun(ffmpeg, command));
                without.push_back(PlainRun(ffmpeg, plain));
                ratio.push_back(with.back() / without.back());
            }
            PrintFigure(ladder ? "P13" : "P13copy", ratio, 2);
            std::printf("%s with %.2fs without %.2fs\n", ladder ? "P13detail" : "P13copydetail", Median(with),
                        Median(without));
        }
    }

    if (Wanted(argc, argv, "P14")) {
        std::vector<double> ratio, with, without;
        std::string out = FreshFolder("bench-subtitles-out"), command;
        CutThroughTorvane(ffmpeg, fixtures + "\\bench-phone-subs-60s.mp4", out, false, command);
        size_t second = command.rfind(" -i ");
        if (second == std::string::npos || command.find(" -c:s srt ", second) == std::string::npos) {
            std::printf("P14 failed: the cut's command reads no subtitles: %s\n", command.c_str());
        } else {
            std::string bare = command.substr(0, second);
            for (int i = 0; i < kRuns; ++i) {
                ForgetPictures(out);
                DeleteFileA((out + "\\phone.s2.srt.tmp").c_str());
                with.push_back(PlainRun(ffmpeg, command));
                ForgetPictures(out);
                without.push_back(PlainRun(ffmpeg, bare));
                ratio.push_back(with.back() / without.back());
            }
            PrintFigure("P14", ratio, 2);
            std::printf("P14detail with %.2fs without %.2fs\n", Median(with), Median(without));
        }
    }

    if (Wanted(argc, argv, "P11")) {
        std::string command;
        // Made with the scratch folder itself, which a fresh prefix does not have yet when P11 runs alone.
        std::string ladder = FreshFolder("bench-p11-ladder"), single = FreshFolder("bench-p11-single");
        CutThroughTorvane(ffmpeg, fixtures + "\\bench-phone-60s.mp4", ladder, true, command);
        CutThroughTorvane(ffmpeg, fixtures + "\\bench-phone-60s.mp4", single, false, command);
        std::printf("P11prepared\n");
    }

    if (Wanted(argc, argv, "P9")) {
        std::string folder = FreshFolder("bench-queue-videos");
        for (int i = 0; i < 20; ++i) CopyFileTo(fixtures + "\\clip.mp4", folder + "\\clip" + std::to_string(i) + ".mp4");
        torvane::TsPlan copy;
        copy.video = copy.audio = torvane::StreamAction::Copy;
        std::vector<double> p9, p9direct, queued, plainly, directly;
        auto commands = [&](const std::string& out) {
            std::vector<std::string> made;
            for (int i = 0; i < 20; ++i) {
                std::string name = "clip" + std::to_string(i), to = out + "\\" + name;
                CreateDirectoryA(to.c_str(), nullptr);
                made.push_back(*torvane::ComposeOnePassCommand(folder + "\\" + name + ".mp4", to, "playlist", "10",
                                                                name, copy));
            }
            return made;
        };
        for (int r = 0; r < kRuns; ++r) {
            double start = Now();
            for (const std::string& command : commands(FreshFolder("bench-queue-plain"))) PlainRun(ffmpeg, command);
            plainly.push_back(Now() - start);
            start = Now();
            for (const std::string& command : commands(FreshFolder("bench-queue-direct")))
                DirectRun(ffmpeg, command.substr(std::string("ffmpeg ").size()));
            directly.push_back(Now() - start);
            Torvane app("bench-queue");
            HWND batch = BatchOf(app, ffmpeg, folder, 20, FreshFolder("bench-queue-out"));
            queued.push_back(RunBatch(app, batch));
            p9.push_back(queued.back() / plainly.back());
            p9direct.push_back(queued.back() / directly.back());
            app.Close();
            app.WaitExit();
        }
        PrintFigure("P9", p9, 2);
        PrintFigure("P9direct", p9direct, 2);
        std::printf("P9detail queue %.2fs plain %.2fs ffmpeg alone %.2fs\n", Median(queued), Median(plainly),
                    Median(directly));
    }

    if (Wanted(argc, argv, "P10")) {
        std::string folder = FreshFolder("bench-many-videos");
        for (int i = 0; i < 500; ++i) CopyFileTo(fixtures + "\\tiny.mp4", folder + "\\v" + std::to_string(i) + ".mp4");
        std::vector<double> p99, looked;
        for (int r = 0; r < kRuns; ++r) {
            Torvane app("bench-many");
            app.Start();
            app.SetText(MainPart::程序目录, ffmpeg);
            app.SetText(MainPart::保存目录, FreshFolder("bench-many-out"));
            Probes probes;
            std::thread prober(Probe, app.Main(), &probes);
            double start = Now();
            DropFiles(app.pid(), ScreenCenter(app.Part(MainPart::运行命令框)), {folder});
            WaitFor([&] { return LookedAt(app, 500); }, 1200000);
            looked.push_back(Now() - start);
            probes.stop = true;
            prober.join();
            p99.push_back(P99(probes.ms));
            app.Close();
            app.WaitExit();
        }
        PrintFigure("P10", p99, 0);
        PrintFigure("P10looked", looked, 1);
    }
    return 0;
}
