#include "console/console_document.h"

#include <algorithm>

namespace torvane {

namespace {

std::u16string Decimal(uint64_t n) {
    std::u16string s;
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n);
    return s;
}

bool EndsLine(const std::u16string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0; }

// The end of a slice of at most `limit` units from `from`, never between the two halves of a surrogate pair.
size_t SliceEnd(const std::u16string& text, size_t from, size_t limit) {
    size_t end = std::min(text.size(), from + limit);
    if (end < text.size() && end > from && text[end] >= 0xDC00 && text[end] <= 0xDFFF) --end;
    return end;
}

}  // namespace

void ConsoleDocument::AddNote(const std::u16string& text) {
    std::u16string line = (endsLine_ ? u"" : u"\r\n") + text + u"\r\n";
    AddLine({line, line.size()});
}

void ConsoleDocument::AddLine(ConsoleLine line) {
    endsLine_ = EndsLine(line.text);
    if (!headFull_ && headBytes_ + line.bytes <= headLimit_) {
        head_ += line.text;
        headBytes_ += line.bytes;
        return;
    }
    headFull_ = true;
    uint64_t units = line.text.size();
    tail_.push_back({std::move(line.text), unitsTotal_, bytesTotal_});
    unitsTotal_ += units;
    bytesTotal_ += line.bytes;
    ++nextSeq_;
    // The newest line always stays, however long.
    while (tail_.size() > 1 && bytesTotal_ - tail_.front().bytesBefore > tailLimit_) {
        tail_.pop_front();
        ++firstSeq_;
    }
}

uint64_t ConsoleDocument::UnitsBefore(uint64_t seq) const { return seq == nextSeq_ ? unitsTotal_ : Line(seq).unitsBefore; }

uint64_t ConsoleDocument::BytesBefore(uint64_t seq) const { return seq == nextSeq_ ? bytesTotal_ : Line(seq).bytesBefore; }

std::u16string ConsoleDocument::Marker(uint64_t omittedBytes) const {
    if (omittedBytes == 0) return u"";
    std::u16string text = EndsLine(head_) || head_.empty() ? u"" : u"\r\n";
    text += u"……（此处省略 " + Decimal(omittedBytes / 1024) + u" KB，";
    text += logLost_ || logPath_.empty() ? u"完整输出未能保存" : u"完整输出见 " + logPath_;
    text += u"）……\r\n";
    return text;
}

std::u16string ConsoleDocument::Render() const {
    std::u16string text = head_ + Marker(tail_.empty() ? 0 : tail_.front().bytesBefore);
    for (const TailLine& line : tail_) text += line.text;
    return text + current_;
}

std::u16string BoxMirror::Lines(const ConsoleDocument& doc, uint64_t from, uint64_t to) const {
    std::u16string text;
    for (uint64_t seq = from; seq < to; ++seq) text += doc.Line(seq).text;
    return text;
}

uint64_t BoxMirror::FitFrom(const ConsoleDocument& doc, uint64_t lowest, uint64_t to) const {
    uint64_t from = to - 1;
    while (from > lowest && doc.UnitsBefore(to) - doc.UnitsBefore(from - 1) <= slice_) --from;
    return from;
}

void BoxMirror::ShowFrom(const ConsoleDocument& doc, uint64_t seq) {
    first_ = seq;
    firstUnits_ = doc.UnitsBefore(seq);
    firstBytes_ = doc.BytesBefore(seq);
}

std::optional<BoxEdit> BoxMirror::Next(const ConsoleDocument& doc) {
    // The head first: it never changes once shown, and while it is shown the box is short, so its slices go in
    // cheaply at the end. (Put in later, before a long tail, each slice would cost the window several times as
    // much.)
    // The head grows only while there is no tail, so the box shows nothing after it but the current line. That
    // line goes with the edit: left below new head lines, an old progress report would show after the lines
    // that followed it. It comes back with the head's last slice.
    if (headShown_ < doc.head_.size()) {
        size_t end = SliceEnd(doc.head_, headShown_, slice_);
        BoxEdit edit{headShown_, End(), doc.head_.substr(headShown_, end - headShown_)};
        headShown_ = end;
        current_ = headShown_ == doc.head_.size() && end_ == doc.nextSeq_ ? doc.current_ : u"";
        edit.text += current_;
        return edit;
    }
    uint64_t pendingFrom = std::max(end_, doc.firstSeq_);
    uint64_t pendingUnits = doc.unitsTotal_ - doc.UnitsBefore(pendingFrom);
    // Lines the box has not shown were dropped, or more came than a slice holds: show the newest lines in
    // place of everything after the head; the lines before them are filled in once the output pauses.
    if (pendingFrom > end_ || pendingUnits > slice_) {
        uint64_t from = FitFrom(doc, pendingFrom, doc.nextSeq_);
        BoxEdit edit{MarkerStart(), End(), u""};
        ShowFrom(doc, from);
        end_ = doc.nextSeq_;
        endUnits_ = doc.unitsTotal_;
        marker_ = doc.Marker(firstBytes_);
        current_ = doc.current_;
        edit.text = marker_ + Lines(doc, from, end_) + current_;
        return edit;
    }
    // Shown lines the document has dropped leave the box; the marker counts them.
    if (first_ < doc.firstSeq_) {
        BoxEdit edit{MarkerStart(), TailStart() + static_cast<size_t>(doc.UnitsBefore(doc.firstSeq_) - firstUnits_), u""};
        ShowFrom(doc, doc.firstSeq_);
        marker_ = doc.Marker(firstBytes_);
        edit.text = marker_;
        return edit;
    }
    if (pendingUnits > 0 || current_ != doc.current_) {
        BoxEdit edit{CurrentStart(), End(), Lines(doc, end_, doc.nextSeq_) + doc.current_};
        end_ = doc.nextSeq_;
        endUnits_ = doc.unitsTotal_;
        current_ = doc.current_;
        return edit;
    }
    // Filling in: the lines just before the first one shown, a slice at a time, right after the marker.
    if (first_ > doc.firstSeq_) {
        uint64_t from = FitFrom(doc, doc.firstSeq_, first_);
        BoxEdit edit{MarkerStart(), TailStart(), u""};
        std::u16string lines = Lines(doc, from, first_);
        ShowFrom(doc, from);
        marker_ = doc.Marker(firstBytes_);
        edit.text = marker_ + lines;
        return edit;
    }
    std::u16string marker = doc.Marker(firstBytes_);
    if (marker != marker_) {
        BoxEdit edit{MarkerStart(), TailStart(), marker};
        marker_ = std::move(marker);
        return edit;
    }
    return std::nullopt;
}

}  // namespace torvane
