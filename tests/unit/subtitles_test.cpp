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

// What a cut takes: the files beside the MP4 by kind and then name, the MP4's text streams, one per language; the
// picture streams said and left out.
TEST(Subtitles, WhatACutTakes) {
    TextList beside = {u8"第1课.mp4", u8"第1课.en.srt", u8"第1课.ass", u8"第1课.srt", u8"第1课.chs.ass", u8"第2课.srt",
                       u8"第1课.ts", u8"第1课.zh.vtt"};
    std::vector<SubtitleStream> streams = {{2, "mov_text", "eng"}, {3, "mov_text", "jpn"}, {4, "hdmv_pgs_subtitle", ""},
                                           {5, "dvd_subtitle", "chi"}};
    SubtitleChoice choice = ChooseSubtitles(u8"D:\\课程\\第1课.mp4", beside, streams, u8"E:\\out\\第1课", u8"第1课");
    struct Row {
        const char* path;
        const char* language;
        const char* kind;
        int stream;  // -1: a file
    } rows[] = {
        {u8"D:\\课程\\第1课.en.srt", "en", "SRT", -1},
        {u8"D:\\课程\\第1课.srt", "und", "SRT", -1},
        {u8"D:\\课程\\第1课.chs.ass", "zh-Hans", "ASS", -1},
        {u8"E:\\out\\第1课\\第1课.s3.srt.tmp", "ja", u8"内嵌", 3},
    };
    ASSERT_EQ(choice.sources.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SubtitleSource& s = choice.sources[i];
        EXPECT_EQ(s.path, rows[i].path) << i;
        EXPECT_EQ(s.language.tag, rows[i].language) << i;
        EXPECT_EQ(s.kind, rows[i].kind) << i;
        EXPECT_EQ(s.stream, rows[i].stream < 0 ? std::nullopt : std::optional<int>(rows[i].stream)) << i;
    }
    EXPECT_EQ(choice.bitmaps, (TextList{"PGS", "VobSub"}));
    EXPECT_EQ(SubtitlesLine(choice), u8"字幕：English（SRT）、字幕（SRT）、简体中文（ASS）、日本語（内嵌）；"
                                     u8"图像字幕（PGS、VobSub）无法转为文字，未使用");
    EXPECT_EQ(SubtitlesLine({}), "");
    EXPECT_TRUE(IsTextSubtitleCodec("mov_text"));
    EXPECT_FALSE(IsTextSubtitleCodec("hdmv_pgs_subtitle"));
    // An emoji in the name is a name like any other.
    const Text emojiFile = u8"课😀.zh.srt";
    SubtitleChoice emoji = ChooseSubtitles(u8"C:\\v\\课😀.mp4", {emojiFile}, {}, "C:\\o", "x");
    ASSERT_EQ(emoji.sources.size(), 1u);
    EXPECT_EQ(emoji.sources[0].path, "C:\\v\\" + emojiFile);
    EXPECT_EQ(SubtitleVttName(u8"第1课", {"zh-Hans", ""}), u8"第1课.zh-Hans.vtt");
    EXPECT_EQ(SubtitlePlaylistName(u8"第1课", {"en", ""}), u8"第1课.en.m3u8");
    EXPECT_EQ(VideoPlaylistName("playlist.m3u8"), "playlist_video.m3u8");
    EXPECT_EQ(VideoPlaylistName("a.M3U8"), "a_video.m3u8");
}

// RFC 8216's rules for the master: every EXT-X-MEDIA of the group in the same form, NAME unique, DEFAULT=YES on one
// (the Chinese one, else the first) and AUTOSELECT=YES wherever DEFAULT=YES, SUBTITLES="subs" on every
// EXT-X-STREAM-INF, the media before the first STREAM-INF; the renditions read back as written.
TEST(Subtitles, MasterDeclaresTheSubtitles) {
    const Text master = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n"
                        "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=640x360\n360p/p.m3u8\n"
                        "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1280x720\n720p/p.m3u8\n";
    struct Case {
        std::vector<SubtitleRendition> renditions;
        size_t defaultOne;
    } cases[] = {
        {{{{"en", "English"}, "v.en.m3u8"}, {{"zh-Hans", u8"简体中文"}, "v.zh-Hans.m3u8"}}, 1},
        {{{{"en", "English"}, "v.en.m3u8"}, {{"ja", u8"日本語"}, "v.ja.m3u8"}}, 0},
        {{{{"zh-Hant", u8"繁體中文"}, "v.zh-Hant.m3u8"}, {{"zh-Hans", u8"简体中文"}, "v.zh-Hans.m3u8"}}, 0},
        {{{{"und", u8"字幕"}, "v.und.m3u8"}}, 0},
    };
    for (const Case& c : cases) {
        Text with = WithSubtitles(master, c.renditions);
        SCOPED_TRACE(with);
        std::vector<std::string_view> lines;
        for (std::string_view line : SplitLines(with)) lines.push_back(line);
        size_t firstStream = 0, media = 0, streams = 0, defaults = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (StartsWith(lines[i], "#EXT-X-STREAM-INF:")) {
                if (!firstStream) firstStream = i;
                ++streams;
                EXPECT_TRUE(EndsWith(lines[i], ",SUBTITLES=\"subs\""));
            }
            if (StartsWith(lines[i], "#EXT-X-MEDIA:")) {
                EXPECT_EQ(firstStream, 0u) << "media after a stream";
                const SubtitleRendition& r = c.renditions[media];
                bool isDefault = media == c.defaultOne;
                EXPECT_EQ(lines[i], Join({"#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"", r.language.name,
                                          "\",LANGUAGE=\"", r.language.tag, "\",DEFAULT=", isDefault ? "YES" : "NO",
                                          ",AUTOSELECT=YES,URI=\"", r.uri, "\""}));
                defaults += isDefault;
                ++media;
            }
        }
        EXPECT_EQ(media, c.renditions.size());
        EXPECT_EQ(streams, 2u);
        EXPECT_EQ(defaults, 1u);
        std::vector<SubtitleRendition> back = SubtitleRenditions(with);
        ASSERT_EQ(back.size(), c.renditions.size());
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].uri, c.renditions[i].uri);
            EXPECT_EQ(back[i].language.tag, c.renditions[i].language.tag);
            EXPECT_EQ(back[i].language.name, c.renditions[i].language.name);
        }
    }
    // Without subtitles the master is as it was; a master without them declares none.
    EXPECT_EQ(WithSubtitles(master, {}), master);
    EXPECT_TRUE(SubtitleRenditions(master).empty());
}

// RFC 8216's rules for a track's playlist, whatever the video's length: VOD, one segment, its EXTINF rounded to the
// nearest second never over EXT-X-TARGETDURATION, ended by EXT-X-ENDLIST.
TEST(Subtitles, TrackPlaylistRules) {
    for (long long ms : {1LL, 499LL, 500LL, 999LL, 1000LL, 1001LL, 12080LL, 3599999LL, 36000001LL}) {
        SCOPED_TRACE(ms);
        Text list = SubtitlePlaylist("v.zh-Hans.vtt", ms);
        std::vector<std::string_view> lines = SplitLines(list);
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[0], "#EXTM3U");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "#EXT-X-PLAYLIST-TYPE:VOD"), lines.end());
        EXPECT_EQ(lines[lines.size() - (lines.back().empty() ? 2 : 1)], "#EXT-X-ENDLIST");
        long long target = -1;
        double extinf = -1;
        int segments = 0;
        for (std::string_view line : lines) {
            if (StartsWith(line, "#EXT-X-TARGETDURATION:")) target = std::atoll(Text(line.substr(22)).c_str());
            if (StartsWith(line, "#EXTINF:")) extinf = std::atof(Text(line.substr(8)).c_str());
            if (!line.empty() && line[0] != '#') ++segments;
        }
        EXPECT_EQ(segments, 1);
        EXPECT_NEAR(extinf, ms / 1000.0, 0.0005);
        EXPECT_LE(static_cast<long long>(extinf + 0.5), target);
        EXPECT_GE(target, 1);
    }
}
