// "发布到GitHub" with real Git (Debian's, through the tests' git.exe) and a real repository, the internet replaced
// by loopback: the remote is a bare repository that the tests' git configuration puts in the place of
// https://github.com/<user>/<repo>.git, and the CDN (cdn_server.mjs) serves that bare repository.
#include "tests/e2e/harness.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "batch/batch_queue.h"
#include "tests/e2e/file_bytes.h"

using namespace e2e;

namespace {

const char kNoSegments[] = "保存目录中没有完整的切片，请先完成第2步";
const char kNotInRepository[] = "保存目录不在Git仓库中，请把它选在克隆到本地的GitHub仓库里";

// The tests' git configuration: an identity (unless none is wanted; git is never to guess one), and GitHub's
// addresses sent to the bare repositories the CDN serves.
void WriteGitConfig(bool identity = true) {
    std::string config = "[user]\n\tuseConfigOnly = true\n";
    if (identity) config += "\tname = Torvane Test\n\temail = test@example.com\n";
    config += "[init]\n\tdefaultBranch = main\n[safe]\n\tdirectory = *\n";
    config += "[url \"" + UnixPath(Paths().root + "\\cdn") + "/\"]\n\tinsteadOf = https://github.com/\n";
    WriteFileBytes(Paths().root + "\\gitconfig", config);
}

struct Repository {
    std::string bare;  // C:\tt\cdn\<user>\<repo>.git
    std::string work;  // the user's clone
};

// github.com/<user>/<repo> with one commit, and a clone of it whose origin is the GitHub address.
Repository MakeRepository(const std::string& user, const std::string& repo, const std::string& workName,
                          const std::string& origin = "") {
    WriteGitConfig();
    CreateDirectoryA((Paths().root + "\\cdn").c_str(), nullptr);
    CreateDirectoryA((Paths().root + "\\cdn\\" + user).c_str(), nullptr);
    Repository r{FreshFolder("cdn\\" + user + "\\" + repo + ".git"), FreshFolder(workName)};
    EXPECT_EQ(Git(r.bare, {"init", "-q", "--bare", "."}).exitCode, 0u);
    Git(r.work, {"init", "-q"});
    Git(r.work, {"remote", "add", "origin", origin.empty() ? "https://github.com/" + user + "/" + repo + ".git" : origin});
    WriteFileBytes(r.work + "\\README.md", "videos\n");
    Git(r.work, {"add", "README.md"});
    EXPECT_EQ(Git(r.work, {"commit", "-q", "-m", "init"}).exitCode, 0u);
    if (origin.empty()) {
        EXPECT_EQ(Git(r.work, {"push", "-q", "origin", "main"}).exitCode, 0u);
    }
    return r;
}

std::string Head(const std::string& bare) {
    std::string out = Git(bare, {"rev-parse", "main"}).output;
    return out.substr(0, out.find_first_of("\r\n"));
}

// "A\tpath" lines of a commit, sorted.
std::vector<std::string> Changes(const std::string& bare, const std::string& commit) {
    std::vector<std::string> lines;
    for (const std::string& line :
         LinesOf(Git(bare, {"-c", "core.quotepath=false", "diff-tree", "--no-commit-id", "--name-status", "-r", commit})
                     .output))
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a segmentation leaves in `folder` (made when missing): a playlist of `count` segments of 4 s, and the
// segments (`bytes` each, made without being written). The folder.
std::string PlaceSegments(const std::string& folder, const std::string& video, int count, long long bytes = 1000) {
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string list = "#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n";
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.ts", i);
        list += "#EXTINF:4.000000,\r\n" + video + name + "\r\n";
        HANDLE h = CreateFileA((folder + "\\" + video + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        LARGE_INTEGER size;
        size.QuadPart = bytes;
        SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
    }
    WriteFileBytes(folder + "\\playlist.m3u8", list + "#EXT-X-ENDLIST\r\n");
    return folder;
}

// A Torvane that finds the tests' git on PATH, with its boxes set for publishing `video` from `folder`.
void Prepare(Torvane& app, const std::string& folder, const std::string& video) {
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    app.SetEnvironment("PATH", GitRelayFolder() + ";" + path);
    app.Start();
    app.SetText(MainPart::保存目录, folder);
    app.SetText(MainPart::视频名称, video);
}

// "发布到GitHub", the menu's second item.
void Publish(Torvane& app) { ASSERT_TRUE(app.ChooseToolsItem(2)); }

std::string LastLine(const std::string& box) {
    std::string text = box;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// The link window that a publication opens: its boxes, after which it is closed.
std::vector<std::string> TakeLinkWindow(Torvane& app) {
    HWND link = app.WaitWindow(torvane::kLinkWindowClass, nullptr, 30000);
    if (!link) return {};
    std::vector<std::string> texts;
    for (LinkPart p : {LinkPart::编辑框1, LinkPart::编辑框2, LinkPart::编辑框3, LinkPart::编辑框4, LinkPart::组合框1})
        texts.push_back(WindowText(GetDlgItem(link, static_cast<int>(p))));
    PostMessageA(link, WM_CLOSE, 0, 0);
    WaitFor([&] { return !IsWindow(link); });
    return texts;
}

}  // namespace

TEST(Publish, ChecksComeFirstEachWithItsNotice) {
    Repository repo = MakeRepository("alice", "checks", "pub-checks");
    std::string before = Head(repo.bare);
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // the output folder
        std::string notice;
    } cases[] = {
        {"no segments", [&] { return repo.work; }, kNoSegments},
        {"a segment missing",
         [&] {
             std::string out = PlaceSegments(repo.work + "\\missing", "clip", 3);
             DeleteFileA((out + "\\clip001.ts").c_str());
             return out;
         },
         kNoSegments},
        {"a playlist not ended",
         [&] {
             std::string out = PlaceSegments(repo.work + "\\unended", "clip", 2);
             WriteFileBytes(out + "\\playlist.m3u8", "#EXTM3U\r\n#EXTINF:4.0,\r\nclip000.ts\r\n");
             return out;
         },
         kNoSegments},
        {"outside any repository", [&] { return PlaceSegments(FreshFolder("pub-outside"), "clip", 2); },
         kNotInRepository},
        {"origin elsewhere",
         [&] {
             Repository other = MakeRepository("alice", "other", "pub-gitlab", "https://gitlab.com/alice/videos.git");
             return PlaceSegments(other.work, "clip", 2);
         },
         "远程仓库origin不是GitHub：https://gitlab.com/alice/videos.git"},
        {"no origin",
         [&] {
             std::string work = FreshFolder("pub-no-origin");
             Git(work, {"init", "-q"});
             return PlaceSegments(work, "clip", 2);
         },
         "远程仓库origin不是GitHub：（没有origin）"},
        {"not on a branch",
         [&] {
             Git(repo.work, {"checkout", "-q", "--detach"});
             return PlaceSegments(repo.work + "\\detached", "clip", 2);
         },
         "Git仓库当前不在任何分支上，请先切换到一个分支（如 git switch main）"},
        {"a segment over 100 MB",
         [&] {
             Git(repo.work, {"checkout", "-q", "main"});
             return PlaceSegments(repo.work + "\\big", "clip", 2, 101LL * 1024 * 1024);
         },
         "有切片超过100 MB，GitHub会拒绝推送"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = c.prepare();
        Torvane app(std::string("pub-checks-app"));
        Prepare(app, out, "clip");
        Publish(app);
        EXPECT_EQ(app.TakeNotices(3000), std::vector<std::string>{c.notice});
        EXPECT_EQ(app.RunCaption(), "运行框");
        EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
        EXPECT_EQ(Head(repo.bare), before);
    }

    // Over the CDN's 20 MB: the user decides; No publishes nothing.
    std::string out = PlaceSegments(repo.work + "\\large", "clip", 2, 21LL * 1024 * 1024);
    Torvane app("pub-checks-large");
    Prepare(app, out, "clip");
    Publish(app);
    HWND question = app.WaitWindow("#32770", "Torvane", 20000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)), "有切片超过20 MB，jsDelivr不会分发它们。仍要发布吗？");
    PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
    Sleep(1000);
    EXPECT_EQ(app.RunCaption(), "运行框");
    EXPECT_EQ(Head(repo.bare), before);
}

TEST(Publish, GitIsFoundWhereUsersHaveIt) {
    WriteGitConfig();
    std::string out = FreshFolder("pub-find-out");  // not in a repository: git is asked, and says so
    PlaceSegments(out, "clip", 1);
    // The tests' git.exe in a folder, made with its parents.
    auto placeGit = [](const std::string& folder) {
        for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
            CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        CopyFileTo(GitRelayFolder() + "\\git.exe", folder + "\\git.exe");
        CopyFileTo(GitRelayFolder() + "\\relay.env", folder + "\\relay.env");
    };
    std::string root = FreshFolder("pub-find");
    placeGit(root + "\\path");
    placeGit(root + "\\lad3\\Programs\\Git\\cmd");
    placeGit(root + "\\lad4\\GitHubDesktop\\app-3.9.2\\resources\\app\\git\\cmd");
    placeGit(root + "\\lad4\\GitHubDesktop\\app-3.10.1\\resources\\app\\git\\cmd");
    CreateDirectoryA((root + "\\broken").c_str(), nullptr);
    WriteFileBytes(root + "\\broken\\git.exe", "not a program\r\n");
    // Wine gives every process its own %ProgramFiles%: Git for Windows goes where that names, for its case alone.
    const std::string programFilesGit = "C:\\Program Files\\Git";
    struct Case {
        const char* name;
        std::string path, localAppData;
        bool inProgramFiles;
        std::string expected;  // the git.exe used; empty: none found
        bool starts = true;    // false: it is there but cannot be started
    } cases[] = {
        {"on PATH", root + "\\path", root + "\\lad1", false, root + "\\path\\git.exe"},
        {"Git for Windows", "", root + "\\lad2", true, programFilesGit + "\\cmd\\git.exe"},
        {"Git for Windows for the user", "", root + "\\lad3", false, root + "\\lad3\\Programs\\Git\\cmd\\git.exe"},
        {"the newest GitHub Desktop", "", root + "\\lad4", false,
         root + "\\lad4\\GitHubDesktop\\app-3.10.1\\resources\\app\\git\\cmd\\git.exe"},
        {"none", "", root + "\\lad5", false, ""},
        {"not a program", root + "\\broken", root + "\\lad5", false, root + "\\broken\\git.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inProgramFiles) placeGit(programFilesGit + "\\cmd");
        Torvane app("pub-find-app");
        // The PATH of a machine without Git, but for the folder of the case.
        app.SetEnvironment("PATH", (c.path.empty() ? "" : c.path + ";") + "C:\\windows\\system32;C:\\windows");
        app.SetEnvironment("LOCALAPPDATA", c.localAppData);
        app.Start();
        app.SetText(MainPart::保存目录, out);
        app.SetText(MainPart::视频名称, "clip");
        Publish(app);
        if (c.expected.empty()) {
            EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{"找不到Git，请先安装 Git for Windows 或 GitHub Desktop"});
        } else if (!c.starts) {
            // The notice names the program and gives the system's reason.
            std::vector<std::string> notices = app.TakeNotices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].rfind("无法运行Git：" + c.expected + "（错误 ", 0), 0u) << notices[0];
            EXPECT_EQ(notices[0].substr(notices[0].size() - 2), "）") << notices[0];
            EXPECT_EQ(app.RunCaption(), "运行框");
        } else {
            EXPECT_EQ(app.TakeNotices(), std::vector<std::string>{kNotInRepository});
            std::string log = ReadFileBytes(c.expected.substr(0, c.expected.rfind('\\')) + "\\relay.log");
            EXPECT_EQ(log.rfind(c.expected + " rev-parse --is-inside-work-tree --show-prefix", 0), 0u) << log;
        }
        if (c.inProgramFiles) RemoveFolder(programFilesGit);
    }
    EXPECT_EQ(ReadFileBytes(root + "\\lad4\\GitHubDesktop\\app-3.9.2\\resources\\app\\git\\cmd\\relay.log"), "");
}

// The remote has a commit the clone has not: the push is refused, the run fails with git's code, and the box
// ends with the advice.
TEST(Publish, ARejectedPushFailsWithAdvice) {
    Repository repo = MakeRepository("alice", "ahead", "pub-ahead");
    std::string other = FreshFolder("pub-ahead-other");
    Git(other, {"clone", "-q", "https://github.com/alice/ahead.git", "."});
    WriteFileBytes(other + "\\NEWS.md", "news\n");
    Git(other, {"add", "NEWS.md"});
    Git(other, {"commit", "-q", "-m", "news"});
    ASSERT_EQ(Git(other, {"push", "-q", "origin", "main"}).exitCode, 0u);
    std::string before = Head(repo.bare);

    std::string out = PlaceSegments(repo.work + "\\hls", "clip", 2);
    Torvane app("pub-ahead-app");
    Prepare(app, out, "clip");
    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（失败，退出码 1）") << app.Text(MainPart::运行命令框);
    EXPECT_TRUE(WaitFor([&] {
        return LastLine(app.Text(MainPart::运行命令框)) == "远程仓库有本地没有的提交，请先拉取(git pull)再发布";
    })) << app.Text(MainPart::运行命令框);
    EXPECT_EQ(Head(repo.bare), before);
    EXPECT_EQ(app.FindWindowOf(torvane::kLinkWindowClass, nullptr), nullptr);
}

TEST(Publish, NoGitIdentityFailsWithAdvice) {
    Repository repo = MakeRepository("alice", "anonymous", "pub-anonymous");
    WriteGitConfig(false);
    std::string out = PlaceSegments(repo.work + "\\hls", "clip", 2);
    Torvane app("pub-anonymous-app");
    Prepare(app, out, "clip");
    Publish(app);
    std::string caption = app.WaitRunEnded(60000);
    EXPECT_EQ(caption.rfind("运行框（失败，退出码 ", 0), 0u) << caption;
    EXPECT_TRUE(WaitFor([&] {
        return LastLine(app.Text(MainPart::运行命令框)) ==
               "请先设置Git用户名和邮箱：git config --global user.name/user.email";
    })) << app.Text(MainPart::运行命令框);
}

// While git commits (a hook of the repository takes its time), publishing again does nothing; Stop ends the
// publication there, and nothing is pushed.
TEST(Publish, StopEndsThePublication) {
    Repository repo = MakeRepository("alice", "stopped", "pub-stop");
    std::string hook = repo.work + "\\.git\\hooks\\pre-commit";
    WriteFileBytes(hook, "#!/bin/sh\nsleep 20\n");
    RunShell("chmod +x '" + UnixPath(hook) + "'");
    std::string before = Head(repo.bare);
    std::string out = PlaceSegments(repo.work + "\\hls", "clip", 2);
    Torvane app("pub-stop-app");
    Prepare(app, out, "clip");
    Publish(app);
    ASSERT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find(">git -c core.quotepath=false commit") !=
                                     std::string::npos; }, 30000))
        << app.Text(MainPart::运行命令框);
    EXPECT_EQ(app.RunCaption(), "运行框（运行中）");
    EXPECT_TRUE(IsWindowEnabled(app.Part(MainPart::停止)));
    Publish(app);  // grayed while a job runs
    EXPECT_TRUE(app.TakeNotices(1000).empty());
    EXPECT_EQ(app.RunCaption(), "运行框（运行中）");
    app.Press(MainPart::停止);
    EXPECT_EQ(app.WaitRunEnded(10000), "运行框（已停止）");
    EXPECT_FALSE(app.Text(MainPart::运行命令框).find(">git -c core.quotepath=false push") != std::string::npos);
    Sleep(22000);  // the hook's git goes on to commit; nothing pushes it
    EXPECT_EQ(Head(repo.bare), before);
    EXPECT_EQ(app.FindWindowOf(torvane::kLinkWindowClass, nullptr), nullptr);
}

// A cut again with fewer segments: the new commit deletes the segments the playlist no longer lists, and holds
// nothing else; a publication with nothing new pushes all the same.
TEST(Publish, ACutAgainDeletesTheSegmentsItNoLongerHas) {
    Repository repo = MakeRepository("alice", "recut", "pub-recut");
    WriteFileBytes(repo.work + "\\other.txt", "not to be published\n");  // beside, and left alone
    std::string out = PlaceSegments(repo.work + "\\hls", "clip", 5);
    Torvane app("pub-recut-app");
    Prepare(app, out, "clip");
    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    TakeLinkWindow(app);
    std::string first = Head(repo.bare);
    EXPECT_EQ(Changes(repo.bare, first),
              (std::vector<std::string>{"A\thls/clip000.ts", "A\thls/clip001.ts", "A\thls/clip002.ts",
                                        "A\thls/clip003.ts", "A\thls/clip004.ts", "A\thls/playlist.m3u8"}));

    for (int i = 0; i < 5; ++i) DeleteFileA((out + "\\clip00" + std::to_string(i) + ".ts").c_str());
    PlaceSegments(out, "clip", 3, 2000);
    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    TakeLinkWindow(app);
    std::string second = Head(repo.bare);
    EXPECT_NE(second, first);
    EXPECT_EQ(Changes(repo.bare, second),
              (std::vector<std::string>{"D\thls/clip003.ts", "D\thls/clip004.ts", "M\thls/clip000.ts",
                                        "M\thls/clip001.ts", "M\thls/clip002.ts", "M\thls/playlist.m3u8"}));
    EXPECT_EQ(Git(repo.work, {"status", "--porcelain"}).output, "?? other.txt\n");

    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    std::vector<std::string> link = TakeLinkWindow(app);
    EXPECT_EQ(Head(repo.bare), second);
    ASSERT_EQ(link.size(), 5u);
    EXPECT_EQ(link[3], second);
}

// The whole way with the real ffmpeg: an MP4 with CJK and a blank in its folder and name, cut into segments two
// folders below the top of a clone, published, checked through the CDN on loopback. check_PublishJourney.sh then
// plays the link in a browser, and the player that was copied, served as a page.
TEST(PublishJourney, FromAnMp4ToALinkThatPlays) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Repository repo = MakeRepository("alice", "videos", "publish-repo");
    std::string mp4 = FreshFolder("publish 视频") + "\\测试 片.mp4";
    CopyFileTo(Paths().fixtures + "\\clip.mp4", mp4);
    CreateDirectoryA((repo.work + "\\videos").c_str(), nullptr);
    std::string out = repo.work + "\\videos\\hls 输出";
    CreateDirectoryA(out.c_str(), nullptr);
    std::string base = CdnBase();

    Torvane app("app-publish", "[PEIZHI]\r\nCDN地址=" + base + "\r\n");
    Prepare(app, out, "");
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::切片时间, "4");
    ASSERT_TRUE(app.OpenMp4(mp4));
    app.PressForRun(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    app.PressForRun(MainPart::生成切片);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    std::vector<std::string> segments;
    for (const std::string& line : LinesOf(ReadFileBytes(out + "\\playlist.m3u8")))
        if (!line.empty() && line[0] != '#') segments.push_back(line);
    ASSERT_GE(segments.size(), 5u);

    Publish(app);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }, 30000));
    HWND link = app.WaitWindow(torvane::kLinkWindowClass, nullptr, 120000);
    ASSERT_NE(link, nullptr) << app.Text(MainPart::运行命令框);
    EXPECT_EQ(app.RunCaption(), "运行框（完成）");

    // The new commit holds exactly the playlist, its segments and the viewer's files beside them.
    std::string commit = Head(repo.bare);
    std::vector<std::string> expected{"A\tvideos/hls 输出/playlist.m3u8"};
    for (const char* viewer : {"index.html", "poster.jpg", "thumbs.vtt", "thumbs001.jpg"})
        expected.push_back(std::string("A\tvideos/hls 输出/") + viewer);
    // Git names them in UTF-8; the expectations are in the ANSI code page.
    for (const std::string& s : segments) expected.push_back("A\tvideos/hls 输出/" + Recode(s, CP_UTF8, 936));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> changes;
    for (const std::string& c : Changes(repo.bare, commit)) changes.push_back(Recode(c, CP_UTF8, 936));
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, expected);

    // The link names that commit and the encoded path; the box, the clipboard and the link window have it.
    const std::string url = base + "/gh/alice/videos@" + commit + "/videos/hls%20%E8%BE%93%E5%87%BA/playlist.m3u8";
    EXPECT_EQ(ClipboardText(), url);
    EXPECT_EQ(LastLine(app.Text(MainPart::运行命令框)), "发布完成：" + url);
    struct BoxCase {
        LinkPart part;
        std::string text;
    } boxes[] = {{LinkPart::编辑框1, "alice"},       {LinkPart::编辑框2, "videos"},
                 {LinkPart::编辑框3, "videos/hls 输出"}, {LinkPart::编辑框4, commit},
                 {LinkPart::组合框1, base}};
    for (const BoxCase& b : boxes) EXPECT_EQ(WindowText(GetDlgItem(link, static_cast<int>(b.part))), b.text);

    Click(GetDlgItem(link, static_cast<int>(LinkPart::按钮2)));
    HWND status = GetDlgItem(link, static_cast<int>(LinkPart::透明标签4));
    EXPECT_TRUE(WaitFor([&] {
        return WindowText(status) == "链接可用：播放列表和 " + std::to_string(segments.size()) + " 个切片均可访问，播放页可用";
    }, 60000)) << WindowText(status);
    Click(GetDlgItem(link, static_cast<int>(LinkPart::按钮3)));
    ASSERT_TRUE(ChoosePopupItem(2));
    EXPECT_TRUE(WaitFor([&] { return WindowText(status) == "播放代码已复制"; }));
    // For the browser: the link, and the player served as a page of the CDN.
    CreateDirectoryA((Paths().root + "\\cdn\\pages").c_str(), nullptr);
    WriteFileBytes(Paths().root + "\\cdn\\pages\\player.html",
                   "<!doctype html>\n<meta charset=\"utf-8\">\n<body>\n" + ClipboardText() + "</body>\n");
    WriteFileBytes(Paths().root + "\\publish-link.txt", url);
    PostMessageA(link, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(link); }));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// A video named with an emoji, with its subtitles beside it, cut into a folder named with one, in a clone whose own
// path holds one: the pushed tree holds the names as they are (the subtitle track's files too), the link encodes
// them as a browser asks for them, and 检查链接 finds every segment and the track through it;
// check_PublishJourney.sh plays it.
TEST(PublishJourney, NamesTheCodePageCannotHold) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    auto wide = [](const std::string& ansi) { return FromUtf8(Recode(ansi, CP_ACP, CP_UTF8)); };
    Repository repo = MakeRepository("alice", "names", "publish-names-repo");
    std::wstring clone = wide(FreshFolder("publish-names")) + L"\\\u514B\u9686\U0001F389";  // 克隆🎉
    ASSERT_TRUE(MoveFileW(wide(repo.work).c_str(), clone.c_str()));
    std::wstring out = clone + L"\\\u89C6\u9891\U0001F3AC";  // 视频🎬
    CreateDirectoryW(out.c_str(), nullptr);
    const std::wstring video = L"\u65C5\u884C\U0001F389 vlog";  // 旅行🎉 vlog
    std::wstring mp4 = wide(FreshFolder("publish-names-video")) + L"\\" + video + L".mp4";
    ASSERT_TRUE(CopyFileW(wide(Paths().fixtures + "\\clip.mp4").c_str(), mp4.c_str(), FALSE));
    // Its subtitles beside it: the track's files and the video's own playlist are published with it.
    std::wstring srt = mp4.substr(0, mp4.size() - 4) + L".zh.srt";
    ASSERT_TRUE(CopyFileW(wide(Paths().fixtures + "\\subs\\cues.srt").c_str(), srt.c_str(), FALSE));
    std::string base = CdnBase();

    Torvane app("app-publish-names", "[PEIZHI]\r\nCDN地址=" + base + "\r\n");
    Prepare(app, "", "");
    SetWindowTextRemote(app.Part(MainPart::保存目录), out);
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::切片时间, "4");
    ASSERT_TRUE(app.OpenMp4(mp4));
    EXPECT_EQ(WindowTextW(app.Part(MainPart::视频名称)), video);
    app.Press(MainPart::生成TS);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));
    app.PressForRun(MainPart::生成切片);
    ASSERT_EQ(app.WaitRunEnded(120000), "运行框（完成）") << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));

    Publish(app);
    ASSERT_TRUE(WaitFor([&] { return app.RunCaption().find("运行中") != std::string::npos; }, 30000));
    HWND link = app.WaitWindow(torvane::kLinkWindowClass, nullptr, 120000);
    ASSERT_NE(link, nullptr) << ToUtf8(WindowTextW(app.Part(MainPart::运行命令框)));
    EXPECT_EQ(app.RunCaption(), "运行框（完成）");

    // git's output names the files in their own characters in the run box; the commit holds them as they are.
    std::wstring box = WindowTextW(app.Part(MainPart::运行命令框));
    EXPECT_NE(box.find(L"\u89C6\u9891\U0001F3AC/" + video + L"000.ts"), std::wstring::npos) << ToUtf8(box);
    std::string commit = Head(repo.bare);
    std::vector<std::string> changes = Changes(repo.bare, commit);
    ASSERT_GE(changes.size(), 6u);
    std::string folder = ToUtf8(L"\u89C6\u9891\U0001F3AC/");
    EXPECT_NE(std::find(changes.begin(), changes.end(), "A\t" + folder + "playlist.m3u8"), changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), "A\t" + folder + ToUtf8(video) + "000.ts"), changes.end());
    for (const std::string& c : changes) EXPECT_EQ(c.rfind("A\t" + folder, 0), 0u) << c;
    for (const std::string& file : {std::string("playlist_video.m3u8"), ToUtf8(video) + ".zh-Hans.m3u8",
                                    ToUtf8(video) + ".zh-Hans.vtt"})
        EXPECT_NE(std::find(changes.begin(), changes.end(), "A\t" + folder + file), changes.end()) << file;

    const std::string url = base + "/gh/alice/names@" + commit + "/%E8%A7%86%E9%A2%91%F0%9F%8E%AC/playlist.m3u8";
    EXPECT_EQ(ClipboardText(), url);
    EXPECT_EQ(WindowTextW(GetDlgItem(link, static_cast<int>(LinkPart::编辑框3))), L"\u89C6\u9891\U0001F3AC");
    Click(GetDlgItem(link, static_cast<int>(LinkPart::按钮2)));
    HWND status = GetDlgItem(link, static_cast<int>(LinkPart::透明标签4));
    EXPECT_TRUE(WaitFor([&] {
        return WindowText(status) ==
               "链接可用：播放列表和 " + std::to_string(changes.size() - 8) + " 个切片均可访问，1 种字幕可用，播放页可用";
    }, 60000)) << WindowText(status);
    WriteFileBytes(Paths().root + "\\publish-link-names.txt", url);
    PostMessageA(link, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(link); }));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

namespace {

// The batch window, opened from the menu, with publishing checked and the videos of `folder` dropped on it.
HWND PublishingBatch(Torvane& app, const std::string& folder, size_t rows) {
    if (!app.ChooseToolsItem(4)) return nullptr;
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    if (!batch || !WaitFor([&] { return IsWindowVisible(batch) != FALSE; })) return nullptr;
    HWND box = GetDlgItem(batch, static_cast<int>(BatchPart::发布));
    if (SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED) Click(box);
    WaitFor([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; });
    DropFiles(app.pid(), ScreenCenter(GetDlgItem(batch, static_cast<int>(BatchPart::列表))), {folder});
    WaitFor([&] { return AllLooked(app, rows); }, 60000);
    return batch;
}

// The commits of the bare repository after `since`, oldest first.
std::vector<std::string> CommitsAfter(const std::string& bare, const std::string& since) {
    std::vector<std::string> commits;
    for (const std::string& line : LinesOf(Git(bare, {"rev-list", "--reverse", since + "..main"}).output))
        if (line.size() >= 40) commits.push_back(line.substr(0, 40));
    return commits;
}

// Selects rows of the list (without touching the others), writing the LVITEM into Torvane's memory.
void SelectRows(const Torvane& app, HWND list, std::initializer_list<int> rows) {
    for (int index : rows) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &item, sizeof item)));
    }
}

}  // namespace

// Three videos cut and published as each is done: a commit each holding exactly its playlist and segments, a link
// each pinned to its commit; 复制全部链接 and the saved page; check_BatchPublish.sh plays every link and the page's
// every video from the CDN on loopback. One name holds & and ', which Windows allows.
TEST(BatchPublish, EachVideoPublishedAsItIsDone) {
    if (Paths().realFfmpegFolder.empty() || !PathExists(Paths().realFfmpegFolder + "\\ffmpeg.exe"))
        GTEST_SKIP() << "no Windows ffmpeg in the build's cache";
    Repository repo = MakeRepository("alice", "series", "batch-pub-repo");
    std::string before = Head(repo.bare);
    std::string videos = FreshFolder("batch-pub-videos"), out = repo.work + "\\videos";
    CreateDirectoryA(out.c_str(), nullptr);
    const std::vector<std::string> names = {"Tom & Jerry's", "a", "b"};  // in the order the folder gives them
    for (const std::string& n : names) CopyFileTo(Paths().fixtures + "\\clip.mp4", videos + "\\" + n + ".mp4");
    std::string base = CdnBase();
    Torvane app("app-batch-pub", "[PEIZHI]\r\nCDN地址=" + base + "\r\n");
    Prepare(app, out, "");
    app.SetText(MainPart::程序目录, Paths().realFfmpegFolder);
    app.SetText(MainPart::切片时间, "4");
    HWND batch = PublishingBatch(app, videos, 3);
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(AllLooked(app, 3)) << ReadFileBytes(app.folder() + "\\batch.queue") << app.Describe();
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    EXPECT_EQ(app.TakeBox("信息：", 300000), std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"))
        << app.Text(MainPart::运行命令框);

    std::vector<std::string> commits = CommitsAfter(repo.bare, before);
    ASSERT_EQ(commits.size(), 3u);
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    std::string links;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const torvane::BatchRow& row = q->rows()[i];
        std::vector<std::string> changes = Changes(repo.bare, commits[i]);
        ASSERT_FALSE(changes.empty());
        for (const std::string& c : changes) EXPECT_EQ(c.rfind("A\tvideos/" + names[i] + "/", 0), 0u) << c;
        EXPECT_NE(std::find(changes.begin(), changes.end(), "A\tvideos/" + names[i] + "/playlist.m3u8"), changes.end());
        // The playlist, the segments and the viewer's files (the page, the poster, the previews).
        EXPECT_EQ(changes.size(), static_cast<size_t>(row.segments) + 5);
        EXPECT_NE(std::find(changes.begin(), changes.end(), "A\tvideos/" + names[i] + "/index.html"), changes.end());
        EXPECT_EQ(Git(repo.bare, {"log", "-1", "--format=%s", commits[i]}).output, Recode("发布 " + names[i], 936, CP_UTF8) + "\n");
        EXPECT_TRUE(row.published);
        std::string folder = names[i] == "a" || names[i] == "b" ? names[i] : "Tom%20%26%20Jerry%27s";
        EXPECT_EQ(row.link, base + "/gh/alice/series@" + commits[i] + "/videos/" + folder + "/playlist.m3u8");
        links += row.link + "\n";
    }
    WriteFileBytes(Paths().root + "\\batch-publish-links.txt", links);

    Click(GetDlgItem(batch, static_cast<int>(BatchPart::复制全部链接)));
    EXPECT_TRUE(WaitFor([&] { return ClipboardText().rfind(names[0] + "\t" + q->rows()[0].link + "\r\n", 0) == 0; }))
        << ClipboardText();
    EXPECT_EQ(LinesOf(ClipboardText()).size(), 3u);
    // 复制播放代码: each video's page (published with it) in an iframe, the first choice.
    SetClipboardText("");
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::复制播放代码)));
    ASSERT_TRUE(ChoosePopupItem(1));
    EXPECT_TRUE(WaitFor([&] { return !ClipboardText().empty(); })) << ClipboardText();
    for (size_t i = 0; i < 3; ++i) {
        std::string page = q->rows()[i].link.substr(0, q->rows()[i].link.rfind('/') + 1) + "index.html";
        EXPECT_NE(ClipboardText().find("<iframe src=\"" + page + "\""), std::string::npos) << ClipboardText();
    }

    // The page, saved where the CDN serves it, for the check script to play.
    CreateDirectoryA((Paths().root + "\\cdn\\pages").c_str(), nullptr);
    std::string page = Paths().root + "\\cdn\\pages\\series.html";
    DeleteFileA(page.c_str());
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::保存播放页)));
    HWND dialog = app.WaitWindow("#32770", nullptr, 15000);
    ASSERT_NE(dialog, nullptr);
    HWND edit = FileNameBox(dialog);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), "index.html");
    SetWindowTextRemote(edit, page);
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    auto saved = app.TakeBox("信息：", 10000);
    ASSERT_TRUE(saved) << app.Describe();
    EXPECT_EQ(saved->rfind("播放页已保存：" + page, 0), 0u) << *saved;
    std::string html = ReadFileBytes(page);
    // Each video with its name escaped, its poster beside its playlist and its duration, in the videos' player.
    EXPECT_NE(html.find("<span class=\"name\">Tom &amp; Jerry&#39;s</span><span class=\"time\">0:20</span>"),
              std::string::npos) << html;
    EXPECT_NE(html.find("/videos/a/poster.jpg\""), std::string::npos) << html;
    EXPECT_NE(html.find("/npm/artplayer@"), std::string::npos) << html;
}

// A push rejected after the first video (another clone pushed in between): the first is published, the others
// are cut all the same and wait unpublished, with git's advice in the run box; after a pull, 发布所选 publishes
// them, one commit and push each.
TEST(BatchPublish, ARejectedPushLeavesTheRestForLater) {
    Repository repo = MakeRepository("alice", "rejected-series", "batch-reject-repo");
    std::string other = FreshFolder("batch-reject-other");
    ASSERT_EQ(Git(other, {"clone", "-q", UnixPath(repo.bare), "."}).exitCode, 0u);
    // After the user's first publication, before the second's push: another clone moves the remote on.
    std::string hook = repo.work + "\\.git\\hooks\\post-commit";
    WriteFileBytes(hook, "#!/bin/sh\n[ \"$(git rev-list --count HEAD)\" = 3 ] || exit 0\ncd '" + UnixPath(other) +
                             "' && git pull -q && git commit -q --allow-empty -m other && git push -q origin main\n");
    RunShell("chmod +x '" + UnixPath(hook) + "'");
    std::string fake = FakeFfmpegFolder("batch-reject-ffmpeg", "hls 2\n");
    std::string videos = FreshFolder("batch-reject-videos"), out = repo.work + "\\videos";
    CreateDirectoryA(out.c_str(), nullptr);
    for (const char* n : {"a", "b", "c"}) WriteFileBytes(videos + "\\" + n + ".mp4", "");
    Torvane app("app-batch-reject");
    Prepare(app, out, "");
    app.SetText(MainPart::程序目录, fake);
    HWND batch = PublishingBatch(app, videos, 3);
    ASSERT_NE(batch, nullptr);
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    EXPECT_EQ(app.TakeBox("信息：", 120000), std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"));
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->rows()[0].published);
    EXPECT_FALSE(q->rows()[1].published);
    EXPECT_FALSE(q->rows()[2].published);
    EXPECT_EQ(torvane::StateCell(q->rows()[2], std::nullopt, true), u8"完成（未发布）");
    // git's advice, which the run box showed under git's output until the next video's run took the box.
    EXPECT_EQ(q->rows()[1].reason, Recode("远程仓库有本地没有的提交，请先拉取(git pull)再发布", 936, CP_UTF8));
    // The list says why, where the user looks, though the run box has moved on to the next video.
    HWND list = GetDlgItem(batch, static_cast<int>(BatchPart::列表));
    EXPECT_EQ(ListCellText(list, 1, 3), u8"完成（未发布）：请先拉取(git pull)再发布");
    EXPECT_EQ(ListCellText(list, 2, 3), u8"完成（未发布）");

    DeleteFileA(hook.c_str());
    ASSERT_EQ(Git(repo.work, {"pull", "-q", "--no-rebase", "--no-edit", "origin", "main"}).exitCode, 0u);
    std::string before = Head(repo.bare);
    SelectRows(app, list, {1, 2});
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::发布所选)));
    ASSERT_TRUE(WaitFor([&] {
        auto now = QueueOf(app);
        return now && now->rows()[1].published && now->rows()[2].published;
    }, 120000)) << app.Text(MainPart::运行命令框);
    q = QueueOf(app);
    EXPECT_EQ(q->rows()[1].reason, "");
    EXPECT_TRUE(WaitFor([&] { return ListCellText(list, 1, 3) == u8"完成"; })) << ListCellText(list, 1, 3);
    std::string head = Head(repo.bare);
    EXPECT_NE(head, before);
    EXPECT_EQ(q->rows()[2].link.find("@" + head + "/videos/c/playlist.m3u8"), q->rows()[2].link.find('@'));
    std::vector<std::string> changes = Changes(repo.bare, head);
    for (const std::string& c : changes) EXPECT_EQ(c.rfind("A\tvideos/c/", 0), 0u) << c;
}

// A batch that would grow the repository past GitHub's advice is asked about first; No starts nothing.
TEST(BatchPublish, TheSizeIsAskedAboutFirst) {
    Repository repo = MakeRepository("alice", "large-series", "batch-large-repo");
    std::string fake = FakeFfmpegFolder("batch-large-ffmpeg", "hls 2\n");
    // Ten hours of HEVC: converted at the bitrate cap, far over a gigabyte.
    WriteFileBytes(fake + "\\description.txt",
                   "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.mp4':\r\n"
                   "  Duration: 10:00:00.00, start: 0.000000, bitrate: 98 kb/s\r\n"
                   "    Stream #0:0(und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, progressive), 320x240, 25 fps\r\n"
                   "At least one output file must be specified\r\n");
    WriteFileBytes(fake + "\\probe.txt", "err description.txt\nexit 1\n");
    std::string videos = FreshFolder("batch-large-videos"), out = repo.work + "\\videos";
    CreateDirectoryA(out.c_str(), nullptr);
    WriteFileBytes(videos + "\\long.mp4", "");
    WriteFileBytes(videos + "\\longer.mp4", "");
    Torvane app("app-batch-large");
    Prepare(app, out, "");
    app.SetText(MainPart::程序目录, fake);
    HWND batch = PublishingBatch(app, videos, 2);
    ASSERT_NE(batch, nullptr);
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    HWND question = app.WaitWindow("#32770", "Torvane", 30000);
    ASSERT_NE(question, nullptr);
    std::string text = WindowText(GetDlgItem(question, 0xFFFF));
    EXPECT_EQ(text.rfind("发布后仓库预计约 ", 0), 0u) << text;
    EXPECT_NE(text.find(" MB。GitHub 建议仓库小于 1 GB，最多不超过 5 GB"), std::string::npos) << text;
    PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
    Sleep(1500);
    EXPECT_TRUE(FakeCalls(fake).empty());
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
}

namespace {

// The notice of the CDN's rules (a task dialog titled Torvane), or null.
HWND CdnRulesNotice(Torvane& app, int timeoutMs = 30000) { return app.WaitWindow("#32770", "Torvane", timeoutMs); }

// A control of that dialog by its text.
HWND ChildWithText(HWND dialog, const std::string& text) {
    struct Search {
        std::string text;
        HWND found = nullptr;
    } search{text};
    EnumChildWindows(dialog, [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (WindowText(child) != s->text) return TRUE;
        s->found = child;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// A second video into a repository makes a series: the CDN's rules are said first, with 继续 / 改用存储桶 / 取消;
// 取消 publishes nothing, 改用存储桶 turns to the upload (here: no rclone, so its notice), 继续 with 不再提示 publishes
// and is not asked again. A first video is published without the notice.
TEST(Publish, ASecondVideoHearsTheCdnRulesFirst) {
    Repository repo = MakeRepository("alice", "series-rules", "pub-rules");
    std::string first = PlaceSegments(repo.work + "\\第1课", "clip", 2);
    std::string second = PlaceSegments(repo.work + "\\第2课", "clip", 2);
    Torvane app("pub-rules-app", "[PEIZHI]\r\n多码率=0\r\n");
    Prepare(app, first, "clip");
    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    TakeLinkWindow(app);
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
    std::string published = Head(repo.bare);

    app.SetText(MainPart::保存目录, second);
    for (const char* answer : {"取消", "改用存储桶"}) {
        SCOPED_TRACE(answer);
        Publish(app);
        HWND notice = CdnRulesNotice(app);
        ASSERT_NE(notice, nullptr) << app.Describe();
        for (const char* part : {"继续", "改用存储桶", "取消", "不再提示"}) EXPECT_NE(ChildWithText(notice, part), nullptr) << part;
        Click(ChildWithText(notice, answer));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(notice); }));
        if (std::string(answer) == "改用存储桶") {
            auto notices = app.TakeNotices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].find("找不到 rclone。"), 0u) << notices[0];
        }
        EXPECT_EQ(Head(repo.bare), published);
    }
    Publish(app);
    HWND notice = CdnRulesNotice(app);
    ASSERT_NE(notice, nullptr);
    Click(ChildWithText(notice, "不再提示"));
    Click(ChildWithText(notice, "继续"));
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    TakeLinkWindow(app);
    EXPECT_NE(Head(repo.bare), published);
    EXPECT_NE(ReadFileBytes(app.folder() + "\\pz.ini").find("CDN规则不再提示=1"), std::string::npos);
    // Not asked again.
    PlaceSegments(second, "clip", 3);
    Publish(app);
    EXPECT_EQ(app.WaitRunEnded(60000), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(app.FindWindowOf("#32770", "Torvane"), nullptr);
    TakeLinkWindow(app);
}

// A batch that publishes through GitHub hears the CDN's rules before it starts; 改用存储桶 checks the storage box
// instead and goes on that way (here: no rclone, so its notice, and nothing starts).
TEST(BatchPublish, TheCdnRulesComeBeforeASeries) {
    Repository repo = MakeRepository("alice", "batch-rules", "batch-rules-repo");
    std::string fake = FakeFfmpegFolder("batch-rules-ffmpeg", "hls 2\n");
    std::string videos = FreshFolder("batch-rules-videos"), out = repo.work + "\\videos";
    CreateDirectoryA(out.c_str(), nullptr);
    for (const char* n : {"a", "b"}) WriteFileBytes(videos + "\\" + n + ".mp4", "");
    Torvane app("app-batch-rules", "[PEIZHI]\r\n多码率=0\r\n");
    Prepare(app, out, "");
    app.SetText(MainPart::程序目录, fake);
    HWND batch = PublishingBatch(app, videos, 2);
    ASSERT_NE(batch, nullptr);
    Click(GetDlgItem(batch, static_cast<int>(BatchPart::开始)));
    HWND notice = CdnRulesNotice(app);
    ASSERT_NE(notice, nullptr) << app.Describe();
    Click(ChildWithText(notice, "改用存储桶"));
    auto notices = app.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].find("找不到 rclone。"), 0u) << notices[0];
    auto checked = [&](BatchPart box) {
        return SendMessageA(GetDlgItem(batch, static_cast<int>(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    EXPECT_TRUE(checked(BatchPart::上传));
    EXPECT_FALSE(checked(BatchPart::发布));
    auto q = QueueOf(app);
    ASSERT_TRUE(q);
    for (const torvane::BatchRow& r : q->rows()) EXPECT_EQ(r.state, torvane::RowState::Waiting);
    EXPECT_EQ(CommitsAfter(repo.bare, Head(repo.bare)).size(), 0u);
}
