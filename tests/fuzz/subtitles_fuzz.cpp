// A subtitle file beside a video, as anyone may have written it: its encoding, its cues in each format, and the
// WebVTT made of them; and the page's own texts a check reads back (a page, a thumbs.vtt).
#include "jobs/subtitles.h"
#include "jobs/player_page.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::Bytes(data, size);
    Text text;
    switch (DetectEncoding(bytes)) {
    case TextEncoding::Utf8Bom: text = Text(bytes.substr(3)); break;
    case TextEncoding::Utf16Le: text = Utf16BytesToUtf8(bytes.substr(2), false); break;
    case TextEncoding::Utf16Be: text = Utf16BytesToUtf8(bytes.substr(2), true); break;
    default: text = Text(bytes);
    }
    TextEncoding encoding = DetectEncoding(bytes);
    if ((encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf8) &&
        !IsUtf8(text))
        __builtin_trap();  // UTF-16 always comes out as UTF-8; what is taken for UTF-8 is
    for (SubtitleFormat format : {SubtitleFormat::Srt, SubtitleFormat::Ass, SubtitleFormat::Vtt}) {
        std::vector<Cue> cues = FitCues(ParseSubtitles(format, text).cues, 3600000);
        for (const Cue& c : cues)
            if (c.start < 0 || c.start >= c.end || c.end > 3600000) __builtin_trap();
        (void)WebVttFile(cues, 126000);
    }
    (void)FirstVideoPts(bytes);
    (void)FilesOfPage(bytes);
    (void)SheetsOfVtt(bytes, 20);
    (void)SubtitleFileOf("a", bytes);
    (void)LanguageOf(bytes, "x");
    return 0;
}
