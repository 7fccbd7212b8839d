// Byte texts in the ANSI code page. Pure: no Win32, no globals, no I/O.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

using Text = std::string;
using TextList = std::vector<Text>;

// A double-byte character starts with a byte of 0x80 or above; that byte and the next one are one unit.
inline bool IsLeadByte(unsigned char c) { return c >= 0x80; }

// Length in bytes of the character that starts at text[at] (1 or 2, or 1 for a lead byte at the end).
inline size_t CharLength(std::string_view text, size_t at) {
    return (IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()) ? 2 : 1;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
inline bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
inline bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// A folder without the backslash or slash at its end, a drive's root ("D:\") excepted.
Text WithoutTrailingSlash(Text folder);

// Concatenation in the order given, no separator.
Text Join(std::initializer_list<std::string_view> parts);
// The texts with `separator` between each two.
Text JoinWith(const std::vector<Text>& parts, std::string_view separator);

// Whether two texts are equal but for the letter case of ASCII letters (what Windows does with names of
// environment variables, what hosts are).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The lines of a text, each without its CR LF or LF; a last line without an end counts too.
std::vector<std::string_view> SplitLines(std::string_view text);

// A full path (UTF-16) as the file functions take it past MAX_PATH: from 260 units on ("C:\..." or "\\server\..."),
// with the "\\?\" prefix ("\\?\UNC\" for a share) and backslashes for slashes, which that form needs; a shorter
// or relative path as it is.
std::u16string LongPathForm(std::u16string_view path);

// Percent-encoding of what is not printable ASCII (and of "%"), and its decoding: a UTF-8 text in a file of another
// code page. Decoding leaves a "%" that starts no pair of hex digits as it is.
Text EscapeNonAscii(std::string_view text);
Text UnescapeNonAscii(std::string_view text);

// A tag read as a decimal integer: leading blanks skipped, an optional sign, then digits up to the first other
// character. No digits read as 0; values beyond the 64-bit range saturate.
long long ParseDecimalTag(std::string_view tag);

struct FatalError {
    bool hasCode = false;
    long code = 0;
    Text message;  // empty: no message line
    int unit = 0;  // the failing place: which unit of the program and which site in it
    int site = 0;
};

// The text of the fatal error box, lines separated by CR LF.
Text FatalErrorText(const FatalError& error);

// "分配 %d 字节内存失败!" for the given byte count.
Text OutOfMemoryMessage(unsigned long long bytes);

// Text for HTML, in an element or an attribute's quotes: & < > " ' as entities.
Text HtmlEscape(std::string_view text);

// Why a program could not be started, for the end of a notice: "（错误 <code>：<system text>）", the system's
// text without its line end and closing full stop and with its "%1" naming `subject`; "（错误 <code>）" when
// the system has no text for the code.
Text StartErrorReason(unsigned long code, std::string_view systemText, std::string_view subject);

}  // namespace torvane
