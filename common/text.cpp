/*
 * Byte-text helpers: joining, splitting, comparing, percent escaping, number parsing and long-path
 * prefixing, plus the building of the program's error texts from their parts. None keeps state
 * between calls; each works on its arguments and returns a new text or views into the one given.
 */
#include "common/text.h"

#include <climits>

namespace torvane {

Text WithoutTrailingSlash(Text folder) {
    // Only a text longer than three bytes loses its slash, so a drive root such as "D:\" keeps it,
    // while "C:\a\" becomes "C:\a".
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

Text Join(std::initializer_list<std::string_view> parts) {
    size_t total = 0;
    for (auto p : parts) total += p.size();
    Text out;
    out.reserve(total);
    for (auto p : parts) out.append(p.data(), p.size());
    return out;
}

Text JoinWith(const std::vector<Text>& parts, std::string_view separator) {
    Text out;
    // The first part goes in bare and each later one follows the separator, so a single part gives
    // no separator and no parts give an empty text.
    for (size_t i = 0; i < parts.size(); ++i) out += i == 0 ? parts[i] : Join({separator, parts[i]});
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // A CR is dropped only just before the LF, so CR LF lines and LF lines come out alike. A
        // text ending in LF yields no empty last line, because the loop stops at the end, but
        // "a\n\nb" keeps its empty middle line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::u16string LongPathForm(std::u16string_view path) {
    bool full = path.size() > 2 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    // A path already starting "\\?" is neither full nor a share here, so it is returned as it is.
    bool share = path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?';
    if (path.size() < 260 || !(full || share)) return std::u16string(path);
    std::u16string out(path);
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    // A share loses its two leading backslashes, so "\\server\x" becomes "\\?\UNC\server\x".
    return share ? u"\\\\?\\UNC\\" + out.substr(2) : u"\\\\?\\" + out;
}

Text EscapeNonAscii(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    Text out;
    for (unsigned char c : text) {
        // Bytes outside printable ASCII, and "%" itself so that decoding is unambiguous, become
        // "%" followed by two upper-case hex digits; the byte 0xE4, for example, becomes "%E4".
        if (c >= 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Text UnescapeNonAscii(std::string_view text) {
    Text out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text, so a trailing "%" or "%4" is copied through
        // unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

long long ParseDecimalTag(std::string_view tag) {
    size_t i = 0;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    bool negative = false;
    if (i < tag.size() && (tag[i] == '+' || tag[i] == '-')) negative = tag[i++] == '-';
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(tag[i] - '0');
        // The bound is tested before multiplying, so value * 10 + digit never passes LLONG_MAX.
        // Once it would, the remaining digits are still consumed but ignored.
        if (value > (static_cast<unsigned long long>(LLONG_MAX) - digit) / 10) overflow = true;
        if (!overflow) value = value * 10 + digit;
    }
    // Saturation keeps the sign: "-99999999999999999999" gives LLONG_MIN.
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

Text FatalErrorText(const FatalError& error) {
    const std::string_view crlf = "\r\n";
    Text text = "运行时出错!";
    // Each optional section comes after a blank line made of two CR LFs. The place line is always
    // present, with unit and site joined by a hyphen, as in "3-12".
    if (error.hasCode) text += Join({crlf, crlf, "错误代码：", std::to_string(error.code)});
    if (!error.message.empty()) text += Join({crlf, crlf, "错误信息：", error.message});
    text += Join({crlf, crlf, "出错位置：", std::to_string(error.unit), "-", std::to_string(error.site)});
    return text;
}

Text OutOfMemoryMessage(unsigned long long bytes) { return Join({"分配 ", std::to_string(bytes), " 字节内存失败!"}); }

Text StartErrorReason(unsigned long code, std::string_view systemText, std::string_view subject) {
    Text text(systemText);
    for (;;) {
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        } else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "。") == 0) {
            text.resize(text.size() - 2);
        } else {
            break;
        }
    }
    // The search resumes after the inserted subject, so a subject that itself contains "%1" is not
    // replaced again.
    for (size_t at = text.find("%1"); at != Text::npos; at = text.find("%1", at + subject.size()))
        text.replace(at, 2, subject);
    Text reason = "（错误 " + std::to_string(code);
    // With no system text, only the code is shown, as in "（错误 5）".
    if (!text.empty()) reason += "：" + text;
    return reason + "）";
}

Text HtmlEscape(std::string_view text) {
    Text out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace torvane
