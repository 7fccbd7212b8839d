// Showing what a run's interpreter prints in the run box, live.
//
// A pump thread drains its own pipe in 64 KB reads as fast as the interpreter writes, so the command never
// waits for the window. It writes every read to the run's log as it is, turns it into console lines and hands
// them to the run's OutputSink, which keeps the document the run box should show. The window is told through
// WM_APP_OUTPUT_READY only when the sink holds news it was not told of; the ConsoleView then brings the box to
// the document one bounded edit per message, on the window's own thread.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/handle.h"
#include "console/console_document.h"
#include "console/run_progress.h"

namespace torvane {

// The hand-over point between one pump thread and the user-interface thread. The lock guards the document and
// the flags; neither side holds it while doing anything else.
class OutputSink {
public:
    // `preface`: a line of the program's own that the box shows before the output; none when empty.
    OutputSink(HWND notify, std::u16string logPath, const std::u16string& preface = u"");

    // Pump thread: new lines, the unfinished line as it stands, the progress so far.
    void Push(std::vector<ConsoleLine>& lines, std::u16string current, const ProgressTracker& progress);
    // Pump thread: the log could not be written; the box says so.
    void LogLost();
    // Pump thread: the pipe has ended; nothing follows.
    void End();

    // User-interface thread: a line of the program's own after the output (the pump has ended).
    void AddNote(const std::u16string& line);
    // User-interface thread: the next edit of the box, counted as done; none when the box shows everything,
    // and then the next news tells the window again.
    std::optional<BoxEdit> NextEdit(BoxMirror& mirror);
    std::optional<int> Percent();
    RunTimes Times();
    // User-interface thread: everything the box shows once it has caught up.
    std::u16string Text();
    // User-interface thread: the box no longer shows this sink; the pump's text is dropped from now on.
    void Detach();

private:
    void NotifyLocked();

    std::mutex lock_;
    HWND notify_;
    ConsoleDocument doc_;
    std::optional<int> percent_;
    RunTimes times_;
    bool notified_ = false;
    bool detached_ = false;
};

// The OEM code page of the system (what cmd.exe writes), for the line splitter.
OemCodePage SystemOemCodePage();

// Starts a pump thread reading `readEnd` (which it owns and closes at the end of the pipe) and writing every read
// to `log` (owned too; none: no log). Returns the thread's handle, or none when it could not start.
UniqueHandle StartOutputPump(std::shared_ptr<OutputSink> sink, UniqueHandle readEnd, UniqueHandle log);

// The run box's side: which sink it shows and how far the box has got.
class ConsoleView {
public:
    explicit ConsoleView(HWND window) : window_(window) {}

    // Empties `box` and shows `sink` in it from now on; an earlier sink's text never reaches it again.
    void Show(HWND box, std::shared_ptr<OutputSink> sink);
    void OnReady(OutputSink* sink);
    void OnFlush();
    // The progress of the run the box shows, and how far it got.
    std::optional<int> Percent();
    RunTimes Times();
    // What the box shows once it has caught up.
    std::u16string Text();
    // Adds a line of the program's own below the run's output.
    void AddNote(const std::u16string& line);
    // The window is going away: nothing touches the box from now on.
    void Detach();

private:
    void Step();

    HWND window_;
    HWND box_ = nullptr;
    std::shared_ptr<OutputSink> sink_;
    std::unique_ptr<BoxMirror> mirror_;
    bool flushPosted_ = false;
};

}  // namespace torvane
