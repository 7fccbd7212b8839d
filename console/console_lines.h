// Turning what the interpreter writes into the lines a console would show. Pure.
//
// cmd.exe writes in the OEM code page, ffmpeg in UTF-8, and both reach us through one pipe, so each line is
// decoded on its own: a line that is valid UTF-8 and holds a byte of 0x80 or above is UTF-8, any other is OEM.
// Line ends are those of a console: CR LF and a lone LF end a line; a lone CR returns to the start of the
// line, so what follows replaces it (ffmpeg's progress report updates in place).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The OEM code page as the pure code needs it: which bytes start a double-byte character, and how whole
// characters decode. The Win32 side binds it to GetOEMCP(); tests bind it to a small table.
struct OemCodePage {
    std::function<bool(unsigned char)> isLeadByte;
    std::function<std::u16string(std::string_view)> decode;
};

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF). With
// `allowCut`, a sequence that is unfinished at the very end but well-formed so far is accepted.
bool IsValidUtf8(std::string_view bytes, bool allowCut = false);
// Decodes well-formed UTF-8; an unfinished sequence at the end is left out.
std::u16string DecodeUtf8(std::string_view bytes);
bool HasHighByte(std::string_view bytes);

// One finished line (or piece of one) as the run box shows it.
struct ConsoleLine {
    std::u16string text;  // ends in CR LF when the output ended it
    size_t bytes = 0;     // the bytes of output it stands for, its line end included
};

class LineSplitter {
public:
    // A line that reaches kMaxLineBytes without an end is broken there, as a console wraps it, so that no
    // single line costs the window more than a slice.
    static constexpr size_t kMaxLineBytes = 4096;

    // `headBytes`: the line that crosses this many bytes of finished output is cut there (at a character
    // boundary), so that the run box's head ends exactly where its bound says.
    LineSplitter(OemCodePage oem, size_t headBytes);

    // Takes one read. Lines it finishes are appended to `lines`. Every line ended by CR or LF is also handed,
    // as its raw bytes, to `onLineEnd` (for the progress parser), when given.
    void Feed(std::string_view bytes, std::vector<ConsoleLine>& lines,
              const std::function<void(std::string_view)>& onLineEnd = nullptr);
    // The end of the output: an unfinished line becomes a finished one, without a line end.
    void Finish(std::vector<ConsoleLine>& lines);

    // The unfinished line as it shows now: its whole characters, an unfinished last one held back.
    std::u16string Current() const;

private:
    enum class Kind { Ascii, Utf8, Oem };
    Kind KindOf(std::string_view line, bool cut) const;
    std::u16string Decode(std::string_view bytes, Kind kind) const;
    size_t Boundary(std::string_view line, size_t limit, Kind kind) const;
    // The length of the line's whole characters, an unfinished last one left out.
    size_t WholeChars(std::string_view line, Kind kind) const;
    void Commit(std::string_view bytes, size_t endBytes, std::vector<ConsoleLine>& lines);
    void Emit(std::string_view bytes, Kind kind, size_t endBytes, std::vector<ConsoleLine>& lines);

    OemCodePage oem_;
    size_t headBytes_;
    size_t committed_ = 0;  // bytes of output in finished lines so far
    std::string line_;      // the unfinished line's bytes
    size_t pendingCr_ = 0;  // CRs seen since the last byte of the line
};

}  // namespace torvane
