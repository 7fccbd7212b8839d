/*
 * Finds subtitles for a video, reads them and writes them out as WebVTT for HLS. ChooseSubtitles
 * gathers files named after the MP4 beside it (through SubtitleFileOf and LanguageOf) and the text
 * streams inside it, keeping one source per language tag. DetectEncoding and Utf16BytesToUtf8
 * settle a file's encoding, and ParseSubtitles turns SRT, ASS or WebVTT into cues in milliseconds,
 * which FitCues trims to the video. WebVttFile and SubtitlePlaylist write each language's file and
 * one-segment playlist, WithSubtitles adds the renditions to the master playlist and
 * SubtitleRenditions reads them back; FirstVideoPts gives the timestamp the VTT file is tied to.
 */
#include "jobs/subtitles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "jobs/previews.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

// Only A-Z change, so bytes above 0x7F pass through untouched.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Text LowerText(std::string_view s) {
    Text out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// Writes the code point as one to four bytes by range: U+4E2D, below 0x10000, gives E4 B8 AD.
void AppendUtf8(Text& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A time of the forms the formats write: "01:02:03,456" (SRT), "1:02:03.45" (ASS, hundredths), "02:03.456"
// (WebVTT without hours). None for anything else, or a time of more than 9999 hours.
std::optional<long long> ReadTime(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // Up to three colon-separated parts; with two they are minutes and seconds.
    long long parts[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (count < 3) {
        size_t digits = 0;
        long long value = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 7) value = value * 10 + (s[i++] - '0'), ++digits;
        if (digits == 0) return std::nullopt;
        parts[count++] = value;
        if (i < s.size() && s[i] == ':') {
            ++i;
            continue;
        }
        break;
    }
    // One number alone, such as "5.0", is not a time.
    if (count < 2) return std::nullopt;
    long long fraction = 0;
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        ++i;
        int digits = 0;
        // The first fraction digit counts hundreds of milliseconds, so ".45" (ASS) gives 450 and
        // ",456" gives 456; digits past the third are read but ignored.
        long long scale = 100;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (digits < 3) fraction += (s[i] - '0') * scale, scale /= 10;
            ++digits, ++i;
        }
        if (digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // Example: "1:02:03.45" gives parts 1, 2, 3 and fraction 450, so ((1 x 60 + 2) x 60 + 3) x
    // 1000 + 450 = 3723450 ms; "02:03.456" has two parts, so hours are 0 and it gives 123456.
    long long hours = count == 3 ? parts[0] : 0, minutes = parts[count - 2], seconds = parts[count - 1];
    if (hours > 9999 || minutes > 59 || seconds > 59) return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}

// "start --> end" (SRT, WebVTT; settings after the end time ignored).
std::optional<std::pair<long long, long long>> ReadTiming(std::string_view line) {
    // The end time runs from the first non-space after the arrow to the next blank: "00:00:01,000
    // --> 00:00:02,500 align:start" gives 1000 and 2500; ReadTime trims the start time's own
    // blanks.
    size_t arrow = line.find("-->");
    if (arrow == std::string_view::npos) return std::nullopt;
    std::string_view after = line.substr(arrow + 3);
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    size_t end = after.find_first_of(" \t");
    auto from = ReadTime(line.substr(0, arrow));
    auto to = ReadTime(after.substr(0, end));
    if (!from || !to) return std::nullopt;
    return std::make_pair(*from, *to);
}

// LF, CR and CR LF each end a line; the piece after the last break is always added, so text ending
// in a break yields a final empty line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // A CR directly followed by LF is one break, so CR LF files get no empty line between
            // each pair of lines.
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    return lines;
}

// True for an empty line too, which ends an SRT cue.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// SRT's and WebVTT's cue text: the tags b, i, u kept (their case and attributes dropped), any other tag dropped
// (font colours, positions), the rest escaped.
Text CueMarkup(std::string_view text) {
    Text out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            size_t close = text.find('>', i);
            // A '<' with no '>' after it is plain text.
            if (close == std::string_view::npos) {
                out += "&lt;";
                ++i;
                continue;
            }
            // The name ends at a blank, a dot or '=', and case is dropped: "<B>" gives name "b",
            // "<font color=red>" gives "font".
            Text tag = LowerText(text.substr(i + 1, close - i - 1));
            bool ending = !tag.empty() && tag[0] == '/';
            Text name = tag.substr(ending ? 1 : 0, tag.find_first_of(" .=", ending ? 1 : 0) - (ending ? 1 : 0));
            // Only b, i and u survive, rebuilt without attributes: "<B>" and "</I>" become "<b>"
            // and "</i>", while any other name of letters and digits, such as "font", is dropped
            // with its tag.
            if (name == "b" || name == "i" || name == "u") out += Join({"<", ending ? "/" : "", name, ">"});
            else if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != Text::npos)
                out += EscapeCueText(text.substr(i, close - i + 1));  // "<3" and the like: text
            // Either way the scan resumes after the '>'; an empty name or one with other
            // characters, such as "<>" or "<-- x>", was kept as escaped text.
            i = close + 1;
            continue;
        }
        if (c == '&') {
            // An entity already written stays one; a bare & is escaped.
            size_t semi = text.find(';', i);
            // Only these six entities pass unchanged; anything else after '&' is escaped, so
            // "&copy;" becomes "&amp;copy;".
            std::string_view entity = semi == std::string_view::npos ? "" : text.substr(i, semi - i + 1);
            if (entity == "&amp;" || entity == "&lt;" || entity == "&gt;" || entity == "&nbsp;" || entity == "&lrm;" ||
                entity == "&rlm;") {
                out += Text(entity);
                i = semi + 1;
                continue;
            }
            out += "&amp;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// Whether a cue's text shows anything once its tags are gone.
bool ShowsText(std::string_view markup) {
    // Characters between '<' and '>' are skipped, so "<i> </i>" shows nothing, while an entity
    // such as "&nbsp;" counts as text.
    bool inTag = false;
    for (char c : markup) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag && c != ' ' && c != '\n' && c != '\t') return true;
    }
    return false;
}

}  // namespace

std::optional<SubtitleFile> SubtitleFileOf(std::string_view mp4Base, std::string_view fileName) {
    Text name = LowerText(fileName), base = LowerText(mp4Base);
    // Name and base are compared without ASCII case, and the name must go on with a dot and at
    // least one more character: for base "movie", "Movie.zh.srt" passes and "movie2.srt" does not.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return std::nullopt;
    std::string_view rest = std::string_view(name).substr(base.size() + 1);
    size_t dot = rest.rfind('.');
    // The text after the last dot is the format; with no further dot the whole rest is, as in
    // "movie.srt", and no tag is set.
    std::string_view extension = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    SubtitleFile file;
    if (extension == "srt") file.format = SubtitleFormat::Srt;
    else if (extension == "ass" || extension == "ssa") file.format = SubtitleFormat::Ass;
    else if (extension == "vtt") file.format = SubtitleFormat::Vtt;
    else return std::nullopt;
    if (dot != std::string_view::npos) {
        // The tag comes from the original name, keeping its case ("Movie.ZH.srt" gives "ZH"); dot
        // counts from the start of rest, so it is the tag's length.
        std::string_view tag = std::string_view(fileName).substr(base.size() + 1, dot);
        // A tag of 1 to 16 letters, '-' or '_' passes; "movie.en.forced.srt" has tag "en.forced",
        // whose dot refuses the file.
        if (tag.empty() || tag.size() > 16 || tag.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_") !=
                                                  std::string_view::npos)
            return std::nullopt;
        file.tag = Text(tag);
    }
    return file;
}

SubtitleLanguage LanguageOf(std::string_view tag, std::string_view fallback) {
    // Case and '_' are evened out before matching, so "ZH_CN" matches "zh-cn" and gives "zh-Hans".
    Text t = LowerText(tag);
    for (char& c : t)
        if (c == '_') c = '-';
    struct Known {
        std::initializer_list<const char*> tags;
        const char *code, *name;
    } known[] = {
        {{"zh", "chs", "sc", "zh-cn", "zh-hans", "zh-sg", "chi", "zho", "gb", u8"简体"}, "zh-Hans", u8"简体中文"},
        {{"cht", "tc", "zh-tw", "zh-hk", "zh-hant", "big5", u8"繁體"}, "zh-Hant", u8"繁體中文"},
        {{"en", "eng", "en-us", "en-gb"}, "en", "English"},
        {{"ja", "jpn", "jp"}, "ja", u8"日本語"},
        {{"ko", "kor", "kr"}, "ko", u8"한국어"},
    };
    for (const Known& k : known)
        for (const char* name : k.tags)
            if (t == name) return {k.code, k.name};
    // An empty or "und" tag gets code "und" and the caller's fallback name; any other unknown tag
    // is used as given, case kept, for both code and name.
    if (t.empty() || t == "und") return {"und", Text(fallback)};
    return {Text(tag), Text(tag)};
}

bool IsUtf8(std::string_view b) {
    size_t i = 0;
    while (i < b.size()) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        // n is the number of continuation bytes the lead byte announces; 99 marks a byte that
        // cannot lead, such as a stray 80-BF or F8-FF.
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 99;
        // Leads C0 and C1 could only encode ASCII in two bytes and leads above F4 pass U+10FFFF; a
        // sequence cut off by the end also fails.
        if (n == 99 || (n == 1 && c < 0xC2) || (n == 3 && c > 0xF4) || i + n >= b.size()) return false;
        unsigned long cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(b[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong three- and four-byte forms, UTF-16 surrogates and values above U+10FFFF are
        // refused, so only shortest valid forms pass.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

namespace {

// Whether bytes read as GB18030: ASCII, two-byte pairs (lead 81-FE, trail 40-7E or 80-FE) and four-byte sequences
// (81-FE, 30-39, 81-FE, 30-39).
bool IsGb18030(std::string_view b) {
    size_t i = 0;
    auto in = [](unsigned char c, int lo, int hi) { return c >= lo && c <= hi; };
    while (i < b.size()) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A lead byte with nothing after it fails.
        if (!in(c, 0x81, 0xFE) || i + 1 >= b.size()) return false;
        unsigned char d = static_cast<unsigned char>(b[i + 1]);
        // A second byte in 40-7E or 80-FE makes a pair; 30-39 starts a four-byte sequence, which
        // needs all four bytes present and in range.
        if (in(d, 0x40, 0x7E) || in(d, 0x80, 0xFE)) {
            i += 2;
        } else if (in(d, 0x30, 0x39) && i + 3 < b.size() && in(static_cast<unsigned char>(b[i + 2]), 0x81, 0xFE) &&
                   in(static_cast<unsigned char>(b[i + 3]), 0x30, 0x39)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Control characters a text file does not hold (NUL and the like): a binary file.
bool HasBinaryBytes(std::string_view b) {
    for (char ch : b) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Form feed is allowed with newline, CR and tab; any other byte below 0x20, NUL included,
        // marks the bytes as binary, which also refuses UTF-16 text of Latin characters without a
        // byte-order mark.
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') return true;
    }
    return false;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return TextEncoding::Utf8Bom;
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return TextEncoding::Utf16Le;
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return TextEncoding::Utf16Be;
    // Byte-order marks are checked first, since UTF-16 holds NULs that this binary check refuses.
    if (HasBinaryBytes(b)) return TextEncoding::Unknown;
    // UTF-8 is tried before GB18030 because plain ASCII passes both; ASCII-only text reads as
    // UTF-8.
    if (IsUtf8(b)) return TextEncoding::Utf8;
    if (IsGb18030(b)) return TextEncoding::Gb18030;
    return TextEncoding::Unknown;
}

Text Utf16BytesToUtf8(std::string_view b, bool bigEndian) {
    Text out;
    auto unit = [&](size_t i) {
        unsigned char x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
        return bigEndian ? (x << 8 | y) : (y << 8 | x);
    };
    // Bytes are read in pairs and an odd last byte is ignored; a byte-order mark is not skipped,
    // so FF FE becomes U+FEFF.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        unsigned long u = static_cast<unsigned long>(unit(i));
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
            unsigned long low = static_cast<unsigned long>(unit(i + 2));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD.
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

// Escapes only &, < and >, the characters WebVTT cue text reserves; unlike CueMarkup it escapes an
// existing entity's & too.
Text EscapeCueText(std::string_view text) {
    Text out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

ParsedSubtitles ParseSrt(std::string_view text) {
    ParsedSubtitles parsed;
    std::vector<std::string_view> lines = Lines(text);
    // Any line that reads as a timing starts a cue; numbers and other lines before it are skipped,
    // so a missing cue number does no harm.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto timing = ReadTiming(lines[i]);
        if (!timing) continue;
        Cue cue{timing->first, timing->second, ""};
        size_t k = i + 1;
        TextList body;
        for (; k < lines.size() && !Blank(lines[k]); ++k) {
            // A cue's text ends at a blank line, or where the next cue's number and timing begin without one.
            if (k + 1 < lines.size() && ReadTiming(lines[k + 1]) && Text(lines[k]).find_first_not_of("0123456789 ") == Text::npos)
                break;
            // Each line's markup is cleaned on its own, so a tag opened on one line and closed on
            // the next keeps both tags.
            body.push_back(CueMarkup(lines[k]));
        }
        cue.text = JoinWith(body, "\n");
        parsed.cues.push_back(std::move(cue));
        // k stops at the blank line or at the next cue's number; the loop's ++i then continues
        // there.
        i = k - 1;
    }
    return parsed;
}

ParsedSubtitles ParseVtt(std::string_view text) {
    ParsedSubtitles parsed = ParseSrt(text);  // the same cue form; headers, notes and identifiers have no timing
    return parsed;
}

namespace {

// An ASS Dialogue's text for WebVTT: {\b1} {\i1} {\u1} and their ends as tags, \N and \n as line breaks, \h as a
// space, a drawing ({\p1} to {\p0}) and every other override left out (said once).
Text AssText(std::string_view text, bool& dropped) {
    Text out;
    bool drawing = false;
    TextList open;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '{') {
            size_t close = text.find('}', i);
            if (close == std::string_view::npos) close = text.size();
            std::string_view block = text.substr(i + 1, close - i - 1);
            size_t at = 0;
            // Each backslash in a block starts an override that runs to the next backslash:
            // "{\b1\fs20}" gives "b1" and "fs20".
            while ((at = block.find('\\', at)) != std::string_view::npos) {
                std::string_view tag = block.substr(at + 1, block.find('\\', at + 1) - at - 1);
                auto toggle = [&](const char* name, char letter) {
                    // Only b, i or u followed by 0 or 1 counts: "\b1" opens <b>, "\b0" closes it,
                    // while "\bord2" or "\b700" are dropped like any other override.
                    if (tag.size() < 2 || tag[0] != letter || (tag[1] != '0' && tag[1] != '1')) return false;
                    if (tag[1] == '1') {
                        out += Join({"<", name, ">"});
                        // Opened tags are remembered so that those still open at the end are
                        // closed, last opened first.
                        open.push_back(name);
                    } else {
                        out += Join({"</", name, ">"});
                        auto it = std::find(open.begin(), open.end(), Text(name));
                        if (it != open.end()) open.erase(it);
                    }
                    return true;
                };
                // \p with a digit other than 0 starts a drawing, whose path commands are plain
                // text up to \p0 and are skipped with it.
                if (tag.size() >= 2 && tag[0] == 'p' && tag[1] >= '0' && tag[1] <= '9') {
                    drawing = tag[1] != '0';
                    dropped = true;
                } else if (!toggle("b", 'b') && !toggle("i", 'i') && !toggle("u", 'u') && !tag.empty()) {
                    dropped = true;
                }
                ++at;
            }
            // A '{' with no '}' swallows the rest of the text.
            i = close + 1;
            continue;
        }
        if (drawing) {
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n')) {
            out += '\n';
            i += 2;
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'h') {
            out += ' ';
            i += 2;
            continue;
        }
        // Every other character is escaped, since ASS text holds no markup of its own.
        out += EscapeCueText(std::string_view(&text[i], 1));
        ++i;
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += Join({"</", *it, ">"});
    return out;
}

}  // namespace

ParsedSubtitles ParseAss(std::string_view text) {
    ParsedSubtitles parsed;
    bool events = false;
    // Without a Format line the positions are those of the usual event layout: start 1, end 2 and
    // text 9 of 10 fields.
    int startField = 1, endField = 2, textField = 9, fields = 10;
    for (std::string_view line : Lines(text)) {
        if (!line.empty() && line.front() == '[') {
            // Any section header switches reading off unless it is [Events], so Dialogue lines
            // elsewhere are ignored.
            events = LowerText(line).rfind("[events]", 0) == 0;
            continue;
        }
        if (!events) continue;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        Text key = LowerText(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        if (key == "format") {
            // A Format line names where each field is; one that names no start, end or text makes no cues.
            startField = endField = textField = -1;
            int n = 0;
            size_t start = 0;
            for (size_t k = 0; k <= value.size(); ++k) {
                if (k < value.size() && value[k] != ',') continue;
                Text field = LowerText(value.substr(start, k - start));
                // Field names are trimmed of spaces, so "Layer, Start, End" numbers Start as 1.
                field.erase(0, field.find_first_not_of(' '));
                field.erase(field.find_last_not_of(' ') + 1);
                if (field == "start") startField = n;
                if (field == "end") endField = n;
                if (field == "text") textField = n;
                ++n;
                start = k + 1;
            }
            fields = n;
            continue;
        }
        if (key != "dialogue") continue;
        // The text is the last field and may hold commas.
        std::vector<std::string_view> parts;
        size_t start = 0;
        // Only the first fields - 1 commas split, so
        // "0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hello, world" keeps "Hello, world" as one text
        // field.
        for (int n = 0; n < fields - 1; ++n) {
            size_t comma = value.find(',', start);
            if (comma == std::string_view::npos) break;
            parts.push_back(value.substr(start, comma - start));
            start = comma + 1;
        }
        parts.push_back(value.substr(start));
        // A line with too few fields is skipped, as is every line under a layout whose text is not
        // last or that lacks a start or end.
        if (static_cast<int>(parts.size()) != fields || textField != fields - 1 || startField < 0 || endField < 0 ||
            startField >= fields || endField >= fields)
            continue;
        auto from = ReadTime(parts[static_cast<size_t>(startField)]);
        auto to = ReadTime(parts[static_cast<size_t>(endField)]);
        if (!from || !to) continue;
        // stylesDropped gathers over all lines, so one dropped override anywhere sets it.
        parsed.cues.push_back({*from, *to, AssText(parts[static_cast<size_t>(textField)], parsed.stylesDropped)});
    }
    return parsed;
}

ParsedSubtitles ParseSubtitles(SubtitleFormat format, std::string_view text) {
    switch (format) {
    case SubtitleFormat::Srt: return ParseSrt(text);
    case SubtitleFormat::Ass: return ParseAss(text);
    case SubtitleFormat::Vtt: return ParseVtt(text);
    }
    // A value outside the three formats gives no cues.
    return {};
}

std::vector<Cue> FitCues(std::vector<Cue> cues, long long durationMs) {
    std::vector<Cue> fit;
    for (Cue& c : cues) {
        // Ends past the video are cut to its length, then empty or inverted cues, those starting
        // before 0 and those with no visible text are dropped: with 60000 ms, 59000-61000 becomes
        // 59000-60000, while 60500-61000 becomes 60500-60000 and goes.
        if (c.end > durationMs) c.end = durationMs;
        if (c.start < 0 || c.start >= c.end || !ShowsText(c.text)) continue;
        fit.push_back(std::move(c));
    }
    // stable_sort keeps cues with the same start in file order.
    std::stable_sort(fit.begin(), fit.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });
    return fit;
}

Text CueTime(long long ms) { return VttTime(ms); }

Text WebVttFile(const std::vector<Cue>& cues, long long firstPts) {
    // X-TIMESTAMP-MAP ties cue time 0 to the MPEG-TS timestamp firstPts, so cues line up with
    // video whose first timestamp is not 0; each cue follows a blank line.
    Text vtt = Join({"WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:", std::to_string(firstPts), ",LOCAL:00:00:00.000\n"});
    for (const Cue& c : cues) vtt += Join({"\n", CueTime(c.start), " --> ", CueTime(c.end), "\n", c.text, "\n"});
    return vtt;
}

Text SubtitlePlaylist(std::string_view vttFile, long long durationMs) {
    char seconds[48];
    // The whole VTT file is one segment as long as the video: 61500 ms gives "#EXTINF:61.500," and
    // a target duration rounded up to 62.
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", durationMs / 1000, durationMs % 1000);
    return Join({"#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:",
                 std::to_string((durationMs + 999) / 1000), "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:", seconds, ",\n",
                 vttFile, "\n#EXT-X-ENDLIST\n"});
}

bool IsTextSubtitleCodec(std::string_view codec) {
    // Codec names as ffmpeg reports them; ChooseSubtitles treats every other codec as image
    // subtitles.
    for (const char* text : {"mov_text", "subrip", "srt", "ass", "ssa", "webvtt", "text", "microdvd", "subviewer"})
        if (codec == text) return true;
    return false;
}

SubtitleChoice ChooseSubtitles(std::string_view mp4Path, const TextList& namesBeside,
                               const std::vector<SubtitleStream>& streams, std::string_view outputFolder,
                               std::string_view videoName) {
    SubtitleChoice choice;
    size_t nameStart = FileNameStart(mp4Path);
    std::string_view folder = mp4Path.substr(0, nameStart);
    std::string_view mp4Name = mp4Path.substr(nameStart);
    size_t dot = mp4Name.rfind('.');
    // A leading dot, as in ".mp4", is not an extension, so the whole name is the base.
    std::string_view base = dot == std::string_view::npos || dot == 0 ? mp4Name : mp4Name.substr(0, dot);
    // Languages are compared by tag, so the first source found for a tag wins and later ones are
    // left out.
    auto taken = [&](const SubtitleLanguage& language) {
        for (const SubtitleSource& s : choice.sources)
            if (s.language.tag == language.tag) return true;
        return false;
    };
    struct Found {
        Text name;
        SubtitleFile file;
        int order;
    };
    std::vector<Found> found;
    for (const Text& name : namesBeside) {
        auto file = SubtitleFileOf(base, name);
        if (!file) continue;
        // SubtitleFileOf accepted the name, so it holds a dot; its extension gives the order SRT,
        // ASS, SSA, then VTT, which also indexes kKinds.
        Text extension = LowerText(std::string_view(name).substr(name.rfind('.') + 1));
        int order = extension == "srt" ? 0 : extension == "ass" ? 1 : extension == "ssa" ? 2 : 3;
        found.push_back({name, *file, order});
    }
    // By kind, then by name, so that the choice does not hang on the order the folder lists its files in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    static const char* const kKinds[] = {"SRT", "ASS", "SSA", "VTT"};
    for (const Found& f : found) {
        SubtitleLanguage language = LanguageOf(f.file.tag, u8"字幕");
        // Files beside the video are added before embedded streams, so a file wins over a stream
        // of the same language.
        if (taken(language)) continue;
        choice.sources.push_back({Join({folder, f.name}), f.file.format, language, kKinds[f.order], std::nullopt});
    }
    for (const SubtitleStream& s : streams) {
        if (!IsTextSubtitleCodec(s.codec)) {
            // PGS and VobSub get their common names, any other image codec its ffmpeg name; each
            // is listed once.
            Text name = s.codec == "hdmv_pgs_subtitle" ? Text("PGS") : s.codec == "dvd_subtitle" ? Text("VobSub")
                                                                                                 : Text(s.codec);
            if (std::find(choice.bitmaps.begin(), choice.bitmaps.end(), name) == choice.bitmaps.end())
                choice.bitmaps.push_back(name);
            continue;
        }
        SubtitleLanguage language = LanguageOf(s.language, u8"内嵌字幕");
        if (taken(language)) continue;
        // An embedded stream gets "<video>.s<index>.srt.tmp" in the output folder, read as SRT,
        // and its index is kept in the source.
        Text path = Join({outputFolder, "\\", videoName, ".s", std::to_string(s.index), ".srt.tmp"});
        choice.sources.push_back({path, SubtitleFormat::Srt, language, u8"内嵌", s.index});
    }
    return choice;
}

Text SubtitlesLine(const SubtitleChoice& choice) {
    TextList found;
    for (const SubtitleSource& s : choice.sources) found.push_back(Join({s.language.name, u8"（", s.kind, u8"）"}));
    // Example: "字幕：简体中文（SRT）、English（内嵌）"; image subtitles follow after "；", or stand alone when
    // no source was found.
    Text line = found.empty() ? Text() : Join({u8"字幕：", JoinWith(found, u8"、")});
    if (!choice.bitmaps.empty())
        line += Join({line.empty() ? "" : u8"；", u8"图像字幕（", JoinWith(choice.bitmaps, u8"、"),
                      u8"）无法转为文字，未使用"});
    return line;
}

Text SubtitleVttName(std::string_view videoName, const SubtitleLanguage& language) {
    // Known languages give tags such as "zh-Hans", as in "film.zh-Hans.vtt"; an unknown tag goes
    // in as written.
    return Join({videoName, ".", language.tag, ".vtt"});
}

Text SubtitlePlaylistName(std::string_view videoName, const SubtitleLanguage& language) {
    return Join({videoName, ".", language.tag, ".m3u8"});
}

Text VideoPlaylistName(std::string_view playlistFile) {
    std::string_view stem = playlistFile;
    // ".m3u8" is stripped in any case, but only when something precedes it: "index.M3U8" becomes
    // "index_video.m3u8".
    if (stem.size() > 5 && EqualsIgnoringAsciiCase(stem.substr(stem.size() - 5), ".m3u8")) stem.remove_suffix(5);
    return Join({stem, "_video.m3u8"});
}

Text WithSubtitles(std::string_view master, const std::vector<SubtitleRendition>& renditions) {
    if (renditions.empty()) return Text(master);
    size_t chosen = 0;
    // The first rendition whose tag starts with "zh" is the default; with none, the first
    // rendition is.
    for (size_t i = 0; i < renditions.size(); ++i)
        if (StartsWith(renditions[i].language.tag, "zh")) {
            chosen = i;
            break;
        }
    Text media;
    for (size_t i = 0; i < renditions.size(); ++i) {
        const SubtitleRendition& r = renditions[i];
        media += Join({"#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"", r.language.name, "\",LANGUAGE=\"",
                       r.language.tag, "\",DEFAULT=", i == chosen ? "YES" : "NO", ",AUTOSELECT=YES,URI=\"", r.uri,
                       "\"\n"});
    }
    Text out;
    bool declared = false;
    // The media lines go before the first variant line, and each #EXT-X-STREAM-INF gains
    // SUBTITLES="subs" so every variant uses the group; empty lines are dropped, and a master with
    // no variant line gets no media lines.
    for (std::string_view line : Lines(master)) {
        if (StartsWith(line, "#EXT-X-STREAM-INF:")) {
            if (!declared) out += media;
            declared = true;
            out += Join({line, ",SUBTITLES=\"subs\"\n"});
        } else if (!line.empty()) {
            out += Join({line, "\n"});
        }
    }
    return out;
}

std::vector<SubtitleRendition> SubtitleRenditions(std::string_view master) {
    std::vector<SubtitleRendition> found;
    auto attribute = [](std::string_view line, std::string_view name) {
        // An attribute must follow ',' or ':', so a name is not matched as the tail of a longer
        // one; from skips the separator, '=' and the opening quote.
        size_t at = line.find(Join({",", name, "=\""}));
        if (at == std::string_view::npos) at = line.find(Join({":", name, "=\""}));
        if (at == std::string_view::npos) return Text();
        size_t from = at + name.size() + 3, end = line.find('"', from);
        return end == std::string_view::npos ? Text() : Text(line.substr(from, end - from));
    };
    for (std::string_view line : Lines(master)) {
        // Reads what WithSubtitles writes: each subtitle media line with a URI gives its language
        // tag, name and URI.
        if (!StartsWith(line, "#EXT-X-MEDIA:") || !Contains(line, "TYPE=SUBTITLES")) continue;
        SubtitleRendition r{{attribute(line, "LANGUAGE"), attribute(line, "NAME")}, attribute(line, "URI")};
        if (!r.uri.empty()) found.push_back(std::move(r));
    }
    return found;
}

std::optional<long long> FirstVideoPts(std::string_view ts) {
    // The PMT names the video's PID; without reading it, a PES whose stream id is a video one (E0-EF) is taken.
    for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
        std::string_view packet = ts.substr(at, 188);
        // Packets are 188 bytes starting with the sync byte 0x47; data out of step with that gives
        // no timestamp at all.
        if (static_cast<unsigned char>(packet[0]) != 0x47) return std::nullopt;
        bool start = (static_cast<unsigned char>(packet[1]) & 0x40) != 0;
        int adaptation = (static_cast<unsigned char>(packet[3]) >> 4) & 3;
        // Only packets that start a PES (the unit-start flag) and carry a payload are looked at.
        if (!start || !(adaptation & 1)) continue;
        size_t payload = 4;
        // An adaptation field pushes the payload back by its length byte plus one.
        if (adaptation & 2) payload += 1 + static_cast<unsigned char>(packet[4]);
        // 14 bytes reach the last PTS byte of the PES header.
        if (payload + 14 > packet.size()) continue;
        std::string_view pes = packet.substr(payload);
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) continue;
        unsigned char id = static_cast<unsigned char>(pes[3]);
        if (id < 0xE0 || id > 0xEF) continue;
        unsigned char flags = static_cast<unsigned char>(pes[7]);
        // The PTS flag must be set; a header without one is passed over.
        if (!(flags & 0x80)) continue;
        auto b = [&](size_t i) { return static_cast<long long>(static_cast<unsigned char>(pes[i])); };
        // The 33-bit PTS is spread over five bytes with marker bits between: 3 bits from byte 9,
        // 15 from bytes 10-11 and 15 from bytes 12-13, counting 90 kHz ticks.
        return ((b(9) >> 1) & 7) << 30 | b(10) << 22 | (b(11) >> 1) << 15 | b(12) << 7 | (b(13) >> 1);
    }
    return std::nullopt;
}

}  // namespace torvane
