/*
 * Turns the text ffmpeg prints about an input into a MediaInfo in two passes. ParseProbe first
 * walks the lines and keeps the block under "Input #0": its first Duration line, each stream line
 * as a Stream whose description still points into the output, and the rotation lines that follow a
 * stream. Any other unindented line becomes the error line. It then splits each description into
 * comma fields with Fields, and hands the first video that is not a still picture to ReadVideo,
 * the first audio to ReadAudio, and every subtitle to the subtitle list. The other functions read
 * single fields or filter lists and share no state.
 */
#include "jobs/media_probe.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/run_progress.h"

namespace torvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only the end loses a '\r', so a line ending in CRLF reads like one ending in LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The pieces of a stream's description between its commas, commas inside brackets not counted.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    // One count serves both bracket kinds, and a closer with none open is ignored. "yuv420p(tv,
    // bt709), 1920x1080" gives two fields, and the result always holds at least one field,
    // possibly an empty one.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (c == ',' && depth == 0) {
            fields.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    fields.push_back(Trim(text.substr(start)));
    return fields;
}

// "h264 (High) (avc1 / 0x31637661)": the codec, and the last bracketed name that is not the codec tag (a
// decoder's name may come before the profile: "av1 (libdav1d) (Main) (av01 / 0x31307661)").
void ReadCodec(std::string_view field, Text& codec, Text& profile) {
    size_t end = field.find(' ');
    codec = Text(field.substr(0, end));
    // A field with no brackets leaves the profile empty. Each later name that lacks " / 0x"
    // replaces an earlier one, which is how "(libdav1d) (Main)" ends as "Main".
    profile.clear();
    size_t at = 0;
    while ((at = field.find('(', at)) != std::string_view::npos) {
        size_t close = field.find(')', at);
        if (close == std::string_view::npos) break;
        std::string_view inside = field.substr(at + 1, close - at - 1);
        if (inside.find(" / 0x") == std::string_view::npos) profile = Text(inside);
        at = close + 1;
    }
}

// "320x240 [SAR 1:1 DAR 4:3]" gives 320 and 240.
bool ReadSize(std::string_view field, int& width, int& height) {
    size_t i = 0;
    while (i < field.size() && IsDigit(field[i])) ++i;
    if (i == 0 || i >= field.size() || field[i] != 'x') return false;
    size_t j = i + 1;
    while (j < field.size() && IsDigit(field[j])) ++j;
    // The height must end the field or be followed by a blank, so "320x240x8" is not a size.
    if (j == i + 1 || (j < field.size() && field[j] != ' ')) return false;
    width = std::atoi(Text(field.substr(0, i)).c_str());
    height = std::atoi(Text(field.substr(i + 1, j - i - 1)).c_str());
    return true;
}

int NormalizeDegrees(double clockwise) {
    // Rounds to whole degrees and folds any sign into 0 to 359: -90 gives 270, and 450 gives 90.
    long turns = std::lround(clockwise);
    return static_cast<int>(((turns % 360) + 360) % 360);
}

struct Stream {
    int index = 0;
    Text type;  // "Video", "Audio", "Subtitle", "Data" ...
    Text language;  // "(eng)" after the number; empty for none or "und"
    // A view into the probe output, valid only while that text is; ParseProbe keeps the text for
    // its whole run.
    std::string_view description;
    bool still = false;
    std::optional<int> rotateTag, matrixRotation;
};

// "Stream #0:1[0x2](und): Audio: aac ..." and its variants.
std::optional<Stream> ReadStreamLine(std::string_view line) {
    // The caller has already matched the "Stream #0:" prefix. The index digits follow it, and
    // "[0x2]" and a language in brackets may stand between them and ": ".
    std::string_view rest = line.substr(std::string_view("Stream #0:").size());
    size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
    if (digits == 0) return std::nullopt;
    Stream s;
    s.index = std::atoi(Text(rest.substr(0, digits)).c_str());
    size_t colon = rest.find(": ", digits);
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view head = rest.substr(digits, colon - digits);
    size_t open = head.find('('), close = head.find(')');
    // An empty pair "()" or "und" leaves the language empty.
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1 && head.substr(open + 1, close - open - 1) != "und")
        s.language = Text(head.substr(open + 1, close - open - 1));
    std::string_view typed = rest.substr(colon + 2);
    size_t typeEnd = typed.find(':');
    if (typeEnd == std::string_view::npos) return std::nullopt;
    s.type = Text(typed.substr(0, typeEnd));
    s.description = Trim(typed.substr(typeEnd + 1));
    return s;
}

bool IsStillPicture(const Stream& s, const std::vector<std::string_view>& fields) {
    if (s.description.find("(attached pic)") != std::string_view::npos) return true;
    // ffmpeg 4.1 does not mark cover art; it shows it as a picture codec at a 90k tbr.
    Text codec, profile;
    // Fields always returns at least one field, so fields[0] exists.
    ReadCodec(fields[0], codec, profile);
    static const char* const kPictureCodecs[] = {"png", "mjpeg", "bmp", "gif", "webp", "tiff", "jpeg2000", "jpegls"};
    bool picture = false;
    for (const char* p : kPictureCodecs)
        if (codec == p) picture = true;
    if (!picture) return false;
    for (std::string_view f : fields)
        if (f == "90k tbr") return true;
    return false;
}

// The colour description inside the pixel format's brackets: "tv, bt2020nc/bt2020/arib-std-b67, progressive".
// Beside the colours stand the range ("tv", "pc") and the field order ("progressive", "top first" ...).
void ReadColours(std::string_view format, VideoStream& v) {
    size_t open = format.find('('), close = format.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return;
    for (std::string_view item : Fields(format.substr(open + 1, close - open - 1))) {
        // Two slashes give matrix/primaries/transfer in that order. A single word that is not the
        // range or "progressive" names all three, as "bt709" does. Words with a blank ("top
        // first") and items with one slash are skipped.
        size_t slash = item.find('/'), second = slash == std::string_view::npos ? slash : item.find('/', slash + 1);
        if (second != std::string_view::npos) {
            v.matrix = Text(item.substr(0, slash));
            v.primaries = Text(item.substr(slash + 1, second - slash - 1));
            v.transfer = Text(item.substr(second + 1));
        } else if (!item.empty() && item.find(' ') == std::string_view::npos && item != "tv" && item != "pc" &&
                   item != "progressive") {
            v.matrix = v.primaries = v.transfer = Text(item);
        }
    }
}

VideoStream ReadVideo(const Stream& s, const std::vector<std::string_view>& fields) {
    VideoStream v;
    v.index = s.index;
    ReadCodec(fields[0], v.codec, v.profile);
    for (size_t i = 1; i < fields.size(); ++i) {
        // Fields after the codec are read up to the size. Only the second field is taken as the
        // pixel format, and not when that field is already the size.
        if (ReadSize(fields[i], v.width, v.height)) break;
        if (i == 1) {
            v.pixelFormat = Text(fields[i].substr(0, fields[i].find('(')));
            ReadColours(fields[i], v);
        }
    }
    for (std::string_view f : fields) {
        if (EndsWith(f, " kb/s")) v.kbps = std::atoi(Text(f).c_str());
        if (EndsWith(f, " fps")) v.fps = Text(f.substr(0, f.size() - 4));
    }
    // The display matrix wins over the rotate tag when both are given.
    if (s.matrixRotation)
        v.rotation = *s.matrixRotation;
    else if (s.rotateTag)
        v.rotation = *s.rotateTag;
    return v;
}

AudioStream ReadAudio(const Stream& s, const std::vector<std::string_view>& fields) {
    AudioStream a;
    a.index = s.index;
    ReadCodec(fields[0], a.codec, a.profile);
    // The first field that ChannelCount knows gives the channels. "48000 Hz" gives 0 there,
    // because its five-digit number counts as over the limit.
    for (size_t i = 1; i < fields.size() && a.channels == 0; ++i) a.channels = ChannelCount(fields[i]);
    for (std::string_view f : fields)
        if (EndsWith(f, " kb/s")) a.kbps = std::atoi(Text(f).c_str());
    return a;
}

// A line of ffmpeg's own log: "[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000cf2f00] moov atom not found" loses its
// "[...] " part.
Text WithoutLogPrefix(std::string_view line) {
    if (!line.empty() && line[0] == '[') {
        size_t close = line.find("] ");
        if (close != std::string_view::npos) line.remove_prefix(close + 2);
    }
    return Text(line);
}

}  // namespace

int ChannelCount(std::string_view layout) {
    layout = Trim(layout);
    struct Named {
        const char* name;
        int channels;
    };
    static const Named kNamed[] = {{"mono", 1},      {"stereo", 2},    {"downmix", 2},        {"quad", 4},
                                   {"hexagonal", 6}, {"octagonal", 8}, {"hexadecagonal", 16}, {"cube", 8}};
    // The name stops at a bracket, so "5.1(side)" is read as "5.1".
    std::string_view name = layout.substr(0, layout.find('('));
    for (const Named& n : kNamed)
        if (name == n.name) return n.channels;
    // No layout has more channels than this; a longer number is no layout's (and would not fit an int).
    constexpr int kMostChannels = 1024;
    auto number = [&](std::string_view digits) {
        return digits.size() > 4 ? kMostChannels + 1 : std::atoi(Text(digits).c_str());
    };
    // "6 channels", "2 channels (FL+FR)"
    size_t i = 0;
    while (i < layout.size() && IsDigit(layout[i])) ++i;
    // The digits must be followed at once by " channels", and a count over 1024 gives 0.
    if (i > 0 && StartsWith(layout.substr(i), " channels")) {
        int n = number(layout.substr(0, i));
        return n <= kMostChannels ? n : 0;
    }
    // "5.1", "7.1(wide)", "5.1.2": the sum of the numbers.
    int sum = 0, parts = 0;
    size_t at = 0;
    while (at < name.size()) {
        size_t start = at;
        while (at < name.size() && IsDigit(name[at])) ++at;
        if (at == start) return 0;
        sum += number(name.substr(start, at - start));
        if (sum > kMostChannels) return 0;
        ++parts;
        if (at == name.size()) break;
        if (name[at] != '.') return 0;
        ++at;
    }
    return parts >= 2 ? sum : 0;
}

MediaInfo ParseProbe(std::string_view output) {
    MediaInfo media;
    std::vector<Stream> streams;
    bool inInput = false, durationSeen = false;
    // Unindented lines open or close the input block; indented ones belong to whichever block is
    // open.
    for (std::string_view raw : SplitLines(output)) {
        if (raw.empty()) continue;
        bool indented = IsBlank(raw[0]);
        std::string_view line = Trim(raw);
        if (!indented) {
            // Only the first input is the MP4; a second one cannot occur with one -i.
            inInput = StartsWith(line, "Input #0");
            // Every unindented line outside the input that is not an "Input #" line or one of the
            // two known closing notices overwrites the error line, so the last such line stands.
            if (!inInput && !StartsWith(line, "Input #") && line != "At least one output file must be specified" &&
                !StartsWith(line, "Consider increasing"))
                media.errorLine = WithoutLogPrefix(line);
            continue;
        }
        if (!inInput) continue;
        if (StartsWith(line, "Duration:")) {
            if (!durationSeen) {
                // Only the first Duration line counts, and "bitrate: N/A" makes atoi give 0.
                media.duration = ParseFfmpegTime(Trim(line.substr(9)));
                size_t rate = line.find("bitrate: ");
                if (rate != std::string_view::npos) media.kbps = std::atoi(Text(line.substr(rate + 9)).c_str());
            }
            durationSeen = true;
        } else if (StartsWith(line, "Stream #0:")) {
            if (auto s = ReadStreamLine(line)) streams.push_back(*s);
        } else if (!streams.empty() && StartsWith(line, "displaymatrix: rotation of ")) {
            // The matrix gives the angle counterclockwise; a phone held upright shows -90.
            double angle = std::strtod(Text(line.substr(27)).c_str(), nullptr);
            // The angle starts after the 27 characters of "displaymatrix: rotation of ". It is
            // negated to make it clockwise, so -90 becomes 90.
            streams.back().matrixRotation = NormalizeDegrees(-angle);
        } else if (!streams.empty() && StartsWith(line, "rotate") && Trim(line.substr(6)).substr(0, 1) == ":") {
            // Both kinds of rotation attach to the stream read last. The tag's value is already
            // clockwise and is only folded into 0 to 359.
            std::string_view value = Trim(Trim(line.substr(6)).substr(1));
            streams.back().rotateTag = NormalizeDegrees(std::strtod(Text(value).c_str(), nullptr));
        }
    }
    // Counts every stream line read, of any type.
    media.streams = static_cast<int>(streams.size());
    for (Stream& s : streams) {
        std::vector<std::string_view> fields = Fields(s.description);
        // A second video or audio and any still picture are skipped. Every subtitle is kept, and
        // its codec is the first word of its first field: "mov_text (tx3g / ...)" gives
        // "mov_text".
        if (s.type == "Video" && !media.video && !IsStillPicture(s, fields))
            media.video = ReadVideo(s, fields);
        else if (s.type == "Audio" && !media.audio)
            media.audio = ReadAudio(s, fields);
        else if (s.type == "Subtitle" && !fields.empty())
            media.subtitles.push_back({s.index, Text(Trim(fields[0]).substr(0, Trim(fields[0]).find(' '))), s.language});
    }
    return media;
}

HdrKind HdrOf(const VideoStream& video) {
    if (video.transfer == "arib-std-b67") return HdrKind::Hlg;
    if (video.transfer == "smpte2084") return HdrKind::Pq;
    return HdrKind::None;
}

bool HasToneMapFilters(std::string_view filtersOutput) {
    bool zscale = false, tonemap = false;
    // " .S. zscale            V->V       Apply resizing, colorspace and bit depth conversion.": the name is the
    // second word of a line.
    size_t at = 0;
    while (at < filtersOutput.size()) {
        size_t end = filtersOutput.find('\n', at);
        if (end == std::string_view::npos) end = filtersOutput.size();
        std::string_view line = Trim(filtersOutput.substr(at, end - at));
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            // The first word is the flag column and the word after it is the filter's name; a line
            // with a single word is skipped.
            std::string_view name = Trim(line.substr(space));
            name = name.substr(0, name.find(' '));
            zscale = zscale || name == "zscale";
            tonemap = tonemap || name == "tonemap";
        }
        at = end + 1;
    }
    return zscale && tonemap;
}

bool Readable(const MediaInfo& media) {
    // A video whose pixel format ffmpeg printed as "none" makes the input unreadable even when it
    // also has audio.
    if (media.video) return media.video->pixelFormat != "none";
    return media.audio.has_value();
}

}  // namespace torvane
