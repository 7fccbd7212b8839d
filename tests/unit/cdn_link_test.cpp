#include "link/cdn_link.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(ComposeCdnLink, EachTextIsAPieceOfAUrlPath) {
    const Text prefix(CdnLinkPrefix);
    struct Case {
        const char *user, *repository, *directory;
        Text tail;
    } cases[] = {
        {"alice", "videos", "hls", "alice/videos/hls/playlist.m3u8"},  // plain names as they are
        {"alice", "my-videos_1.0~x", "hls", "alice/my-videos_1.0~x/hls/playlist.m3u8"},
        {"alice", "videos", u8"输出 hls", "alice/videos/%E8%BE%93%E5%87%BA%20hls/playlist.m3u8"},
        {" ", "videos", "hls", "%20/videos/hls/playlist.m3u8"},
        {"alice", "videos", "a#b", "alice/videos/a%23b/playlist.m3u8"},
        {"alice", "videos", "a?b", "alice/videos/a%3Fb/playlist.m3u8"},
        {"alice", "videos", "100%", "alice/videos/100%25/playlist.m3u8"},
        {"alice", "videos", "a/b", "alice/videos/a/b/playlist.m3u8"},       // the directory's / stays
        {"alice", "videos", "hls/", "alice/videos/hls//playlist.m3u8"},
        {"al/ice", "vid/eos", "d", "al%2Fice/vid%2Feos/d/playlist.m3u8"},  // not in a user or repository name
        {"a\\b", "v", "d", "a%5Cb/v/d/playlist.m3u8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeCdnLink(c.user, c.repository, c.directory), prefix + c.tail) << c.directory;
    EXPECT_EQ(prefix, "https://cdn.jsdelivr.net/gh/");
}

TEST(LastFolderName, TheLastPieceOfAPath) {
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"D:\\out\\hls", "hls"},       {"D:\\out\\hls 输出\\", "hls 输出"}, {"D:\\", ""},
        {"D:", ""},                    {"", ""},                            {"hls", "hls"},
        {"D:\\a/b", "b"},              {"D:\\\xB1\x5C", "\xB1\x5C"},         // a trail byte 0x5C is no separator
    };
    for (const Case& c : cases) EXPECT_EQ(LastFolderName(c.path), c.name) << c.path;
}
