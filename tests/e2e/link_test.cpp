// The CDN link window, opened from the right-click menu: the link it composes and copies, the CDN's host, the
// player it copies, and the check of the link against the CDN on loopback (cdn_server.mjs).
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include "jobs/previews.h"
#include "jobs/player_page.h"

using namespace e2e;

namespace {

const char kSentinel[] = "clipboard before";

HWND Part(HWND link, LinkPart part) { return GetDlgItem(link, static_cast<int>(part)); }

HWND OpenLink(Torvane& app) { return app.OpenLinkWindow(); }

void Fill(HWND link, const char* user, const char* repo, const char* dir, const char* version = "",
          const char* cdn = "cdn.jsdelivr.net") {
    SetWindowTextRemote(Part(link, LinkPart::编辑框1), user);
    SetWindowTextRemote(Part(link, LinkPart::编辑框2), repo);
    SetWindowTextRemote(Part(link, LinkPart::编辑框3), dir);
    SetWindowTextRemote(Part(link, LinkPart::编辑框4), version);
    SetWindowTextRemote(Part(link, LinkPart::组合框1), cdn);
}

std::string Status(HWND link) { return WindowText(Part(link, LinkPart::透明标签4)); }

void CloseLink(HWND link) {
    PostMessageA(link, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitFor([&] { return !IsWindow(link); });
}

}  // namespace

namespace {
// What 检查链接 adds for a folder cut before pages were made.
const char kNoPage[] = "；没有播放页（index.html），重新切片即可生成";
}  // namespace

TEST(LinkWindow, ComposesAndCopiesTheLink) {
    Torvane app("link");
    app.Start();
    app.SetText(MainPart::m3u8名称, "index");  // the link names the playlist the segmentation made
    HWND link = OpenLink(app);
    ASSERT_NE(link, nullptr) << "no link window";
    EXPECT_EQ(WindowText(link), "生成JSD链接");
    RECT r = WindowRect(link);
    EXPECT_EQ(r.right - r.left, 380);
    EXPECT_EQ(r.bottom - r.top, 370);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 380) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 370) / 2);
    EXPECT_FALSE(GetWindowLongA(link, GWL_STYLE) & WS_MAXIMIZEBOX);
    EXPECT_FALSE(IsWindowEnabled(app.Main())) << "the main window must be disabled while the link window is open";
    struct TextCase {
        LinkPart part;
        const char* text;
    } texts[] = {{LinkPart::按钮1, "生成并复制"},       {LinkPart::按钮2, "检查链接"},
                 {LinkPart::按钮3, "复制播放代码"},     {LinkPart::透明标签5, "版本："},
                 {LinkPart::透明标签6, "CDN地址："},    {LinkPart::组合框1, "cdn.jsdelivr.net"},
                 {LinkPart::编辑框4, ""},               {LinkPart::透明标签4, ""}};
    for (const TextCase& t : texts) EXPECT_EQ(WindowText(Part(link, t.part)), t.text) << static_cast<int>(t.part);

    struct Case {
        const char *user, *repo, *dir, *version, *tail;
    } cases[] = {
        {"alice", "videos", "hls", "", "alice/videos/hls/index.m3u8"},
        {" ", "videos", "hls", "", "%20/videos/hls/index.m3u8"},
        {"alice", "videos", "a/b", "", "alice/videos/a/b/index.m3u8"},
        {"alice", "videos", "视频/", "", "alice/videos/%E8%A7%86%E9%A2%91//index.m3u8"},
        // At the repository's top; pinned to a commit, a tag or a branch.
        {"alice", "videos", "", "", "alice/videos/index.m3u8"},
        {"alice", "videos", "hls", "v1.0", "alice/videos@v1.0/hls/index.m3u8"},
        {"alice", "videos", "hls", "0123456789abcdef0123456789abcdef01234567",
         "alice/videos@0123456789abcdef0123456789abcdef01234567/hls/index.m3u8"},
    };
    for (const Case& c : cases) {
        Fill(link, c.user, c.repo, c.dir, c.version);
        SetClipboardText(kSentinel);
        Click(Part(link, LinkPart::按钮1));
        EXPECT_TRUE(WaitFor([&] { return ClipboardText() == std::string("https://cdn.jsdelivr.net/gh/") + c.tail; }))
            << ClipboardText();
        EXPECT_EQ(Status(link), "生成链接并复制成功");
    }

    // Without a user or a repository nothing happens, as ever.
    for (LinkPart empty : {LinkPart::编辑框1, LinkPart::编辑框2}) {
        Fill(link, "x", "x", "x");
        SetWindowTextRemote(Part(link, empty), "");
        SetClipboardText(kSentinel);
        Click(Part(link, LinkPart::按钮1));
        Sleep(400);
        EXPECT_EQ(ClipboardText(), kSentinel) << "box " << static_cast<int>(empty);
        EXPECT_EQ(Status(link), "生成链接并复制成功");  // never cleared while open
        EXPECT_EQ(app.FindWindowOf("#32770", nullptr), nullptr) << "no notice for an empty box";
    }

    SetClipboardText(kSentinel);
    PressKey(Part(link, LinkPart::编辑框1), VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(link); }));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(app.Main()) != FALSE; }));
    EXPECT_EQ(ClipboardText(), kSentinel);
    EXPECT_TRUE(app.Running());

    // The user and repository of the last link composed are remembered; the directory comes from 保存目录.
    HWND again = OpenLink(app);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WindowText(Part(again, LinkPart::编辑框1)), "alice");
    EXPECT_EQ(WindowText(Part(again, LinkPart::编辑框2)), "videos");
    for (LinkPart p : {LinkPart::编辑框3, LinkPart::编辑框4, LinkPart::透明标签4}) EXPECT_EQ(WindowText(Part(again, p)), "");
    CloseLink(again);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

TEST(LinkWindow, TheLinkIsAUrlAndTheNamesAreRemembered) {
    Torvane app("link-remember", std::string("[OTHER]\r\nkeep=1\r\n[PEIZHI]\r\n程序目录=C:\\ff\r\n"));
    app.Start();
    app.SetText(MainPart::保存目录, "C:\\videos\\输出 hls\\");
    HWND link = OpenLink(app);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(WindowText(Part(link, LinkPart::编辑框1)), "");
    EXPECT_EQ(WindowText(Part(link, LinkPart::编辑框3)), "输出 hls");
    SetWindowTextRemote(Part(link, LinkPart::编辑框1), "张三");
    SetWindowTextRemote(Part(link, LinkPart::编辑框2), "my videos");
    SetClipboardText(kSentinel);
    Click(Part(link, LinkPart::按钮1));
    EXPECT_TRUE(WaitFor([&] {
        return ClipboardText() ==
               "https://cdn.jsdelivr.net/gh/%E5%BC%A0%E4%B8%89/my%20videos/%E8%BE%93%E5%87%BA%20hls/playlist.m3u8";
    })) << ClipboardText();
    // Written at once, with the window still open: a crash now would not lose them.
    std::string written = ReadFileBytes(app.folder() + "\\pz.ini");
    EXPECT_NE(written.find("\r\n用户名=张三\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\n仓库=my videos\r\n"), std::string::npos) << written;
    EXPECT_FALSE(PathExists(app.folder() + "\\pz.ini.tmp"));
    CloseLink(link);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));

    // Another start with that pz.ini: the window shows them again; the file keeps what else it held.
    std::string ini = ReadFileBytes(app.folder() + "\\pz.ini");
    EXPECT_NE(ini.find("用户名=张三"), std::string::npos) << ini;
    EXPECT_NE(ini.find("仓库=my videos"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CDN地址=https://cdn.jsdelivr.net"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[OTHER]\r\nkeep=1"), std::string::npos) << ini;
    Torvane next("link-remember-next", ini);
    next.Start();
    HWND again = OpenLink(next);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WindowText(Part(again, LinkPart::编辑框1)), "张三");
    EXPECT_EQ(WindowText(Part(again, LinkPart::编辑框2)), "my videos");
    EXPECT_EQ(WindowText(Part(again, LinkPart::编辑框3)), "输出 hls");  // 保存目录 is remembered too
}

TEST(LinkWindow, TheCdnHostAndThePlayer) {
    Torvane app("link-cdn");
    app.Start();
    HWND link = OpenLink(app);
    ASSERT_NE(link, nullptr);
    // The list holds the CDN's hosts; one chosen (or typed) becomes the link's base.
    HWND combo = Part(link, LinkPart::组合框1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(WindowText(combo), "fastly.jsdelivr.net");
    Fill(link, "alice", "videos", "hls", "abc", "fastly.jsdelivr.net");
    Click(Part(link, LinkPart::按钮1));
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == "https://fastly.jsdelivr.net/gh/alice/videos@abc/hls/playlist.m3u8"; }))
        << ClipboardText();

    // A base that is none: the status line says so, and nothing is copied.
    for (const char* bad : {"ftp://cdn.jsdelivr.net", "https://cdn.jsdelivr.net/gh", "cdn jsdelivr", ""}) {
        SetWindowTextRemote(combo, bad);
        SetClipboardText(kSentinel);
        for (LinkPart button : {LinkPart::按钮1, LinkPart::按钮2, LinkPart::按钮3}) {
            SetWindowTextRemote(Part(link, LinkPart::透明标签4), "");
            Click(Part(link, button));
            EXPECT_TRUE(WaitFor([&] { return Status(link) == "CDN地址无效"; })) << bad;
        }
        EXPECT_EQ(ClipboardText(), kSentinel) << bad;
    }

    // The player: hls.js from the same CDN, and the link.
    SetWindowTextRemote(combo, "http://127.0.0.1:8080/");
    // The page beside the playlist in a 16:9 iframe, the first choice; the script alone, the second.
    Click(Part(link, LinkPart::按钮3));
    ASSERT_TRUE(ChoosePopupItem(1));
    EXPECT_TRUE(WaitFor([&] { return Status(link) == "嵌入代码已复制"; }));
    std::string iframe = ClipboardText();
    EXPECT_NE(iframe.find("<iframe src=\"http://127.0.0.1:8080/gh/alice/videos@abc/hls/index.html\""), std::string::npos)
        << iframe;
    EXPECT_NE(iframe.find("allowfullscreen"), std::string::npos) << iframe;
    Click(Part(link, LinkPart::按钮3));
    ASSERT_TRUE(ChoosePopupItem(2));
    EXPECT_TRUE(WaitFor([&] { return Status(link) == "播放代码已复制"; }));
    std::string html = ClipboardText();
    EXPECT_NE(html.find("<video "), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"http://127.0.0.1:8080/npm/hls.js@1/dist/hls.min.js\""), std::string::npos) << html;
    EXPECT_NE(html.find("'http://127.0.0.1:8080/gh/alice/videos@abc/hls/playlist.m3u8'"), std::string::npos) << html;
    CloseLink(link);
    app.Close();
    ASSERT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    std::string ini = ReadFileBytes(app.folder() + "\\pz.ini");
    EXPECT_NE(ini.find("CDN地址=http://127.0.0.1:8080\r\n"), std::string::npos) << ini;

    // A host of the list shows as the list has it.
    Torvane again("link-cdn-again", "[PEIZHI]\r\nCDN地址=https://gcore.jsdelivr.net\r\n");
    again.Start();
    HWND reopened = OpenLink(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(WindowText(Part(reopened, LinkPart::组合框1)), "gcore.jsdelivr.net");
}

TEST(LinkWindow, TheCheckAsksForThePlaylistAndEverySegment) {
    // The CDN serves the folder alice/videos: a playlist of three segments.
    std::string folder = CdnFolder("alice") ;
    CreateDirectoryA((folder + "\\videos").c_str(), nullptr);
    CreateDirectoryA((folder + "\\videos\\hls").c_str(), nullptr);
    std::string list = "#EXTM3U\r\n";
    for (int i = 0; i < 3; ++i) {
        list += "#EXTINF:4.0,\r\nclip00" + std::to_string(i) + ".ts\r\n";
        WriteFileBytes(folder + "\\videos\\hls\\clip00" + std::to_string(i) + ".ts", "segment");
    }
    WriteFileBytes(folder + "\\videos\\hls\\playlist.m3u8", list + "#EXT-X-ENDLIST\r\n");
    // And a master playlist of two rungs (多码率输出), two segments each.
    std::string ladder = folder + "\\videos\\ladder";
    CreateDirectoryA(ladder.c_str(), nullptr);
    std::string master = "#EXTM3U\n#EXT-X-INDEPENDENT-SEGMENTS\n";
    for (const char* rung : {"234p", "1080p"}) {
        CreateDirectoryA((ladder + "\\" + rung).c_str(), nullptr);
        master += std::string("#EXT-X-STREAM-INF:BANDWIDTH=300000\n") + rung + "/playlist.m3u8\n";
        WriteFileBytes(ladder + "\\" + rung + "\\playlist.m3u8",
                       "#EXTM3U\n#EXTINF:4.0,\nclip000.ts\n#EXTINF:4.0,\nclip001.ts\n#EXT-X-ENDLIST\n");
        for (const char* segment : {"clip000.ts", "clip001.ts"})
            WriteFileBytes(ladder + "\\" + rung + "\\" + segment, "segment");
    }
    WriteFileBytes(ladder + "\\playlist.m3u8", master);
    // The ladder was cut with its page: the page, its poster, previews and player (from the CDN's npm path).
    torvane::PreviewPlan plan;
    plan.every = 4;
    WriteFileBytes(ladder + "\\thumbs.vtt", torvane::ThumbsVtt(plan, 2, 800));
    WriteFileBytes(ladder + "\\thumbs001.jpg", "jpeg");
    WriteFileBytes(ladder + "\\poster.jpg", "jpeg");
    WriteFileBytes(ladder + "\\index.html",
                   torvane::VideoPageHtml({"ladder", "playlist.m3u8", true, true, {}}, {CdnBase(), true}));
    std::string cdn = Paths().root + "\\cdn";
    auto reset = [&] {
        DeleteFileA((cdn + "\\hidden.txt").c_str());
        DeleteFileA((cdn + "\\slow.txt").c_str());
        DeleteFileA((cdn + "\\refuse-head").c_str());
    };
    reset();

    Torvane app("link-check");
    app.Start();
    HWND link = OpenLink(app);
    ASSERT_NE(link, nullptr);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string base, dir, status;
    } cases[] = {
        // A folder cut before pages were made: it plays, and the check says what it lacks.
        {"usable", [] {}, CdnBase(), "hls", std::string("链接可用：播放列表和 3 个切片均可访问") + kNoPage},
        {"HEAD refused", [&] { WriteFileBytes(cdn + "\\refuse-head", ""); }, CdnBase(), "hls",
         std::string("链接可用：播放列表和 3 个切片均可访问") + kNoPage},
        {"a segment missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/hls/clip001.ts\n"); },
         CdnBase(), "hls", "无法访问：clip001.ts（HTTP 404）"},
        {"no playlist", [] {}, CdnBase(), "nothing", "无法访问：playlist.m3u8（HTTP 404）"},
        {"every rung's segments", [] {}, CdnBase(), "ladder", "链接可用：播放列表和 4 个切片均可访问，播放页可用"},
        {"the poster missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/ladder/poster.jpg\n"); },
         CdnBase(), "ladder", "无法访问：poster.jpg（HTTP 404）"},
        {"a sheet missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/ladder/thumbs001.jpg\n"); },
         CdnBase(), "ladder", "无法访问：thumbs001.jpg（HTTP 404）"},
        {"thumbs.vtt missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/ladder/thumbs.vtt\n"); },
         CdnBase(), "ladder", "无法访问：thumbs.vtt（HTTP 404）"},
        {"a rung's segment missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/ladder/1080p/clip001.ts\n"); },
         CdnBase(), "ladder", "无法访问：1080p/clip001.ts（HTTP 404）"},
        {"a rung's playlist missing", [&] { WriteFileBytes(cdn + "\\hidden.txt", "alice/videos/ladder/234p/playlist.m3u8\n"); },
         CdnBase(), "ladder", "无法访问：234p/playlist.m3u8（HTTP 404）"},
        {"no CDN", [] {}, "http://127.0.0.1:1", "hls", "无法连接：127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.prepare();
        Fill(link, "alice", "videos", c.dir.c_str(), "", c.base.c_str());
        Click(Part(link, LinkPart::按钮2));
        EXPECT_TRUE(WaitFor([&] { return Status(link) == c.status; }, 40000)) << Status(link);
    }

    // While it waits for a slow answer it tells how far it got; the window answers, and closing it ends the check.
    reset();
    WriteFileBytes(cdn + "\\slow.txt", "alice/videos/hls/clip001.ts\n");
    Fill(link, "alice", "videos", "hls", "", CdnBase().c_str());
    Click(Part(link, LinkPart::按钮2));
    EXPECT_TRUE(WaitFor([&] { return Status(link) == "检查中 1/3"; })) << Status(link);
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutA(link, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored));
    PostMessageA(link, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(link); }, 3000)) << "closing waits for the check";
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(app.Main()) != FALSE; }));
    reset();
    Sleep(11000);  // the slow answer comes, to a check that has ended
    EXPECT_TRUE(app.Running());
    HWND again = OpenLink(app);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Status(again), "");
    CloseLink(again);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// A host that misbehaves (a broken server, a typo, someone hostile): whatever it sends, the check ends with a
// status that says what is wrong, within its bounds, and the window keeps answering.
TEST(LinkWindow, TheCheckEndsWithinItsBoundsWhateverTheHostSends) {
    std::string folder = CdnFolder("mallory"), cdn = Paths().root + "\\cdn";
    auto serve = [&](const std::string& dir, const std::string& playlist) {
        CreateDirectoryA((folder + "\\videos").c_str(), nullptr);
        CreateDirectoryA((folder + "\\videos\\" + dir).c_str(), nullptr);
        WriteFileBytes(folder + "\\videos\\" + dir + "\\playlist.m3u8", playlist);
    };
    auto reset = [&] {
        for (const char* file : {"hidden.txt", "slow.txt", "refuse-head", "dribble.txt", "huge.txt"})
            DeleteFileA((cdn + "\\" + file).c_str());
    };
    serve("garbage", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\r\n<html>\r\n\x1b[2Jsegment.ts\r\n", 30));
    serve("itself", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\nplaylist.m3u8\n");
    std::string many = "#EXTM3U\n";
    for (int i = 0; i < 200000; ++i) many += "s.ts\n";
    serve("many", many);
    // 600 segments that all answer: the first, the last and 298 between are asked for.
    std::string long_ = "#EXTM3U\n";
    for (int i = 0; i < 600; ++i) long_ += "#EXTINF:4.0,\nc" + std::to_string(i) + ".ts\n";
    serve("long", long_ + "#EXT-X-ENDLIST\n");
    for (int i = 0; i < 600; ++i) WriteFileBytes(folder + "\\videos\\long\\c" + std::to_string(i) + ".ts", "segment");
    // A segment named with a terminal's control characters and at length: the status shows it cleaned and cut.
    serve("odd", "#EXTM3U\n#EXTINF:4.0,\nseg\x1b[2J" + std::string(200, 'x') + ".ts\n#EXT-X-ENDLIST\n");
    serve("dribble", "");
    serve("huge", "");
    // A master whose rendition is another master: followed one level, no further.
    serve("nested", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\n../itself/playlist.m3u8\n");
    // A master whose rendition is on another host (the same server by another name) is asked for there.
    std::string elsewhere = CdnBase();
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    serve("elsewhere", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\n" + elsewhere +
                           "/gh/mallory/videos/long/playlist.m3u8\n");

    Torvane app("link-hostile");
    app.Start();
    HWND link = OpenLink(app);
    ASSERT_NE(link, nullptr);
    struct Case {
        const char* dir;
        std::function<void()> prepare;
        std::string status;
        int withinMs;
    } cases[] = {
        {"garbage", [] {}, "playlist.m3u8 不是 M3U8 播放列表", 40000},
        {"itself", [] {}, "playlist.m3u8 不是切片的播放列表：它又列出了播放列表", 40000},
        {"many", [] {}, "playlist.m3u8 列出了 200000 个切片，超过 50000 个，未检查", 40000},
        {"long", [] {}, std::string("链接可用：播放列表和抽查的 300 个切片（共 600 个，含首尾）均可访问") + kNoPage, 90000},
        {"nested", [] {}, "../itself/playlist.m3u8 不是切片的播放列表：它又列出了播放列表", 40000},
        {"elsewhere", [] {}, std::string("链接可用：播放列表和抽查的 300 个切片（共 600 个，含首尾）均可访问") + kNoPage,
         90000},
        {"odd", [] {}, "无法访问：seg[2J" + std::string(34, 'x') + "…" + std::string(16, 'x') + ".ts（HTTP 404）", 40000},
        {"huge", [&] { WriteFileBytes(cdn + "\\huge.txt", "mallory/videos/huge/playlist.m3u8\n"); },
         "playlist.m3u8 过大（超过 4 MB），未检查", 40000},
        // A byte a second: the whole check's time runs out, however each read is answered in time.
        {"dribble", [&] { WriteFileBytes(cdn + "\\dribble.txt", "mallory/videos/dribble/playlist.m3u8\n"); },
         "检查超时：90 秒内未能取回 playlist.m3u8", 110000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        reset();
        c.prepare();
        Fill(link, "mallory", "videos", c.dir, "", CdnBase().c_str());
        Click(Part(link, LinkPart::按钮2));
        EXPECT_TRUE(WaitFor(
            [&] {
                DWORD_PTR ignored = 0;
                EXPECT_TRUE(SendMessageTimeoutA(link, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored));
                return Status(link) == c.status;
            },
            c.withinMs))
            << Status(link);
    }
    reset();
    CloseLink(link);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}
