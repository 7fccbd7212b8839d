// The main window: its layout, its events, and access to its components by layout name. Its run box's
// lifecycle (StartJob to OnRunEnded) is in run_box.cpp, its components' table in main_components, its menu in
// tools_menu.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/main_layout.h"
#include "app/taskbar.h"
#include "common/dpi.h"
#include "common/text.h"
#include "console/capture_run.h"
#include "console/console_run.h"
#include "jobs/job.h"
#include "jobs/job_run.h"
#include "jobs/run_status.h"
#include "jobs/selection.h"

namespace torvane {

class ConsoleView;

class MainWindow {
public:
    // Creates the window and its components, raises the created event (LoadSettings), then shows it.
    // Returns null when the window cannot be created.
    static MainWindow* Open();

    HWND hwnd() const { return hwnd_; }
    HWND Part(MainPart part) const;
    // What a box holds, as a name (UTF-8).
    Text ReadText(MainPart part) const;
    void WriteText(MainPart part, std::string_view utf8);

    // Tags: a free text on each unit, the window itself first, then the components in layout order.
    void SetTag(MainPart part, Text tag);
    // The first unit whose tag reads as `value`: 0 is the window itself, n the n-th component. None: empty.
    std::optional<int> FindUnitByTag(long long value) const;
    // The window handle of a unit found by FindUnitByTag.
    HWND Unit(int index) const;

    OpenDialogComponent& openDialog() { return openDialog_; }

    // Whether a command runs; while one does, no other starts.
    bool Running() const { return run_ && phase_ == RunPhase::Running; }
    // Whether a command runs or a look before one is under way; either way no job starts.
    bool Busy() const { return Running() || capture_; }
    // Runs the job in the run box, which is emptied first, makes its command the last one and copies it;
    // `then` gets the verdict on the run once the run box shows it, also when 停止 ended it (RunPhase::Stopped).
    using JobDone = std::function<void(MainWindow&, const JobVerdict&)>;
    void StartJob(Job job, JobDone then = nullptr);
    // A line of the program's own below the last run's output.
    void AddRunNote(const std::u16string& line);
    // What the run box shows of the last run.
    std::u16string RunText() const;
    // Runs a program for a look before a job, the run box's caption saying so meanwhile; `then` gets what it
    // printed once it has ended. Stop ends it, and then nothing follows.
    using CaptureDone = std::function<void(MainWindow&, const CaptureResult&)>;
    void StartCapture(const CaptureRequest& request, const Text& caption, CaptureDone then);
    // Ends the running command and removes what it was writing, or ends the look before one.
    void StopRun();

    // What the batch queue, while it runs its videos here, shows of itself in the run box's caption, the title
    // and the taskbar (a UTF-8 label such as "第 2/5 个，共 45%"; empty: no batch runs), and its percent.
    void SetBatchProgress(Text label, std::optional<int> percent);

    // The running job's percent, when known.
    std::optional<int> RunPercent() const { return Running() ? percent_ : std::nullopt; }

    // The checked menu item "总是转码为H.264", remembered in pz.ini.
    bool AlwaysConvert() const { return alwaysConvert_; }
    void SetAlwaysConvert(bool on) { alwaysConvert_ = on; }
    // The checked menu item "多码率输出", remembered in pz.ini; on unless the file says otherwise.
    bool Ladder() const { return ladder_; }
    void SetLadder(bool on) { ladder_ = on; }

private:
    friend LRESULT CALLBACK MainWindowProc(HWND, UINT, WPARAM, LPARAM);
    MainWindow();
    ~MainWindow();

    LRESULT OnCreate();
    void LayOut(bool redraw);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id);
    HWND FindOutputBox() const;
    void OnDropFiles(HDROP drop);
    void OnClose();
    void OnOutput(WPARAM msg, LPARAM sink);
    void OnRunEnded(ConsoleRun* run);
    void OnCaptureEnded(CaptureRun* capture);
    void ShowRunState();
    void OnActivate(WPARAM wParam);
    LRESULT OnCtlColor(HDC dc, HWND control, bool edit);
    void OnDestroy();

    HWND hwnd_ = nullptr;
    HWND lastFocus_ = nullptr;
    UINT dpi_ = 96;
    WindowFonts fonts_;
    std::array<HWND, kMainPartCount> parts_{};
    std::array<Text, kMainPartCount + 1> tags_;
    OpenDialogComponent openDialog_;
    std::unique_ptr<ConsoleView> console_;
    std::unique_ptr<TaskbarProgress> taskbar_;
    // The last run, and what the window shows of it.
    std::unique_ptr<ConsoleRun> run_;
    Job job_;
    JobDone afterJob_;
    RunPhase phase_ = RunPhase::Idle;
    std::optional<int> percent_;
    unsigned long exitCode_ = 0;
    // The look before a job, while it is under way, and what comes after it.
    std::unique_ptr<CaptureRun> capture_;
    Text captureCaption_;
    CaptureDone afterCapture_;
    bool alwaysConvert_ = false;
    bool ladder_ = true;
    Text batchLabel_;
    std::optional<int> batchPercent_;
};

// The open main window, or null before it is created and once it is being destroyed.
MainWindow* TheMainWindow();

bool RegisterMainWindowClass(HINSTANCE instance);

}  // namespace torvane
