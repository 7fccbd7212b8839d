/*
 * Tests the HTML that the player pages are built from: a single video's page, a series page and an
 * embeddable iframe snippet. VideoPageHtml and SeriesPlayerPage take a PlayerSource saying where
 * the player scripts load from. WithPlayer rewrites an existing page from one source to another,
 * and FilesOfPage, SheetsOfVtt and ViewerFileType tell the link check what a page refers to.
 */
#include "jobs/player_page.h"

#include <gtest/gtest.h>

using namespace torvane;

// The page names its files relatively, escapes the video's name, loads the pinned player from where it is told, and
// keeps everything the page names out of its script.
TEST(PlayerPage, VideoPage) {
    // The name mixes CJK, emoji and every HTML-special character. The last list holds the files
    // the page preloads.
    VideoPage page{u8"第1课 <b>'Tom' & \"Jerry\"</b> 🎬", "playlist.m3u8", true, true, {"234p/playlist.m3u8", "234p/a&b000.ts"}};
    Text html = VideoPageHtml(page, {"https://cdn.jsdelivr.net", true});
    // Non-ASCII text is kept as is. Only & < > ' and " become entities.
    const Text title = u8"<title>第1课 &lt;b&gt;&#39;Tom&#39; &amp; &quot;Jerry&quot;&lt;/b&gt; 🎬</title>";
    EXPECT_NE(html.find(title), Text::npos);
    EXPECT_NE(html.find("<div id=\"player\" data-src=\"playlist.m3u8\" data-poster=\"poster.jpg\" "
                        "data-thumbs=\"thumbs.vtt\"></div>"),
              Text::npos);
    for (const char* script : {"https://cdn.jsdelivr.net/npm/hls.js@1.6.19/dist/hls.min.js",
                               "https://cdn.jsdelivr.net/npm/artplayer@5.4.0/dist/artplayer.js"})
        EXPECT_NE(html.find(Join({"<script src=\"", script, "\"></script>"})), Text::npos) << script;
    // The video's name must not appear after the first inline script tag, so nothing the page
    // names reaches the script.
    EXPECT_EQ(html.find("Jerry", html.find("<script>")), Text::npos);
    // The playlist is asked for while the player's files come.
    EXPECT_LT(html.find("<link rel=\"preload\" href=\"playlist.m3u8\" as=\"fetch\" crossorigin>\n"
                        "<link rel=\"preload\" href=\"234p/playlist.m3u8\" as=\"fetch\" crossorigin>\n"
                        "<link rel=\"preload\" href=\"234p/a&amp;b000.ts\" as=\"fetch\" crossorigin>\n"),
              html.find("<script src="));
    for (const char* must : {"playsinline", "webkit-playsinline", "x5-playsinline", "autoPlayback: true",
                             "new URL(src, location.href).pathname", u8"'自动'", u8"'清晰度'", "lang: 'zh-cn'",
                             "application/vnd.apple.mpegurl"})
        EXPECT_NE(html.find(must), Text::npos) << must;
    // The npm-style CDN source is what LoadsPlayerFromNpm recognises.
    EXPECT_TRUE(LoadsPlayerFromNpm(html));

    // Without a poster or previews the box names neither.
    Text bare = VideoPageHtml({"a", "a b.m3u8", false, false, {}}, {"https://cdn.jsdelivr.net", true});
    // The playlist name keeps its space unencoded in the attribute. Without a poster or thumbs the
    // page carries no data-poster or data-thumbs attribute.
    EXPECT_NE(bare.find("<div id=\"player\" data-src=\"a b.m3u8\"></div>"), Text::npos);
}

// On storage the same page loads the player from the storage path, found by going up as many folders as the video
// is deep; a page without the marks (the user's own) is not touched.
TEST(PlayerPage, PlayerMovesToStorage) {
    Text html = VideoPageHtml({"a", "playlist.m3u8", true, true, {}}, {"https://cdn.jsdelivr.net", true});
    // One "../" per folder of depth: depth 2 gives "../../", and depth 0 gives no prefix.
    PlayerSource storage = StoragePlayer(2, "1.0.0");
    EXPECT_EQ(storage.base, "../../torvane-player/1.0.0");
    auto moved = WithPlayer(html, storage);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(LoadsPlayerFromNpm(*moved));
    EXPECT_EQ(moved->find("jsdelivr"), Text::npos);
    // The storage source loads four scripts, the two libraries followed by the two plugins, in
    // this order.
    EXPECT_EQ(PagePlayerUrls(*moved),
              (TextList{"../../torvane-player/1.0.0/hls.min.js", "../../torvane-player/1.0.0/artplayer.js",
                        "../../torvane-player/1.0.0/artplayer-plugin-hls-control.js",
                        "../../torvane-player/1.0.0/artplayer-plugin-vtt-thumbnail.js"}));
    // Moving the page back to the CDN source gives exactly the page first built, so the rewrite
    // loses nothing.
    EXPECT_EQ(WithPlayer(*moved, {"https://cdn.jsdelivr.net", true}), html);
    EXPECT_EQ(StoragePlayer(0, "1.0.0").base, "torvane-player/1.0.0");
    // A page without the generated marks yields an empty optional rather than a rewritten copy.
    EXPECT_FALSE(WithPlayer("<html><body>mine</body></html>", storage));
}

TEST(PlayerPage, AddressesAndIframe) {
    EXPECT_EQ(PageUrl("https://cdn.jsdelivr.net/gh/a/b@1234/v/week%201/playlist.m3u8"),
              "https://cdn.jsdelivr.net/gh/a/b@1234/v/week%201/index.html");
    // The query and fragment are dropped before the file name is replaced, so the slash inside the
    // signature is not taken as a folder.
    EXPECT_EQ(PageUrl("https://bucket.example.com/v/playlist.m3u8?X-Amz-Signature=ab/cd#t"),
              "https://bucket.example.com/v/index.html");
    Text code = IframeCode("https://x.example/v/index.html?a=1&b=2", u8"第1课 \"<新>\"");
    const Text iframe = u8"<iframe src=\"https://x.example/v/index.html?a=1&amp;b=2\" title=\"第1课 &quot;&lt;新&gt;&quot;\"";
    EXPECT_NE(code.find(iframe), Text::npos) << code;
    // 56.25% is 9/16, the height-to-width ratio that keeps the iframe at 16:9.
    EXPECT_NE(code.find("padding-top: 56.25%"), Text::npos);
    EXPECT_NE(code.find("allowfullscreen"), Text::npos);
}

// The series' page: a poster and duration for each video, all names escaped, each video's files beside its playlist.
TEST(PlayerPage, SeriesPage) {
    // Fields per video are the name, the playlist address, the poster and thumbs flags, and the
    // duration in hundredths of a second.
    std::vector<SeriesVideo> videos = {
        {u8"第1课 <开始>", "week%201/a/playlist.m3u8", true, true, 6150},
        {"b & 'c'", "https://cdn.example/gh/u/r/b/playlist.m3u8", false, false, std::nullopt},
    };
    Text html = SeriesPlayerPage(u8"课程 & 练习", videos, StoragePlayer(1, "1.0.0"));
    EXPECT_NE(html.find(u8"<title>课程 &amp; 练习</title>"), Text::npos);
    // The poster and thumbs sit beside each video's playlist, so their paths replace the
    // playlist's file name within its folder.
    EXPECT_NE(html.find("data-src=\"week%201/a/playlist.m3u8\" data-poster=\"week%201/a/poster.jpg\" "
                        "data-thumbs=\"week%201/a/thumbs.vtt\"><img src=\"week%201/a/poster.jpg\""),
              Text::npos) << html.substr(html.find("<ol"), 600);
    // 6150 hundredths is 61.5 s, shown as 1:02.
    EXPECT_NE(html.find(u8"<span class=\"name\">第1课 &lt;开始&gt;</span><span class=\"time\">1:02</span>"), Text::npos);
    // Without a duration no time span is written, so the name closes the link directly.
    EXPECT_NE(html.find("<span class=\"name\">b &amp; &#39;c&#39;</span></a>"), Text::npos);
    // StoragePlayer(1, ...) sends the series page one folder up to find the player.
    EXPECT_NE(html.find("<script src=\"../torvane-player/1.0.0/artplayer.js\"></script>"), Text::npos);
}

// What 检查链接 reads of a page and its previews, and the types it expects of them.
TEST(PlayerPage, WhatTheCheckAsksFor) {
    Text html = VideoPageHtml({"a", "playlist.m3u8", true, true, {}}, StoragePlayer(1, "1.0.0"));
    // FilesOfPage reads back the poster, the thumbs and the four player script URLs that the
    // storage page names.
    PageFiles files = FilesOfPage(html);
    EXPECT_EQ(files.poster, "poster.jpg");
    EXPECT_EQ(files.thumbs, "thumbs.vtt");
    EXPECT_EQ(files.players.size(), 4u);
    PageFiles bare = FilesOfPage(VideoPageHtml({"a", "playlist.m3u8", false, false, {}}, {"https://x", true}));
    EXPECT_EQ(bare.poster, "");
    EXPECT_EQ(bare.thumbs, "");
    EXPECT_EQ(FilesOfPage("<html>mine</html>").players, TextList{});
    // Sheets are the distinct image names before "#xywh", in order of first use. A line with
    // nothing before "#xywh" adds no sheet.
    EXPECT_EQ(SheetsOfVtt("WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nthumbs001.jpg#xywh=0,0,160,90\n\n"
                          "00:00:01.000 --> 00:00:02.000\nthumbs001.jpg#xywh=160,0,160,90\n\n"
                          "00:00:02.000 --> 00:00:03.000\nthumbs002.jpg#xywh=0,0,160,90\n#xywh=1,1,1,1\n",
                          20),
              (TextList{"thumbs001.jpg", "thumbs002.jpg"}));
    // The second argument caps how many sheets are returned.
    EXPECT_EQ(SheetsOfVtt("a.jpg#xywh=0,0,1,1\nb.jpg#xywh=0,0,1,1\nc.jpg#xywh=0,0,1,1\n", 2), (TextList{"a.jpg", "b.jpg"}));
    struct Case {
        const char *name, *type;
    } cases[] = {{"index.html", "text/html"}, {"poster.jpg", "image/jpeg"},     {"thumbs.vtt", "text/vtt"},
                 {"hls.min.js", "text/javascript"}, {"a.js?v=1", "text/javascript"}, {"playlist.m3u8", ""},
                 {"clip000.ts", ""}};
    // The type follows the extension with any query ignored. Playlists and segments get an empty
    // type.
    for (const Case& c : cases) EXPECT_EQ(ViewerFileType(c.name), c.type) << c.name;
}
