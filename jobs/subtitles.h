// Subtitles beside a video, made into WebVTT for HLS: which files are a video's, what language they say they are,
// how their bytes are encoded, their cues (SRT, ASS/SSA, WebVTT), and the WebVTT and playlists a player reads.
// Pure; texts UTF-8, times in milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"

namespace torvane {

// Larger files are no subtitles a person wrote: refused with a reason, never read whole.
inline constexpr uint64_t kSubtitleFileLimit = 20ULL * 1024 * 1024;

enum class SubtitleFormat { Srt, Ass, Vtt };

// What a file beside the MP4 is, by its name: "<base>.srt", "<base>.ass", "<base>.ssa", "<base>.vtt", or with a
// language between ("<base>.zh.srt", "<base>.chs.ass", "<base>.en.vtt"); letter case aside. None for another name.
struct SubtitleFile {
    SubtitleFormat format = SubtitleFormat::Srt;
    Text tag;  // the language as the name gives it ("chs"); empty when none
};
std::optional<SubtitleFile> SubtitleFileOf(std::string_view mp4Base, std::string_view fileName);

// A language as HLS names it (LANGUAGE, RFC 5646) and as the menu shows it (NAME), from a name's tag or a stream's
// language ("chi", "zho", "eng"): zh, chs, sc, zh-cn, zh-hans -> zh-Hans 简体中文; cht, tc, zh-tw, zh-hk, zh-hant ->
// zh-Hant 繁體中文; en, eng -> en English; ja, jpn -> ja 日本語; ko, kor -> ko 한국어. Another tag of letters and
// dashes is its own language and name; none (an empty tag) is "und", named by `fallback`.
struct SubtitleLanguage {
    Text tag, name;
};
SubtitleLanguage LanguageOf(std::string_view tag, std::string_view fallback);

// How a subtitle file's bytes are encoded: a byte-order mark says UTF-8, UTF-16 LE or BE; else valid UTF-8 is
// UTF-8; else bytes that GB18030 reads (what Chinese subtitle tools write as "ANSI") are GB18030; else none (a
// binary file, or another encoding).
enum class TextEncoding { Utf8Bom, Utf16Le, Utf16Be, Utf8, Gb18030, Unknown };
TextEncoding DetectEncoding(std::string_view bytes);

// UTF-16 bytes (after the mark) as UTF-8; a lone surrogate becomes U+FFFD. An odd last byte is dropped.
Text Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);

// Whether bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

struct Cue {
    long long start = 0, end = 0;  // ms
    Text text;                     // WebVTT cue text: escaped, with <b>, <i>, <u>, and "\n" between lines
};

struct ParsedSubtitles {
    std::vector<Cue> cues;
    bool stylesDropped = false;  // ASS styling WebVTT cannot keep (colours, positions, fonts) was left out
};

// The cues of a file's text (UTF-8, any line ends); cues that cannot be read are skipped.
ParsedSubtitles ParseSrt(std::string_view text);
ParsedSubtitles ParseAss(std::string_view text);
ParsedSubtitles ParseVtt(std::string_view text);
ParsedSubtitles ParseSubtitles(SubtitleFormat format, std::string_view text);

// Text for a cue: & < > as entities.
Text EscapeCueText(std::string_view text);

// The cues a video of `durationMs` shows: in order of start, none empty or starting past the end, each cut at the
// end. Overlapping cues stay (players show both).
std::vector<Cue> FitCues(std::vector<Cue> cues, long long durationMs);

// "HH:MM:SS.mmm" (hours as many digits as they take, at least two): the previews' VttTime.
Text CueTime(long long ms);

// A WebVTT file of `cues` whose times are the video's: X-TIMESTAMP-MAP maps LOCAL 0 to MPEG-TS time `firstPts`
// (90 kHz), the first video segment's start, so that the player puts cue time 0 where the video's 0 is.
Text WebVttFile(const std::vector<Cue>& cues, long long firstPts);

// The subtitle playlist of one language: VOD, the whole WebVTT file as its one segment of `durationMs`.
Text SubtitlePlaylist(std::string_view vttFile, long long durationMs);

// A subtitle a cut turns into a rendition: where its cues come from, its language, and what the run box calls it.
struct SubtitleSource {
    Text path;  // the file beside the MP4; for a stream of the MP4, the SRT the cut's ffmpeg run writes it into
    SubtitleFormat format = SubtitleFormat::Srt;
    SubtitleLanguage language;
    Text kind;  // "SRT", "ASS", "SSA", "VTT"; "内嵌" for the MP4's own
    std::optional<int> stream;  // the MP4's stream; its SRT is the run's, removed once read
};

// A subtitle stream of the MP4, as ffmpeg describes it.
struct SubtitleStream {
    int index = 0;
    Text codec;     // "mov_text", "hdmv_pgs_subtitle" ...
    Text language;  // "chi", "eng"; empty for none or "und"
};

// Whether ffmpeg can turn a subtitle codec into text (mov_text, subrip, ass, webvtt ...); PGS, VobSub and DVB
// subtitles are pictures.
bool IsTextSubtitleCodec(std::string_view codec);

// What a cut takes: the files beside the MP4 `mp4Path` among `namesBeside` (the names in its folder), in the order
// SRT, ASS, SSA, VTT, then the MP4's text streams, which ffmpeg writes as SRT into `outputFolder` beside the video's
// segments; one per language, the first of a language kept. `bitmaps`: the picture streams' codecs, left out.
struct SubtitleChoice {
    std::vector<SubtitleSource> sources;
    TextList bitmaps;
};
SubtitleChoice ChooseSubtitles(std::string_view mp4Path, const TextList& namesBeside,
                               const std::vector<SubtitleStream>& streams, std::string_view outputFolder,
                               std::string_view videoName);

// The run box's first line: "字幕：简体中文（SRT）、English（内嵌）", and that picture subtitles were left out. Empty
// when there is nothing to say.
Text SubtitlesLine(const SubtitleChoice& choice);

// A rendition's files beside the master: "<video>.<language>.vtt" and "<video>.<language>.m3u8".
Text SubtitleVttName(std::string_view videoName, const SubtitleLanguage& language);
Text SubtitlePlaylistName(std::string_view videoName, const SubtitleLanguage& language);

// Without 多码率输出, the video's own playlist once a master with subtitles takes its name: "<playlist>_video.m3u8".
Text VideoPlaylistName(std::string_view playlistFile);

struct SubtitleRendition {
    SubtitleLanguage language;
    Text uri;  // its playlist, relative to the master
};

// The master with the subtitles declared: one #EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID="subs" per rendition before the
// first #EXT-X-STREAM-INF, DEFAULT=YES on the first Chinese one (else the first), AUTOSELECT=YES on all, and
// SUBTITLES="subs" on every #EXT-X-STREAM-INF. The master as it is without renditions.
Text WithSubtitles(std::string_view master, const std::vector<SubtitleRendition>& renditions);

// A master's subtitle renditions (NAME, LANGUAGE, URI), in order.
std::vector<SubtitleRendition> SubtitleRenditions(std::string_view master);

// The first video frame's presentation time in an MPEG-TS segment (90 kHz), from its first PES of a video
// stream; none when there is none.
std::optional<long long> FirstVideoPts(std::string_view ts);

}  // namespace torvane
