#include "jobs/subtitles.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(Subtitles, WhichFilesAreAVideos) {
    struct Case {
        const char* name;
        bool taken;
        SubtitleFormat format;
        const char* tag;
    } cases[] = {
        {u8"第1课.srt", true, SubtitleFormat::Srt, ""},
        {u8"第1课.zh.srt", true, SubtitleFormat::Srt, "zh"},
        {u8"第1课.CHS.ASS", true, SubtitleFormat::Ass, "CHS"},
        {u8"第1课.en.vtt", true, SubtitleFormat::Vtt, "en"},
        {u8"第1课.ssa", true, SubtitleFormat::Ass, ""},
        {u8"第1课.mp4", false, SubtitleFormat::Srt, ""},
        {u8"第1课 花絮.srt", false, SubtitleFormat::Srt, ""},
        {u8"第1课.a.b.srt", false, SubtitleFormat::Srt, ""},
        {u8"第10课.srt", false, SubtitleFormat::Srt, ""},
    };
    for (const Case& c : cases) {
        auto file = SubtitleFileOf(u8"第1课", c.name);
        EXPECT_EQ(file.has_value(), c.taken) << c.name;
        if (!file || !c.taken) continue;
        EXPECT_EQ(file->format, c.format) << c.name;
        EXPECT_EQ(file->tag, c.tag) << c.name;
    }
    struct Lang {
        const char *tag, *code, *name;
    } langs[] = {{"zh", "zh-Hans", u8"简体中文"}, {"CHS", "zh-Hans", u8"简体中文"}, {"zh_TW", "zh-Hant", u8"繁體中文"},
                 {"eng", "en", "English"},     {"ja", "ja", u8"日本語"},          {"", "und", u8"字幕"},
                 {"fr", "fr", "fr"}};
    for (const Lang& l : langs) {
        SubtitleLanguage got = LanguageOf(l.tag, u8"字幕");
        EXPECT_EQ(got.tag, l.code) << l.tag;
        EXPECT_EQ(got.name, l.name) << l.tag;
    }
}

TEST(Subtitles, EncodingDetection) {
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBF" "1\n", TextEncoding::Utf8Bom},
        {"UTF-16 LE", std::string("\xFF\xFE" "1\0", 4), TextEncoding::Utf16Le},
        {"UTF-16 BE", std::string("\xFE\xFF\0" "1", 4), TextEncoding::Utf16Be},
        {"UTF-8", u8"你好，世界\r\n", TextEncoding::Utf8},
        {"GBK", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\r\n", TextEncoding::Gb18030},  // 你好，世界
        {"Big5-looking", "\xA7\x41\xA6\x6E", TextEncoding::Gb18030},                        // read as GB18030
        {"GB18030 four bytes", "\x81\x30\x81\x30", TextEncoding::Gb18030},
        {"binary", std::string("\x00\x01\x02\x03", 4), TextEncoding::Unknown},
        {"neither UTF-8 nor GB18030", "\xE4\x20", TextEncoding::Unknown},
        {"ASCII", "00:00:01,000 --> 00:00:02,000\n", TextEncoding::Utf8},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.encoding) << c.what;
    // UTF-16: a line that begins with a CJK character stays whole; surrogates make one character.
    std::string le("\x2D\x4E\x87\x65\x0A\x00\x3C\xD8\x0E\xDF", 10);  // 中文\n🌎
    const Text globe = u8"中文\n🌎";
    EXPECT_EQ(Utf16BytesToUtf8(le, false), globe);
    std::string be("\x4E\x2D\x65\x87", 4);
    EXPECT_EQ(Utf16BytesToUtf8(be, true), u8"中文");
    EXPECT_EQ(Utf16BytesToUtf8(std::string("\x00\xD8\x41\x00", 4), false), u8"\uFFFDA");
}

TEST(Subtitles, SrtCues) {
    // Windows and Unix line ends mixed, a cue without its blank line, markup, an ampersand, a cue with only markup.
    const char* srt = u8"1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>你好</i> & <font color=\"red\">再见</font>\r\n\r\n"
                      "2\n00:00:03,000 --> 00:00:04,000 X1:10\nA < B\nline two\n3\n"
                      "00:00:05,000 --> 00:00:06,000\n<b></b>\n\n"
                      "4\n100:00:00,000 --> 100:00:01,000\nlate\n";
    ParsedSubtitles parsed = ParseSrt(srt);
    ASSERT_EQ(parsed.cues.size(), 4u);
    EXPECT_EQ(parsed.cues[0].start, 1000);
    EXPECT_EQ(parsed.cues[0].end, 2500);
    EXPECT_EQ(parsed.cues[0].text, u8"<i>你好</i> &amp; 再见");
    EXPECT_EQ(parsed.cues[1].text, "A &lt; B\nline two");
    EXPECT_EQ(parsed.cues[3].start, 360000000);
    // Cut to the video: the markup-only cue and the one past the end go, a cue over the end ends there.
    std::vector<Cue> fit = FitCues(parsed.cues, 3500);
    ASSERT_EQ(fit.size(), 2u);
    EXPECT_EQ(fit[1].end, 3500);
    EXPECT_TRUE(ParseSrt("").cues.empty());
    EXPECT_TRUE(ParseSrt("1\nnot a time\nhello\n").cues.empty());
}

TEST(Subtitles, AssCues) {
    const char* ass = u8"[Script Info]\nTitle: x\n\n[V4+ Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n\n"
                      u8"[Events]\n"
                      u8"Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                      u8"Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\b1}粗体{\\b0}, and\\Nnext\\hline\n"
                      "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\pos(10,10)\\c&H0000FF&}Tom & <Jerry>\n"
                      "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,{\\p1}m 0 0 l 100 0 100 100{\\p0}\n"
                      "Comment: 0,0:00:07.00,0:00:08.00,Default,,0,0,0,,not shown\n";
    ParsedSubtitles parsed = ParseAss(ass);
    ASSERT_EQ(parsed.cues.size(), 3u);
    EXPECT_EQ(parsed.cues[0].start, 1000);
    EXPECT_EQ(parsed.cues[0].end, 2500);
    EXPECT_EQ(parsed.cues[0].text, u8"<b>粗体</b>, and\nnext line");
    EXPECT_EQ(parsed.cues[1].text, "Tom &amp; &lt;Jerry&gt;");
    EXPECT_TRUE(parsed.stylesDropped);
    // The drawing shows nothing: the cue goes.
    EXPECT_EQ(FitCues(parsed.cues, 100000).size(), 2u);
    // A Format that names no start (found by the fuzzer: the fields' places were those of the default).
    EXPECT_TRUE(ParseAss("[Events]\nFormat: Layer End,Text\nDialogue: 0,0:00:01.00,x\n").cues.empty());
}

// The mapping line puts cue 0 at the first video segment's start; the playlist is a VOD of one segment.
TEST(Subtitles, WebVttAndItsPlaylist) {
    std::vector<Cue> cues = {{1000, 2500, "a"}, {3723004, 3724000, "b &amp; c"}};
    EXPECT_EQ(WebVttFile(cues, 126000),
              "WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:126000,LOCAL:00:00:00.000\n"
              "\n00:00:01.000 --> 00:00:02.500\na\n"
              "\n01:02:03.004 --> 01:02:04.000\nb &amp; c\n");
    EXPECT_EQ(SubtitlePlaylist("zh-Hans.vtt", 20040),
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:21\n"
              "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:20.040,\nzh-Hans.vtt\n#EXT-X-ENDLIST\n");
    EXPECT_EQ(CueTime(360000000), "100:00:00.000");
}

TEST(Subtitles, FirstVideoPts) {
    // A TS packet with a video PES whose PTS is 126000 (1.4 s), after a packet of another stream.
    auto packet = [](bool video, long long pts) {
        std::string p(188, '\xFF');
        p[0] = 0x47;
        p[1] = 0x41;
        p[2] = 0x00;
        p[3] = 0x10;
        std::string pes = {0, 0, 1, static_cast<char>(video ? 0xE0 : 0xC0), 0, 0, static_cast<char>(0x80),
                           static_cast<char>(0x80), 5};
        pes += static_cast<char>(0x21 | ((pts >> 29) & 0x0E));
        pes += static_cast<char>((pts >> 22) & 0xFF);
        pes += static_cast<char>(((pts >> 14) & 0xFE) | 1);
        pes += static_cast<char>((pts >> 7) & 0xFF);
        pes += static_cast<char>(((pts << 1) & 0xFE) | 1);
        p.replace(4, pes.size(), pes);
        return p;
    };
    EXPECT_EQ(FirstVideoPts(packet(false, 99) + packet(true, 126000)), std::optional<long long>(126000));
    EXPECT_EQ(FirstVideoPts(packet(true, 8589934591LL)), std::optional<long long>(8589934591LL));  // 33 bits
    EXPECT_EQ(FirstVideoPts(packet(false, 1)), std::nullopt);
    EXPECT_EQ(FirstVideoPts("not a ts"), std::nullopt);
}
