#include "console/output_pump.h"

#include <algorithm>

#include "common/messages.h"
#include "common/ui.h"
#include "console/run_progress.h"

namespace torvane {

namespace {

// Every read is a round trip to the system; 64 KB keeps the pipe drained even when ffmpeg floods it.
constexpr DWORD kReadSize = 64 * 1024;
// The box keeps the run's first 64 KB (ffmpeg's input, streams and mapping) and its last 256 KB. Measured
// under Wine, an edit of a box of that size costs 15 to 30 ms plus about 0.6 ms per KB of text it inserts,
// so with slices of 8 K characters the window answers within about 50 ms however fast the output comes.
constexpr size_t kHeadBytes = 64 * 1024;
constexpr size_t kTailBytes = 256 * 1024;
constexpr size_t kSliceUnits = 8 * 1024;

struct PumpStart {
    std::shared_ptr<OutputSink> sink;
    UniqueHandle pipe;
    UniqueHandle log;
};

bool WriteAll(HANDLE file, const char* data, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// rclone's statistics, a line of JSON every second, become the run's progress (ProgressTracker) and stay in the
// log; in the box they would bury what rclone says of each file.
void DropStatistics(std::vector<ConsoleLine>& lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const ConsoleLine& line) {
                                   return line.text.rfind(u"{\"level\":", 0) == 0 &&
                                          line.text.find(u"\"stats\":{") != std::u16string::npos;
                               }),
                lines.end());
}

DWORD WINAPI PumpConsoleOutput(void* param) {
    std::unique_ptr<PumpStart> start(static_cast<PumpStart*>(param));
    std::vector<char> buffer(kReadSize);
    LineSplitter splitter(SystemOemCodePage(), kHeadBytes);
    ProgressTracker progress;
    auto onLineEnd = [&progress](std::string_view line) { progress.OnLine(line); };
    std::vector<ConsoleLine> lines;
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(start->pipe.get(), buffer.data(), kReadSize, &count, nullptr) || count == 0) break;
        // The log gets the output as it came, before anything is made of it.
        if (start->log && !WriteAll(start->log.get(), buffer.data(), count)) {
            start->log.reset();
            start->sink->LogLost();
        }
        lines.clear();
        splitter.Feed(std::string_view(buffer.data(), count), lines, onLineEnd);
        DropStatistics(lines);
        start->sink->Push(lines, splitter.Current(), progress);
    }
    lines.clear();
    splitter.Finish(lines);
    start->sink->Push(lines, u"", progress);
    start->sink->End();
    return 0;
}

std::u16string DecodeOem(std::string_view bytes) { return ToUtf16(bytes, GetOEMCP()); }

}  // namespace

OemCodePage SystemOemCodePage() {
    return {[](unsigned char c) { return IsDBCSLeadByteEx(GetOEMCP(), c) != FALSE; }, DecodeOem};
}

OutputSink::OutputSink(HWND notify, std::u16string logPath, const std::u16string& preface)
    : notify_(notify), doc_(kHeadBytes, kTailBytes) {
    if (logPath.empty())
        doc_.SetLogLost();
    else
        doc_.SetLogPath(std::move(logPath));
    if (!preface.empty()) doc_.AddNote(preface);
}

void OutputSink::NotifyLocked() {
    if (notified_ || detached_) return;
    notified_ = true;
    PostMessageA(notify_, WM_APP_OUTPUT_READY, 0, reinterpret_cast<LPARAM>(this));
}

void OutputSink::Push(std::vector<ConsoleLine>& lines, std::u16string current, const ProgressTracker& progress) {
    std::lock_guard<std::mutex> hold(lock_);
    if (detached_) return;
    for (ConsoleLine& line : lines) doc_.AddLine(std::move(line));
    doc_.SetCurrent(std::move(current));
    percent_ = progress.Percent();
    times_ = progress.Times();
    NotifyLocked();
}

void OutputSink::LogLost() {
    std::lock_guard<std::mutex> hold(lock_);
    doc_.SetLogLost();
    NotifyLocked();
}

void OutputSink::End() {
    std::lock_guard<std::mutex> hold(lock_);
    NotifyLocked();
}

void OutputSink::AddNote(const std::u16string& line) {
    std::lock_guard<std::mutex> hold(lock_);
    doc_.AddNote(line);
    NotifyLocked();
}

std::optional<BoxEdit> OutputSink::NextEdit(BoxMirror& mirror) {
    std::lock_guard<std::mutex> hold(lock_);
    auto edit = mirror.Next(doc_);
    if (!edit) notified_ = false;
    return edit;
}

std::optional<int> OutputSink::Percent() {
    std::lock_guard<std::mutex> hold(lock_);
    return percent_;
}

RunTimes OutputSink::Times() {
    std::lock_guard<std::mutex> hold(lock_);
    return times_;
}

std::u16string OutputSink::Text() {
    std::lock_guard<std::mutex> hold(lock_);
    return doc_.Render();
}

void OutputSink::Detach() {
    std::lock_guard<std::mutex> hold(lock_);
    detached_ = true;
}

UniqueHandle StartOutputPump(std::shared_ptr<OutputSink> sink, UniqueHandle readEnd, UniqueHandle log) {
    auto* start = new PumpStart{std::move(sink), std::move(readEnd), std::move(log)};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, PumpConsoleOutput, start, 0, &id);
    if (!thread) delete start;  // closes the pipe: the command's output is not shown, and it does not block on it
    return UniqueHandle(thread);
}

void ConsoleView::Show(HWND box, std::shared_ptr<OutputSink> sink) {
    if (sink_) sink_->Detach();
    box_ = box;
    sink_ = std::move(sink);
    mirror_ = std::make_unique<BoxMirror>(kSliceUnits);
    SetWindowTextW(box_, L"");
}

void ConsoleView::Step() {
    if (!sink_ || !box_ || !IsWindow(box_)) return;
    auto edit = sink_->NextEdit(*mirror_);
    if (!edit) return;
    SendMessageW(box_, EM_SETSEL, edit->start, edit->end);
    SendMessageW(box_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(edit->text.c_str()));
    // An edit before the end leaves the caret there; the box follows the end of the output.
    size_t length = mirror_->Length();
    if (edit->start + edit->text.size() != length) {
        SendMessageW(box_, EM_SETSEL, length, length);
        SendMessageW(box_, EM_SCROLLCARET, 0, 0);
    }
    if (!flushPosted_) {
        flushPosted_ = true;
        PostMessageA(window_, WM_APP_OUTPUT_FLUSH, 0, 0);
    }
}

void ConsoleView::OnReady(OutputSink* sink) {
    // While a flush is on its way the news waits for it; it is never lost, as the sink is only told again
    // once an edit finds the box caught up.
    if (sink != sink_.get() || flushPosted_) return;
    Step();
}

void ConsoleView::OnFlush() {
    flushPosted_ = false;
    Step();
}

void ConsoleView::AddNote(const std::u16string& line) {
    if (sink_) sink_->AddNote(line);
}

std::optional<int> ConsoleView::Percent() { return sink_ ? sink_->Percent() : std::nullopt; }

RunTimes ConsoleView::Times() { return sink_ ? sink_->Times() : RunTimes{}; }

std::u16string ConsoleView::Text() { return sink_ ? sink_->Text() : u""; }

void ConsoleView::Detach() {
    if (sink_) sink_->Detach();
    sink_.reset();
    box_ = nullptr;
}

}  // namespace torvane
