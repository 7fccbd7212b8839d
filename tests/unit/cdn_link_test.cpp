/*
 * Tests the way from what is typed in the CDN box to a playable link. Box text becomes a base
 * origin, and the base turns back into box text. The base and the repository's fields become a
 * percent-encoded playlist URL. That URL goes into an HTML player fragment, and a playlist's
 * entries resolve against it as a browser would. Most tests are tables checked in a loop that
 * streams the varying input as the failure message.
 */
#include "link/cdn_link.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(ComposeCdnLink, EachTextIsAPieceOfAUrlPath) {
    // Expected links are written as base plus tail, so the cases hold whatever the default base
    // is.
    const Text base(kDefaultCdnBase);
    struct Case {
        // An empty version leaves the repository unpinned; a set one follows it after @ and is
        // encoded as one piece, so a branch's slash becomes %2F.
        const char *user, *repository, *version, *directory, *playlist;
        Text tail;
    } cases[] = {
        {"alice", "videos", "", "hls", "playlist.m3u8", "/gh/alice/videos/hls/playlist.m3u8"},  // plain names as they are
        {"alice", "my-videos_1.0~x", "", "hls", "playlist.m3u8", "/gh/alice/my-videos_1.0~x/hls/playlist.m3u8"},
        {"alice", "videos", "", u8"输出 hls", "playlist.m3u8", "/gh/alice/videos/%E8%BE%93%E5%87%BA%20hls/playlist.m3u8"},
        {" ", "videos", "", "hls", "playlist.m3u8", "/gh/%20/videos/hls/playlist.m3u8"},
        {"alice", "videos", "", "a#b", "playlist.m3u8", "/gh/alice/videos/a%23b/playlist.m3u8"},
        {"alice", "videos", "", "a?b", "playlist.m3u8", "/gh/alice/videos/a%3Fb/playlist.m3u8"},
        {"alice", "videos", "", "100%", "playlist.m3u8", "/gh/alice/videos/100%25/playlist.m3u8"},
        {"alice", "videos", "", "a/b", "playlist.m3u8", "/gh/alice/videos/a/b/playlist.m3u8"},  // the directory's / stays
        {"alice", "videos", "", "hls/", "playlist.m3u8", "/gh/alice/videos/hls//playlist.m3u8"},
        {"al/ice", "vid/eos", "", "d", "playlist.m3u8", "/gh/al%2Fice/vid%2Feos/d/playlist.m3u8"},  // not in a name
        {"a\\b", "v", "", "d", "playlist.m3u8", "/gh/a%5Cb/v/d/playlist.m3u8"},
        // Pinned to a commit, a tag or a branch; at the repository's top; the playlist's own name.
        {"alice", "videos", "0123456789abcdef0123456789abcdef01234567", u8"videos/hls 输出", "index.m3u8",
         "/gh/alice/videos@0123456789abcdef0123456789abcdef01234567/videos/hls%20%E8%BE%93%E5%87%BA/index.m3u8"},
        {"alice", "videos", "v1.0", "", "playlist.m3u8", "/gh/alice/videos@v1.0/playlist.m3u8"},
        {"alice", "videos", "feature/x", "d", "play list.m3u8", "/gh/alice/videos@feature%2Fx/d/play%20list.m3u8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeCdnLink(base, {c.user, c.repository, c.version, c.directory, c.playlist}), base + c.tail)
            << c.directory;
    // The base is used exactly as given, and the /gh/ path follows it directly.
    EXPECT_EQ(ComposeCdnLink("http://127.0.0.1:8080", {"a", "b", "", "c", "p.m3u8"}),
              "http://127.0.0.1:8080/gh/a/b/c/p.m3u8");
    // PlaylistFile appends .m3u8 even to a name that already has it, and an empty name becomes
    // playlist.
    EXPECT_EQ(PlaylistFile("index"), "index.m3u8");
    EXPECT_EQ(PlaylistFile(""), "playlist.m3u8");
    EXPECT_EQ(PlaylistFile("a.m3u8"), "a.m3u8.m3u8");  // as the segmentation names it
}

TEST(CdnBase, WhatTheBoxMayHold) {
    struct Case {
        const char* typed;
        std::optional<Text> base;
    } cases[] = {
        {"cdn.jsdelivr.net", Text("https://cdn.jsdelivr.net")},
        {"fastly.jsdelivr.net", Text("https://fastly.jsdelivr.net")},
        {"https://gcore.jsdelivr.net", Text("https://gcore.jsdelivr.net")},
        {"https://testingcf.jsdelivr.net/", Text("https://testingcf.jsdelivr.net")},
        {"http://127.0.0.1:8080", Text("http://127.0.0.1:8080")},
        {"http://localhost:1", Text("http://localhost:1")},
        {"https://cdn.example-mirror.cn:65535", Text("https://cdn.example-mirror.cn:65535")},
        {"", std::nullopt},
        {"https://", std::nullopt},
        {"ftp://cdn.jsdelivr.net", std::nullopt},
        {"https://cdn.jsdelivr.net/gh", std::nullopt},
        {"https://cdn.jsdelivr.net:0", std::nullopt},
        {"https://cdn.jsdelivr.net:65536", std::nullopt},
        {"https://cdn.jsdelivr.net:", std::nullopt},
        {"https://cdn jsdelivr.net", std::nullopt},
        {"https://cdn.jsdelivr.net'><script>", std::nullopt},
        {"https://user@cdn.jsdelivr.net", std::nullopt},
        {"cdn..jsdelivr.net", std::nullopt},
        {".jsdelivr.net", std::nullopt},
        {"https://cdn.jsdelivr.net//", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CdnBase(c.typed), c.base) << "'" << c.typed << "'";
    EXPECT_EQ(CdnBoxText("https://fastly.jsdelivr.net"), "fastly.jsdelivr.net");
    EXPECT_EQ(CdnBoxText("http://fastly.jsdelivr.net"), "http://fastly.jsdelivr.net");
    EXPECT_EQ(CdnBoxText("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(CdnBoxText(kDefaultCdnBase), "cdn.jsdelivr.net");
}

// The hls.js script comes from the same base as the link, pinned to major version 1, so a chosen
// mirror serves both.
TEST(PlayerFragment, HlsJsFromTheSameCdnAndTheBrowsersOwnHls) {
    const Text link = "https://fastly.jsdelivr.net/gh/alice/videos@abc/hls/playlist.m3u8";
    Text html = PlayerFragment("https://fastly.jsdelivr.net", link);
    EXPECT_NE(html.find("<video id=\"torvane-"), Text::npos);
    EXPECT_NE(html.find(" controls "), Text::npos);
    EXPECT_NE(html.find("<script src=\"https://fastly.jsdelivr.net/npm/hls.js@1/dist/hls.min.js\"></script>"), Text::npos);
    EXPECT_NE(html.find("var src = '" + link + "';"), Text::npos);
    EXPECT_NE(html.find("Hls.isSupported()"), Text::npos);
    EXPECT_NE(html.find("canPlayType('application/vnd.apple.mpegurl')"), Text::npos);
    // hls.js where it plays, else the browser's own: in that order.
    EXPECT_LT(html.find("Hls.isSupported()"), html.find("video.src = src"));
    // Two links, two players that do not meet on one page.
    Text other = PlayerFragment("https://fastly.jsdelivr.net", link + "x");
    // The test takes differing first 30 characters as showing that the two fragments do not clash
    // on one page.
    EXPECT_NE(html.substr(0, 30), other.substr(0, 30));
}

// Relative entries join the playlist's folder and are percent-encoded, root-relative ones go to
// the origin, and absolute URLs pass through; an escape already present is kept rather than
// encoded again.
TEST(ResolveUri, AsABrowserResolvesAPlaylistsEntries) {
    const char* list = "http://127.0.0.1:8080/gh/alice/videos@abc/videos/hls%20%E8%BE%93%E5%87%BA/playlist.m3u8";
    struct Case {
        const char *uri, *url;
    } cases[] = {
        {"clip000.ts", "http://127.0.0.1:8080/gh/alice/videos@abc/videos/hls%20%E8%BE%93%E5%87%BA/clip000.ts"},
        {u8"视频 名001.ts",
         "http://127.0.0.1:8080/gh/alice/videos@abc/videos/hls%20%E8%BE%93%E5%87%BA/%E8%A7%86%E9%A2%91%20%E5%90%8D001.ts"},
        {"/other/a.ts", "http://127.0.0.1:8080/other/a.ts"},
        {"https://cdn.example/a.ts", "https://cdn.example/a.ts"},
        {"a%20b.ts", "http://127.0.0.1:8080/gh/alice/videos@abc/videos/hls%20%E8%BE%93%E5%87%BA/a%20b.ts"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveUri(list, c.uri), c.url) << c.uri;
    // SplitUrl gives the origin with scheme and port, the host alone, and the path; a bare origin
    // gets the path /, and text that is no URL gives nullopt.
    auto parts = SplitUrl("http://127.0.0.1:8080/gh/a");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->origin, "http://127.0.0.1:8080");
    EXPECT_EQ(parts->host, "127.0.0.1");
    EXPECT_EQ(parts->path, "/gh/a");
    EXPECT_EQ(SplitUrl("https://fastly.jsdelivr.net")->path, "/");
    EXPECT_EQ(SplitUrl("no url"), std::nullopt);
}

// LastFolderName takes the piece after the last backslash or slash, ignoring a trailing separator;
// a drive root or bare drive gives empty, and the lookalike slash in the last case stays part of
// the name.
TEST(LastFolderName, TheLastPieceOfAPath) {
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"D:\\out\\hls", "hls"},       {"D:\\out\\hls 输出\\", "hls 输出"}, {"D:\\", ""},
        {"D:", ""},                    {"", ""},                            {"hls", "hls"},
        {"D:\\a/b", "b"},              {u8"D:\\旅行🎉\\AC⧸DC", u8"AC⧸DC"},
    };
    for (const Case& c : cases) EXPECT_EQ(LastFolderName(c.path), c.name) << c.path;
}
