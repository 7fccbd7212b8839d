/*
 * Turns raw console output into display lines, decoding each line as ASCII, UTF-8 or OEM depending
 * on its bytes. Feed collects bytes into the unfinished line: LF ends it, a lone CR makes what
 * follows replace it, and a line that reaches kMaxLineBytes is broken off. Each finished line goes
 * through Commit, which picks its kind and may split it where the head bound falls. Emit decodes
 * it and counts its bytes in committed_. Current decodes the unfinished line without its
 * incomplete last character.
 */
#include "console/console_lines.h"

namespace torvane {

namespace {

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the sequence a UTF-8 lead byte starts, and the range its second byte must fall in; 0 for a
// byte that cannot start a sequence.
struct Utf8Lead {
    size_t length;
    unsigned char low, high;
};

// The narrowed second-byte ranges reject overlong forms, surrogates and values above U+10FFFF; for
// example E0 80 would encode a value below U+0800, so E0 needs A0 to BF.
Utf8Lead LeadOf(unsigned char c) {
    if (c < 0x80) return {1, 0, 0};
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
    if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
    if (c == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

// Only the second byte is checked against the lead's range; later bytes only need to be
// continuations. With allowCut, E4 B8 at the end passes, because the input runs out before
// anything is wrong.
bool IsValidUtf8(std::string_view bytes, bool allowCut) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        Utf8Lead lead = LeadOf(c);
        if (lead.length == 0) return false;
        for (size_t k = 1; k < lead.length; ++k) {
            if (i + k >= bytes.size()) return allowCut;
            auto t = static_cast<unsigned char>(bytes[i + k]);
            if (k == 1 ? (t < lead.low || t > lead.high) : !IsContinuation(t)) return false;
        }
        i += lead.length;
    }
    return true;
}

// A byte that cannot start a sequence is passed through as the code point of the same value. Above
// U+FFFF a surrogate pair is produced: U+1F600 minus 0x10000 is 0xF600, giving D83D and then DE00.
std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        size_t n = LeadOf(c).length;
        if (n == 0) n = 1;
        if (i + n > bytes.size()) break;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

bool HasHighByte(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

LineSplitter::LineSplitter(OemCodePage oem, size_t headBytes) : oem_(std::move(oem)), headBytes_(headBytes) {}

// A line with no byte at or above 0x80 is ASCII even if OEM would also decode it.
LineSplitter::Kind LineSplitter::KindOf(std::string_view line, bool cut) const {
    if (!HasHighByte(line)) return Kind::Ascii;
    return IsValidUtf8(line, cut) ? Kind::Utf8 : Kind::Oem;
}

std::u16string LineSplitter::Decode(std::string_view bytes, Kind kind) const {
    switch (kind) {
    case Kind::Ascii: return Widen(bytes);
    case Kind::Utf8: return DecodeUtf8(bytes);
    case Kind::Oem: break;
    }
    return oem_.decode(bytes);
}

// Returns the largest character boundary at or below limit. OEM has to walk forward from the
// start, because a trail byte can't be told from a lead byte when scanning backwards.
size_t LineSplitter::Boundary(std::string_view line, size_t limit, Kind kind) const {
    if (limit >= line.size()) return line.size();
    if (kind == Kind::Ascii) return limit;
    if (kind == Kind::Utf8) {
        size_t i = limit;
        while (i > 0 && IsContinuation(static_cast<unsigned char>(line[i]))) --i;
        return i;
    }
    size_t i = 0;
    while (i < line.size()) {
        size_t n = (oem_.isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    return i;
}

// bytes counts the whole line end, so CR CR LF adds 3 bytes, but the text gets a single CR LF.
void LineSplitter::Emit(std::string_view bytes, Kind kind, size_t endBytes, std::vector<ConsoleLine>& lines) {
    ConsoleLine line{Decode(bytes, kind), bytes.size() + endBytes};
    if (endBytes > 0) line.text += u"\r\n";
    committed_ += line.bytes;
    lines.push_back(std::move(line));
}

// The kind is chosen for the whole line before any cut, so both pieces decode the same way. For
// example, with headBytes 100, committed 90 and a 30-byte line, the pieces are 10 and 20 bytes.
void LineSplitter::Commit(std::string_view bytes, size_t endBytes, std::vector<ConsoleLine>& lines) {
    Kind kind = KindOf(bytes, false);
    if (committed_ < headBytes_ && committed_ + bytes.size() > headBytes_) {
        size_t cut = Boundary(bytes, headBytes_ - committed_, kind);
        if (cut > 0) {
            Emit(bytes.substr(0, cut), kind, 0, lines);
            bytes.remove_prefix(cut);
        }
    }
    Emit(bytes, kind, endBytes, lines);
}

void LineSplitter::Feed(std::string_view bytes, std::vector<ConsoleLine>& lines,
                        const std::function<void(std::string_view)>& onLineEnd) {
    for (char c : bytes) {
        if (c == '\0') continue;  // shows as nothing in a console; it must not hide what follows
        if (c == '\r') {
            // Only the first CR after some text reports the line, so CR LF reports it once.
            if (!pendingCr_ && !line_.empty() && onLineEnd) onLineEnd(line_);
            ++pendingCr_;
            continue;
        }
        if (c == '\n') {
            if (!pendingCr_ && !line_.empty() && onLineEnd) onLineEnd(line_);
            // The line end is every pending CR plus the LF: "\r\r\n" makes it 3 bytes.
            Commit(line_, pendingCr_ + 1, lines);
            line_.clear();
            pendingCr_ = 0;
            continue;
        }
        if (pendingCr_) {
            line_.clear();  // a lone CR: what follows replaces the line
            pendingCr_ = 0;
        }
        line_ += c;
        if (line_.size() >= kMaxLineBytes) {
            // cut is true here, so a UTF-8 line broken inside a character stays UTF-8, and the
            // unfinished character is carried over into line_.
            Kind kind = KindOf(line_, true);
            size_t cut = WholeChars(line_, kind);
            if (cut == 0) cut = line_.size();
            Emit(std::string_view(line_).substr(0, cut), kind, 0, lines);
            line_.erase(0, cut);
        }
    }
}

void LineSplitter::Finish(std::vector<ConsoleLine>& lines) {
    if (!line_.empty()) Commit(line_, 0, lines);
    line_.clear();
    pendingCr_ = 0;
}

// For "…E4 B8", start backs up to E4, whose sequence needs 3 bytes but only 2 are there, so the
// length ends before E4.
size_t LineSplitter::WholeChars(std::string_view line, Kind kind) const {
    if (kind == Kind::Ascii) return line.size();
    if (kind == Kind::Utf8) {
        // Back to the start of the last sequence; it counts if it is complete.
        size_t start = line.size();
        while (start > 0 && IsContinuation(static_cast<unsigned char>(line[start - 1]))) --start;
        if (start == 0) return line.size();
        --start;
        return start + LeadOf(static_cast<unsigned char>(line[start])).length <= line.size() ? line.size() : start;
    }
    // A lead byte that ends the line so far waits for its trail byte.
    size_t i = 0;
    while (i < line.size()) {
        bool lead = oem_.isLeadByte(static_cast<unsigned char>(line[i]));
        if (lead && i + 1 == line.size()) return i;
        i += lead ? 2 : 1;
    }
    return line.size();
}

// cut is true so that a UTF-8 character still arriving does not make the line decode as OEM.
std::u16string LineSplitter::Current() const {
    Kind kind = KindOf(line_, true);
    return Decode(std::string_view(line_).substr(0, WholeChars(line_, kind)), kind);
}

}  // namespace torvane
