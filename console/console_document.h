// What the run box holds, and how to bring the box there in steps small enough for the window. Pure.
//
// The document keeps a run's first output whole (the head: ffmpeg's input, streams and mapping) and its most
// recent output up to a bound (the tail), with one marker line between them that says how much was left out
// and where the complete output is. The mirror knows what the box shows and plans one edit at a time: each is
// one replacement of a range of the box's text, never larger than a slice, so the window answers between
// them however fast the output comes. The head goes in first; then, when output comes faster than the box takes
// it, the mirror skips ahead to the newest lines (the box shows the last line at once), and fills in the lines
// before them when the output pauses.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/console_lines.h"

namespace torvane {

class ConsoleDocument {
public:
    ConsoleDocument(size_t headBytes, size_t tailBytes) : headLimit_(headBytes), tailLimit_(tailBytes) {}

    void AddLine(ConsoleLine line);
    // A line of the program's own below the output, on a line of its own even after an unfinished last line
    // (cmd's prompt, which the output ends with).
    void AddNote(const std::u16string& text);
    void SetCurrent(std::u16string text) { current_ = std::move(text); }
    // Where the complete output is kept; empty once it could not be kept.
    void SetLogPath(std::u16string path) { logPath_ = std::move(path); }
    void SetLogLost() {
        logPath_.clear();
        logLost_ = true;
    }

    // The marker line for `omittedBytes` left out (none for 0), after a head that may end in mid-line.
    std::u16string Marker(uint64_t omittedBytes) const;
    // Everything the box shows once it has caught up.
    std::u16string Render() const;

private:
    friend class BoxMirror;
    struct TailLine {
        std::u16string text;
        uint64_t unitsBefore, bytesBefore;  // of all tail lines ever added before this one
    };
    uint64_t UnitsBefore(uint64_t seq) const;
    uint64_t BytesBefore(uint64_t seq) const;
    const TailLine& Line(uint64_t seq) const { return tail_[static_cast<size_t>(seq - firstSeq_)]; }

    size_t headLimit_, tailLimit_;
    std::u16string head_;
    size_t headBytes_ = 0;
    bool headFull_ = false;
    std::deque<TailLine> tail_;
    uint64_t firstSeq_ = 0, nextSeq_ = 0;  // tail_ holds the lines numbered [firstSeq_, nextSeq_)
    uint64_t unitsTotal_ = 0, bytesTotal_ = 0;
    std::u16string current_;
    bool endsLine_ = true;  // whether the last line added ended with a line end
    std::u16string logPath_;
    bool logLost_ = false;
};

// One edit of the box: the text in [start, end) (in UTF-16 units) is replaced by `text`.
struct BoxEdit {
    size_t start = 0, end = 0;
    std::u16string text;
};

class BoxMirror {
public:
    explicit BoxMirror(size_t sliceUnits) : slice_(sliceUnits) {}

    // The next edit that brings the box closer to the document, already counted as done; none when the box
    // shows the document.
    std::optional<BoxEdit> Next(const ConsoleDocument& doc);
    // The length of the box's text as the edits so far leave it.
    size_t Length() const { return End(); }

private:
    size_t MarkerStart() const { return headShown_; }
    size_t TailStart() const { return headShown_ + marker_.size(); }
    size_t CurrentStart() const { return TailStart() + static_cast<size_t>(endUnits_ - firstUnits_); }
    size_t End() const { return CurrentStart() + current_.size(); }
    std::u16string Lines(const ConsoleDocument& doc, uint64_t from, uint64_t to) const;
    void ShowFrom(const ConsoleDocument& doc, uint64_t seq);
    // The first line from which the lines up to `to` fit in a slice; at least the line before `to`.
    uint64_t FitFrom(const ConsoleDocument& doc, uint64_t lowest, uint64_t to) const;

    size_t slice_;
    size_t headShown_ = 0;
    std::u16string marker_;
    // The box shows the tail lines [first_, end_); the unit and byte counts are those before each end.
    uint64_t first_ = 0, end_ = 0;
    uint64_t firstUnits_ = 0, endUnits_ = 0, firstBytes_ = 0;
    std::u16string current_;
};

}  // namespace torvane
