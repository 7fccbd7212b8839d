#include "batch/series.h"
#include "jobs/player_page.h"

#include <gtest/gtest.h>

using namespace torvane;

// Each done row's line for 复制全部链接: the pinned link, else one composed as the link window would, else a path.
TEST(SeriesLinks, PinnedComposedOrLocal) {
    BatchRow row;
    row.outputFolder = "E:\\repo\\videos\\week 1\\a";
    row.videoName = "a";
    LinkDefaults none;
    LinkDefaults alice{"alice", "course", "https://fastly.jsdelivr.net"};
    EXPECT_EQ(RowLink(row, none, "E:\\repo\\videos", "playlist.m3u8"), "E:\\repo\\videos\\week 1\\a\\playlist.m3u8");
    EXPECT_EQ(RowLink(row, alice, "E:\\repo\\videos\\", "playlist.m3u8"),
              "https://fastly.jsdelivr.net/gh/alice/course/videos/week%201/a/playlist.m3u8");
    row.published = true;
    row.link = "https://cdn.jsdelivr.net/gh/alice/course@0123abc/videos/week%201/a/playlist.m3u8";
    EXPECT_EQ(RowLink(row, alice, "E:\\repo\\videos", "playlist.m3u8"), row.link);
    EXPECT_EQ(AllLinks({{"a", "https://x/a.m3u8"}, {u8"第2课 & 'b'", "E:\\b\\playlist.m3u8"}}),
              Text("a\thttps://x/a.m3u8\r\n") + u8"第2课 & 'b'" + "\tE:\\b\\playlist.m3u8\r\n");
}

// The page lists the names as text and hands the links to the script through attributes alone: a name with & and
// ' (both allowed in Windows names) or a would-be tag stays text.
TEST(SeriesPage, NamesAreTextAndTheFirstPlays) {
    Text page = SeriesPlayerPage(
        u8"课程",
        {{"Tom & Jerry's <b>1</b>", "https://cdn.jsdelivr.net/gh/u/r@1/a/playlist.m3u8?x=1&y='2'", false, false, {}},
         {"b", "https://cdn.jsdelivr.net/gh/u/r@2/b/playlist.m3u8", false, false, {}}},
        {"https://cdn.jsdelivr.net", true});
    EXPECT_NE(page.find("<a href=\"#0\" data-src=\"https://cdn.jsdelivr.net/gh/u/r@1/a/playlist.m3u8?x=1&amp;y=&#39;2&#39;\">"
                        "<span class=\"blank\"></span><span class=\"name\">Tom &amp; Jerry&#39;s &lt;b&gt;1&lt;/b&gt;</span></a>"),
              Text::npos)
        << page;
    EXPECT_NE(page.find("<a href=\"#1\" data-src=\"https://cdn.jsdelivr.net/gh/u/r@2/b/playlist.m3u8\">"), Text::npos);
    EXPECT_NE(page.find("<script src=\"https://cdn.jsdelivr.net/npm/hls.js@1.6.19/dist/hls.min.js\"></script>"), Text::npos);
    EXPECT_NE(page.find("video.canPlayType('application/vnd.apple.mpegurl')"), Text::npos);
    EXPECT_NE(page.find("choose(parseInt(location.hash.slice(1), 10) || 0)"), Text::npos);
    EXPECT_EQ(page.find("<b>"), Text::npos);
    EXPECT_EQ(HtmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&#39;");
}

TEST(SeriesSize, TheOutputAndTheRepository) {
    // Copied: the MP4's size and 5 %; converted: an hour at a 13450 kb/s cap and 128 kb/s of sound.
    EXPECT_EQ(EstimatedOutputBytes(InputKind::Direct, 360000, 100000000, 13450), 105000000u);
    EXPECT_EQ(EstimatedOutputBytes(InputKind::ConvertVideo, 360000, 1000, 13450), 3600ULL * 13578 * 1000 / 8);
    EXPECT_EQ(EstimatedOutputBytes(InputKind::ConvertVideo, std::nullopt, 1000, 13450), 1050u);
    const char* counted = "count: 12\nsize: 48\nin-pack: 3000\npacks: 2\nsize-pack: 1048576\nprune-packable: 0\n"
                          "garbage: 0\nsize-garbage: 0\n";
    EXPECT_EQ(RepositoryBytes(counted), std::optional<uint64_t>((48ULL + 1048576) * 1024));
    EXPECT_EQ(RepositoryBytes("fatal: not a git repository"), std::nullopt);
}
