// "上传到存储桶" and "存储设置…" with Debian's rclone (through the tests' rclone.exe: the git relay under that name)
// and an S3 server on loopback (s3_server.mjs, which the wrapper starts): bucket "media" has a CORS rule, "bare"
// none; the key S3RVER is the right one.
#include "tests/e2e/harness.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "batch/batch_layout.h"
#include "batch/batch_queue.h"
#include "common/version.h"
#include "jobs/previews.h"
#include "link/cdn_link.h"
#include "jobs/player_page.h"
#include "jobs/ladder.h"
#include "jobs/subtitles.h"
#include "link/storage_layout.h"
#include "tests/e2e/file_bytes.h"

using namespace e2e;
using torvane::BatchPart;
using torvane::StoragePart;

namespace {

constexpr int kStorageSettingsItem = 7;
constexpr int kUploadItem = 8;

std::string Port() {
    std::string port = ReadFileBytes(Paths().root + "\\s3-port.txt");
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    return port;
}

std::string PublicOf(const std::string& path) { return "http://127.0.0.1:" + Port() + "/" + path; }

// The tests' rclone and its config: "s3test" with the right key, "badkey" with a wrong one.
std::string RcloneFolder() {
    static std::string folder;
    if (folder.empty()) {
        folder = FreshFolder("rclonebin");
        CopyFileTo(Paths().gitRelay, folder + "\\rclone.exe");
        std::string endpoint = "endpoint = http://127.0.0.1:" + Port() + "\n";
        WriteFileBytes(Paths().root + "\\rclone.conf",
                       "[s3test]\ntype = s3\nprovider = Other\naccess_key_id = S3RVER\nsecret_access_key = S3RVER\n" +
                           endpoint + "\n[badkey]\ntype = s3\nprovider = Other\naccess_key_id = WRONG\n"
                           "secret_access_key = WRONG\n" + endpoint);
        WriteFileBytes(folder + "\\relay.env", "RCLONE_CONFIG=" + UnixPath(Paths().root + "\\rclone.conf") + "\n");
    }
    return folder;
}

ProgramResult Rclone(const std::vector<std::string>& args) {
    std::string line = "\"" + RcloneFolder() + "\\rclone.exe\"";
    for (const std::string& a : args) line += " \"" + a + "\"";
    return RunProgram(line, Paths().root);
}

// The files under a remote folder, sorted ("a/b.ts" for one in a subfolder).
std::vector<std::string> RemoteFiles(const std::string& remoteFolder) {
    std::vector<std::string> files;
    for (const std::string& line : LinesOf(Rclone({"lsf", "-R", "--files-only", remoteFolder}).output))
        if (!line.empty()) files.push_back(line);
    std::sort(files.begin(), files.end());
    return files;
}

std::string Ini(const std::string& remote, const std::string& path, const std::string& publicBase,
                const std::string& rcloneFolder) {
    return "[PEIZHI]\r\nrclone目录=" + rcloneFolder + "\r\n存储远端=" + remote + "\r\n存储路径=" + path +
           "\r\n公开地址=" + publicBase + "\r\n";
}

// 保存目录 `folder` (made afresh, or emptied) holding the clip cut at `seconds` (4: five segments; 10: two).
std::string PlaceVideo(const std::string& folder, int seconds) {
    std::string path = FreshFolder(folder);
    std::string from = Paths().fixtures + "\\storage-" + std::to_string(seconds);
    for (int i = 0; i < 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "clip%03d.ts", i);
        if (PathExists(from + "\\" + name)) CopyFileTo(from + "\\" + name, path + "\\" + name);
    }
    CopyFileTo(from + "\\playlist.m3u8", path + "\\playlist.m3u8");
    return path;
}

std::vector<std::string> Cut(int seconds) {
    std::vector<std::string> files;
    for (int i = 0; i < (seconds == 4 ? 5 : 2); ++i) files.push_back("clip00" + std::to_string(i) + ".ts");
    files.push_back("playlist.m3u8");
    return files;
}

void Start(Torvane& app, const std::string& folder) {
    app.Start();
    app.SetText(MainPart::保存目录, folder);
    app.SetText(MainPart::视频名称, "clip");
}

// "上传到存储桶", and the run box's caption at its end.
std::string Upload(Torvane& app, int timeoutMs = 120000) {
    SetWindowTextRemote(app.Part(MainPart::分组框5), std::string("运行框"));
    EXPECT_TRUE(app.ChooseToolsItem(kUploadItem));
    return app.WaitRunEnded(timeoutMs);
}

const char kUploaded[] = "上传完成：";

HWND OpenStorageWindow(Torvane& app) {
    if (!app.ChooseToolsItem(kStorageSettingsItem)) return nullptr;
    return app.WaitWindow(torvane::kStorageWindowClass, torvane::kStorageWindowTitle);
}

HWND Part(HWND window, StoragePart part) { return GetDlgItem(window, static_cast<int>(part)); }
std::string Status(HWND window) { return WindowText(Part(window, StoragePart::透明标签6)); }

// Presses a button of the storage window and waits for the status line to stop saying "检查中"; what it says then.
std::string PressAndWait(HWND window, StoragePart button) {
    SetWindowTextRemote(Part(window, StoragePart::透明标签6), std::string(""));
    Click(Part(window, button));
    std::string status;
    WaitFor([&] {
        status = Status(window);
        return !status.empty() && status.find("检查中") == std::string::npos;
    }, 90000);
    return status;
}

}  // namespace

TEST(Storage, UploadsTheVideoAndMakesTheRemoteFolderExactlyItsRecut) {
    std::string folder = PlaceVideo("课程 一", 4);
    Torvane app("app-storage-upload", Ini("s3test", "media/course", PublicOf("media/course/"), RcloneFolder()));
    Start(app, folder);
    // Something else in the bucket, beside the video's folder: never touched.
    WriteFileBytes(Paths().root + "\\keep.txt", "keep");
    ASSERT_EQ(Rclone({"copyto", Paths().root + "\\keep.txt", "s3test:media/course/other/keep.txt"}).exitCode, 0u);

    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    // The folder keeps 保存目录's name; the link is encoded as the CDN's is.
    std::string link = PublicOf("media/course/%E8%AF%BE%E7%A8%8B%20%E4%B8%80/playlist.m3u8");
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find(kUploaded + link) != std::string::npos; }))
        << app.Text(MainPart::运行命令框);
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_EQ(ClipboardText(), link);
    EXPECT_EQ(RemoteFiles("s3test:media/course/课程 一"), Cut(4));
    // rclone's two steps, as the box showed them: the segments, then the sync with the playlist.
    EXPECT_NE(box.find(folder + ">rclone copy "), std::string::npos) << box;
    EXPECT_NE(box.find(folder + ">rclone sync "), std::string::npos) << box;
    // Its statistics are the progress, not lines of the box.
    EXPECT_EQ(box.find("\"stats\":{"), std::string::npos) << box;

    // Cut again with longer segments: the remote folder becomes exactly the new cut.
    PlaceVideo("课程 一", 10);
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(RemoteFiles("s3test:media/course/课程 一"), Cut(10));
    EXPECT_EQ(RemoteFiles("s3test:media/course/other"), std::vector<std::string>{"keep.txt"});
    // Played to its end in a browser by the check that follows, from a page on another origin.
    WriteFileBytes(Paths().root + "\\storage-link.txt", link);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// A cut with its page: the page goes up last, moved onto the player, which goes up once into the storage path's
// torvane-player/<version>; 检查链接 looks at them all; the page plays from the bucket alone (check_Storage.sh).
TEST(Storage, ThePageGoesUpWithItsPlayerOnce) {
    const std::string version = TORVANE_VERSION;
    auto place = [&](const std::string& name) {
        std::string folder = PlaceVideo(name, 10);
        for (const char* picture : {"poster.jpg", "thumbs001.jpg"})
            CopyFileTo(Paths().fixtures + "\\storage-page\\" + picture, folder + "\\" + picture);
        // What the cut writes beside them: a tile every 10 s of the 20-s clip.
        torvane::PreviewPlan plan;
        plan.every = 10;
        plan.tileHeight = 120;
        WriteFileBytes(folder + "\\thumbs.vtt", torvane::ThumbsVtt(plan, 2, 2000));
        WriteFileBytes(folder + "\\index.html",
                       torvane::VideoPageHtml({"clip", "playlist.m3u8", true, true, {"clip000.ts"}},
                                              {std::string(torvane::kDefaultCdnBase), true}));
        return folder;
    };
    std::string folder = place("page-video");
    Torvane app("app-storage-page", Ini("s3test", "media/site", PublicOf("media/site/"), RcloneFolder()));
    Start(app, folder);
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    std::string page = PublicOf("media/site/page-video/index.html");
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("播放页：" + page) != std::string::npos; }))
        << app.Text(MainPart::运行命令框);
    EXPECT_EQ(RemoteFiles("s3test:media/site/page-video"),
              (std::vector<std::string>{"clip000.ts", "clip001.ts", "index.html", "playlist.m3u8", "poster.jpg",
                                        "thumbs.vtt", "thumbs001.jpg"}));
    std::string player = "s3test:media/site/torvane-player/" + version;
    EXPECT_EQ(RemoteFiles(player), (std::vector<std::string>{"artplayer-plugin-hls-control.js",
                                                             "artplayer-plugin-vtt-thumbnail.js", "artplayer.js",
                                                             "hls.min.js"}));
    // The page on the bucket loads the player from there; the one beside the playlist still from the CDN.
    std::string uploaded = Rclone({"cat", "s3test:media/site/page-video/index.html"}).output;
    EXPECT_NE(uploaded.find("<script src=\"../torvane-player/" + version + "/artplayer.js\"></script>"),
              std::string::npos) << uploaded;
    EXPECT_EQ(uploaded.find("jsdelivr"), std::string::npos);
    EXPECT_NE(ReadFileBytes(folder + "\\index.html").find("jsdelivr"), std::string::npos);

    // 检查链接 asks for the page and all it names, with the types players need.
    HWND window = OpenStorageWindow(app);
    ASSERT_TRUE(window);
    EXPECT_EQ(PressAndWait(window, StoragePart::按钮4), "链接可用：播放列表和 2 个切片均可访问，播放页可用");
    // A player file gone from the bucket is named.
    ASSERT_EQ(Rclone({"deletefile", player + "/artplayer.js"}).exitCode, 0u);
    std::string status = PressAndWait(window, StoragePart::按钮4);
    EXPECT_EQ(status.rfind("无法访问：artplayer.js（HTTP ", 0), 0u) << status;
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));

    // A second video under the same path: the player is not uploaded again (a file changed there stays), but one
    // missing is put back.
    WriteFileBytes(Paths().root + "\\marked.js", "// marked\n");
    ASSERT_EQ(Rclone({"copyto", Paths().root + "\\marked.js", player + "/hls.min.js"}).exitCode, 0u);
    app.SetText(MainPart::保存目录, place("page-video-2"));
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(Rclone({"cat", player + "/hls.min.js"}).output, "// marked\n");
    EXPECT_EQ(RemoteFiles(player).size(), 4u);
    // Put right for the browser's check, which plays the first page from the bucket.
    ASSERT_EQ(Rclone({"deletefile", player + "/hls.min.js"}).exitCode, 0u);
    app.SetText(MainPart::保存目录, folder);
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_NE(Rclone({"cat", player + "/hls.min.js"}).output, "// marked\n");
    WriteFileBytes(Paths().root + "\\storage-page-link.txt", page);
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

// A cut with subtitles (a master naming the video's playlist beside it and a track): the track's playlist and WebVTT
// go up and come back with the sync; 检查链接 fetches them as a page elsewhere would (CORS and text/vtt) and counts
// them, and names a WebVTT file gone from the bucket.
TEST(Storage, SubtitlesGoUpAndAreChecked) {
    std::string folder = PlaceVideo("subs-video", 10);
    std::string video = ReadFileBytes(folder + "\\playlist.m3u8");
    WriteFileBytes(folder + "\\playlist_video.m3u8", video);
    torvane::MadeRung rung{"playlist_video.m3u8", 0, 0, "", "", {{1000000, 10}, {1000000, 10}}};
    torvane::SubtitleLanguage chinese{"zh-Hans", u8"简体中文"};
    WriteFileBytes(folder + "\\playlist.m3u8",
                   torvane::WithSubtitles(torvane::MasterPlaylist({rung}), {{chinese, "clip.zh-Hans.m3u8"}}));
    WriteFileBytes(folder + "\\clip.zh-Hans.m3u8", torvane::SubtitlePlaylist("clip.zh-Hans.vtt", 20000));
    WriteFileBytes(folder + "\\clip.zh-Hans.vtt", torvane::WebVttFile({{1000, 2000, "a"}}, 126000));
    Torvane app("app-storage-subs", Ini("s3test", "media/subs", PublicOf("media/subs"), RcloneFolder()));
    Start(app, folder);
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(RemoteFiles("s3test:media/subs/subs-video"),
              (std::vector<std::string>{"clip.zh-Hans.m3u8", "clip.zh-Hans.vtt", "clip000.ts", "clip001.ts",
                                        "playlist.m3u8", "playlist_video.m3u8"}));
    HWND window = OpenStorageWindow(app);
    ASSERT_TRUE(window);
    EXPECT_EQ(PressAndWait(window, StoragePart::按钮4),
              "链接可用：播放列表和 2 个切片均可访问，1 种字幕可用；没有播放页（index.html），重新切片即可生成");
    ASSERT_EQ(Rclone({"deletefile", "s3test:media/subs/subs-video/clip.zh-Hans.vtt"}).exitCode, 0u);
    std::string status = PressAndWait(window, StoragePart::按钮4);
    EXPECT_EQ(status.rfind("无法访问：clip.zh-Hans.vtt（HTTP ", 0), 0u) << status;
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));
    // Uploaded again without the track: the sync takes its files off the bucket.
    WriteFileBytes(folder + "\\playlist.m3u8", video);
    for (const char* name : {"playlist_video.m3u8", "clip.zh-Hans.m3u8", "clip.zh-Hans.vtt"})
        DeleteFileA((folder + "\\" + name).c_str());
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(RemoteFiles("s3test:media/subs/subs-video"), Cut(10));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
}

TEST(Storage, TheSettingsWindowChecksWhatPlayersNeed) {
    std::string folder = PlaceVideo("storage-window", 4);
    Torvane app("app-storage-window", Ini("s3test", "media/course", PublicOf("media/course"), RcloneFolder()));
    Start(app, folder);
    ASSERT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    std::string link = PublicOf("media/course/storage-window/playlist.m3u8");

    HWND window = OpenStorageWindow(app);
    ASSERT_TRUE(window);
    // rclone's version, then its remotes, the one in pz.ini chosen.
    EXPECT_TRUE(WaitFor([&] { return WindowText(Part(window, StoragePart::透明标签2)).find("rclone 1.") == 0; }, 30000))
        << WindowText(Part(window, StoragePart::透明标签2));
    HWND combo = Part(window, StoragePart::组合框1);
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(combo, CB_GETCOUNT, 0, 0) == 2; }, 30000));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);  // badkey, s3test: rclone lists them by name
    EXPECT_EQ(WindowText(Part(window, StoragePart::编辑框1)), "media/course");
    EXPECT_EQ(WindowText(Part(window, StoragePart::编辑框3)), link);

    EXPECT_EQ(PressAndWait(window, StoragePart::按钮3), "存储可用：上传、公开地址、跨域访问和文件类型均正常");
    // A check file elsewhere that is not the one just uploaded: the address points elsewhere.
    WriteFileBytes(Paths().root + "\\old-check.m3u8", "#EXTM3U\n# old\n");
    ASSERT_EQ(Rclone({"copyto", Paths().root + "\\old-check.m3u8", "s3test:media/elsewhere/torvane-check.m3u8"}).exitCode, 0u);
    struct Case {
        const char *path, *publicBase, *status;
        bool rule;
    } cases[] = {
        {"bare/course", "bare/course", "不允许跨域访问（CORS）：其他网站上的播放器无法读取。所需规则已复制到剪贴板", true},
        {"media/course", "media/nowhere", "无法访问：torvane-check.m3u8（HTTP 404）", false},
        {"media/course", "media/elsewhere", "公开地址取回的文件与刚上传的不同：公开地址可能指向别处", false},
        {"media/course", nullptr, "公开地址无效：应以 http:// 或 https:// 开头，如 https://media.example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SetClipboardText("");
        SetWindowTextRemote(Part(window, StoragePart::编辑框1), std::string(c.path));
        SetWindowTextRemote(Part(window, StoragePart::编辑框2), c.publicBase ? PublicOf(c.publicBase) : "media.example.com");
        EXPECT_EQ(PressAndWait(window, StoragePart::按钮3), c.status);
        std::string clipboard = ClipboardText();
        EXPECT_EQ(clipboard.find("<AllowedHeader>Range</AllowedHeader>") != std::string::npos, c.rule) << clipboard;
    }
    // The check leaves nothing behind where the videos go.
    EXPECT_EQ(RemoteFiles("s3test:media/course/torvane-check.m3u8"), std::vector<std::string>{});

    // 检查链接 and 复制播放代码 take the last upload's link.
    // The fixture was cut without a page, as before pages were made: it plays, and the check says what it lacks.
    EXPECT_EQ(PressAndWait(window, StoragePart::按钮4),
              "链接可用：播放列表和 5 个切片均可访问；没有播放页（index.html），重新切片即可生成");
    Click(Part(window, StoragePart::按钮5));
    ASSERT_TRUE(ChoosePopupItem(2));
    EXPECT_TRUE(WaitFor([&] { return ClipboardText().find(link) != std::string::npos; })) << ClipboardText();
    // The iframe of the page beside the playlist on the bucket.
    Click(Part(window, StoragePart::按钮5));
    ASSERT_TRUE(ChoosePopupItem(1));
    std::string page = link.substr(0, link.rfind('/') + 1) + "index.html";
    EXPECT_TRUE(WaitFor([&] { return ClipboardText().find("<iframe src=\"" + page + "\"") != std::string::npos; }))
        << ClipboardText();
    // A segment stored as the registry of some Windows has it.
    ASSERT_EQ(Rclone({"copyto", folder + "\\clip002.ts", "s3test:media/course/storage-window/clip002.ts",
                      "--header-upload", "Content-Type: application/octet-stream", "--ignore-times"}).exitCode, 0u);
    EXPECT_EQ(PressAndWait(window, StoragePart::按钮4), "clip002.ts 的类型是 application/octet-stream，应为 video/mp2t");
    // What was typed stays in pz.ini.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));
    std::string ini = ReadFileBytes(app.folder() + "\\pz.ini");
    EXPECT_NE(ini.find("存储路径=media/course"), std::string::npos) << ini;
    EXPECT_NE(ini.find("公开地址=media.example.com"), std::string::npos) << ini;

    // Uploaded to the bucket without a CORS rule: 检查链接 says so and copies the rule.
    Torvane bare("app-storage-bare", Ini("s3test", "bare", PublicOf("bare"), RcloneFolder()));
    Start(bare, PlaceVideo("storage-bare", 4));
    ASSERT_EQ(Upload(bare), "运行框（完成）") << bare.Text(MainPart::运行命令框);
    HWND bareWindow = OpenStorageWindow(bare);
    ASSERT_TRUE(bareWindow);
    SetClipboardText("");
    EXPECT_EQ(PressAndWait(bareWindow, StoragePart::按钮4),
              "不允许跨域访问（CORS）：其他网站上的播放器无法读取。所需规则已复制到剪贴板");
    EXPECT_NE(ClipboardText().find("\"AllowedMethods\": [\"GET\", \"HEAD\"]"), std::string::npos) << ClipboardText();
    PostMessageA(bareWindow, WM_CLOSE, 0, 0);
    app.Close();
    bare.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    EXPECT_EQ(bare.WaitExit(), std::optional<DWORD>(0));
}

TEST(Storage, FailuresAreSaidInChineseAndNothingIsReportedAsUploaded) {
    struct Case {
        const char *remote, *line;
    } cases[] = {
        {"badkey", "存储拒绝了访问：该远端的访问密钥无效或没有写入权限，请用 rclone config 检查"},
        {"nosuch", "rclone 中没有名为“nosuch”的远端：请在“存储设置…”中选择，或用 rclone config 新建"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        Torvane app(std::string("app-storage-") + c.remote, Ini(c.remote, "media/course", PublicOf("media/course"), RcloneFolder()));
        Start(app, PlaceVideo(std::string("storage-") + c.remote, 4));
        SetClipboardText("");
        EXPECT_NE(Upload(app), "运行框（完成）");
        EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find(c.line) != std::string::npos; }))
            << app.Text(MainPart::运行命令框);
        std::string box = app.Text(MainPart::运行命令框);
        EXPECT_EQ(box.find(kUploaded), std::string::npos) << box;
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }

    // The server goes away in the middle of an upload: failed, no link; once it is back, the next upload completes
    // the folder.
    std::string folder = PlaceVideo("storage-cut-off", 4);
    Torvane app("app-storage-cut-off", Ini("s3test", "media/course", PublicOf("media/course"), RcloneFolder()));
    Start(app, folder);
    std::string puts = Paths().root + "\\s3-puts.txt";
    int before = std::atoi(ReadFileBytes(puts).c_str());
    WriteFileBytes(Paths().root + "\\s3-delay.txt", "500");
    SetWindowTextRemote(app.Part(MainPart::分组框5), std::string("运行框"));
    ASSERT_TRUE(app.ChooseToolsItem(kUploadItem));
    EXPECT_TRUE(WaitFor([&] { return std::atoi(ReadFileBytes(puts).c_str()) >= before + 2; }, 60000));
    WriteFileBytes(Paths().root + "\\s3-control.txt", "stop");
    EXPECT_NE(app.WaitRunEnded(120000), "运行框（完成）");
    EXPECT_TRUE(WaitFor([&] { return app.Text(MainPart::运行命令框).find("无法连接到存储服务") != std::string::npos; }))
        << app.Text(MainPart::运行命令框);
    std::string box = app.Text(MainPart::运行命令框);
    EXPECT_EQ(box.find(kUploaded), std::string::npos) << box;
    WriteFileBytes(Paths().root + "\\s3-delay.txt", "0");
    WriteFileBytes(Paths().root + "\\s3-control.txt", "start");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Paths().root + "\\s3-state.txt") == "running"; }));
    // The playlist goes last: none was stored while segments were missing.
    std::vector<std::string> partial = RemoteFiles("s3test:media/course/storage-cut-off");
    EXPECT_EQ(std::count(partial.begin(), partial.end(), "playlist.m3u8"), 0) << partial.size();
    EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
    EXPECT_EQ(RemoteFiles("s3test:media/course/storage-cut-off"), Cut(4));
    app.Close();
    EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));

    // No rclone anywhere: what it is and where to get it.
    Torvane none("app-storage-none", Ini("s3test", "media/course", PublicOf("media/course"), ""));
    Start(none, folder);
    ASSERT_TRUE(none.ChooseToolsItem(kUploadItem));
    auto notices = none.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].find("找不到 rclone。"), 0u) << notices[0];
    EXPECT_NE(notices[0].find("https://rclone.org/downloads/"), std::string::npos) << notices[0];
    none.Close();
    EXPECT_EQ(none.WaitExit(), std::optional<DWORD>(0));
}

namespace {

HWND BatchPartOf(HWND batch, BatchPart part) { return GetDlgItem(batch, static_cast<int>(part)); }
bool Checked(HWND batch, BatchPart box) { return SendMessageA(BatchPartOf(batch, box), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The batch window, opened from the menu, "完成后上传到存储桶" checked (after its GitHub box, which it clears), and
// the videos of `folder` dropped on it.
HWND UploadingBatch(Torvane& app, const std::string& folder, size_t rows) {
    if (!app.ChooseToolsItem(4)) return nullptr;
    HWND batch = app.WaitWindow(torvane::kBatchWindowClass, nullptr);
    if (!batch || !WaitFor([&] { return IsWindowVisible(batch) != FALSE; })) return nullptr;
    if (!Checked(batch, BatchPart::发布)) Click(BatchPartOf(batch, BatchPart::发布));
    EXPECT_TRUE(WaitFor([&] { return Checked(batch, BatchPart::发布); }));
    Click(BatchPartOf(batch, BatchPart::上传));
    EXPECT_TRUE(WaitFor([&] { return Checked(batch, BatchPart::上传) && !Checked(batch, BatchPart::发布); }));
    DropFiles(app.pid(), ScreenCenter(BatchPartOf(batch, BatchPart::列表)), {folder});
    WaitFor([&] { return AllLooked(app, rows); }, 60000);
    return batch;
}

// The files of a local folder, sorted, as RemoteFiles lists a remote one.
std::vector<std::string> LocalFiles(const std::string& folder) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Three videos cut and uploaded as each is done, each folder under 保存目录's name on the remote and its link in the
// row; 复制全部链接 copies those links. With a key the storage refuses, every video is still cut, each row keeps
// the reason and says 完成（未发布）; once the settings are right, 发布所选 uploads them.
TEST(Storage, ABatchUploadsEachVideoAsItIsDone) {
    std::string fake = FakeFfmpegFolder("storage-batch-ffmpeg", "hls 2\n");
    std::string videos = FreshFolder("storage-batch-videos");
    for (const char* n : {"a", "b", "c"}) WriteFileBytes(videos + "\\" + n + ".mp4", "");
    struct Case {
        const char* remote;
        bool uploaded;
    } cases[] = {{"s3test", true}, {"badkey", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        std::string out = FreshFolder(std::string("第2季 ") + c.remote);
        Torvane app(std::string("app-storage-batch-") + c.remote,
                    Ini(c.remote, "media/course", PublicOf("media/course"), RcloneFolder()));
        app.Start();
        app.SetText(MainPart::程序目录, fake);
        app.SetText(MainPart::保存目录, out);
        HWND batch = UploadingBatch(app, videos, 3);
        ASSERT_NE(batch, nullptr);
        ASSERT_TRUE(AllLooked(app, 3)) << ReadFileBytes(app.folder() + "\\batch.queue");
        Click(BatchPartOf(batch, BatchPart::开始));
        EXPECT_EQ(app.TakeBox("信息：", 120000), std::optional<std::string>("批量完成：成功 3 个，失败 0 个，跳过 0 个"))
            << app.Text(MainPart::运行命令框);
        auto q = QueueOf(app);
        ASSERT_TRUE(q);
        std::string season = std::string("第2季 ") + c.remote;
        std::string encoded = "%E7%AC%AC2%E5%AD%A3%20" + std::string(c.remote);
        HWND list = BatchPartOf(batch, BatchPart::列表);
        for (size_t i = 0; i < 3; ++i) {
            const torvane::BatchRow& row = q->rows()[i];
            std::string name(1, static_cast<char>('a' + i));
            SCOPED_TRACE(name);
            EXPECT_EQ(row.published, c.uploaded);
            if (c.uploaded) {
                EXPECT_EQ(row.link, PublicOf("media/course/" + encoded + "/" + name + "/playlist.m3u8"));
                EXPECT_EQ(RemoteFiles("s3test:media/course/" + season + "/" + name), LocalFiles(out + "\\" + name));
                EXPECT_EQ(ListCellText(list, static_cast<int>(i), static_cast<int>(torvane::BatchColumn::链接)), row.link);
            } else {
                EXPECT_EQ(row.reason, u8"存储拒绝了访问：该远端的访问密钥无效或没有写入权限，请用 rclone config 检查");
                EXPECT_EQ(torvane::StateCell(row, std::nullopt, true), u8"完成（未发布）：请用 rclone config 检查");
                EXPECT_EQ(RemoteFiles("s3test:media/course/" + season + "/" + name), std::vector<std::string>{});
            }
        }
        if (c.uploaded) {
            // The series' page beside the videos' folders, listing all three, with the player it needs; its address
            // ends the links.
            std::string series = Rclone({"cat", "s3test:media/course/" + season + "/index.html"}).output;
            for (const char* n : {"a", "b", "c"})
                EXPECT_NE(series.find(std::string("data-src=\"") + n + "/playlist.m3u8\""), std::string::npos) << series;
            EXPECT_NE(series.find("<script src=\"../torvane-player/" + std::string(TORVANE_VERSION) + "/artplayer.js\">"),
                      std::string::npos) << series;
            EXPECT_EQ(RemoteFiles("s3test:media/course/torvane-player/" + std::string(TORVANE_VERSION)).size(), 4u);
            Click(BatchPartOf(batch, BatchPart::复制全部链接));
            EXPECT_TRUE(WaitFor([&] { return ClipboardText() == "a\t" + q->rows()[0].link + "\r\nb\t" + q->rows()[1].link +
                                                                   "\r\nc\t" + q->rows()[2].link + "\r\n全部视频（播放页）\t" +
                                                                   PublicOf("media/course/" + encoded + "/index.html") + "\r\n"; }))
                << ClipboardText();
        } else {
            // The right key in pz.ini, read when the next upload starts: 发布所选 uploads the rows.
            std::string ini = ReadFileBytes(app.folder() + "\\pz.ini");
            size_t at = ini.find("存储远端=badkey");
            ASSERT_NE(at, std::string::npos) << ini;
            WriteFileBytes(app.folder() + "\\pz.ini", ini.replace(at, std::string("存储远端=badkey").size(), "存储远端=s3test"));
            for (int i = 0; i < 3; ++i) {
                LVITEMW item{};
                item.stateMask = LVIS_SELECTED;
                item.state = LVIS_SELECTED;
                SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &item, sizeof item)));
            }
            Click(BatchPartOf(batch, BatchPart::发布所选));
            ASSERT_TRUE(WaitFor([&] {
                auto now = QueueOf(app);
                return now && now->rows()[0].published && now->rows()[1].published && now->rows()[2].published;
            }, 120000)) << app.Text(MainPart::运行命令框);
            EXPECT_EQ(RemoteFiles("s3test:media/course/" + season + "/c"), LocalFiles(out + "\\c"));
            EXPECT_EQ(QueueOf(app)->rows()[2].reason, "");
        }
        PostMessageA(batch, WM_CLOSE, 0, 0);
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}

// rclone is found as users have it: beside torvane.exe, or on PATH, when no folder was chosen for it.
TEST(Storage, RcloneIsFoundWhereUsersHaveIt) {
    for (bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside torvane.exe" : "on PATH");
        std::string name = beside ? "storage-beside" : "storage-path";
        Torvane app("app-" + name, Ini("s3test", "media/course", PublicOf("media/course"), ""));
        if (beside) {
            CopyFileTo(RcloneFolder() + "\\rclone.exe", app.folder() + "\\rclone.exe");
            CopyFileTo(RcloneFolder() + "\\relay.env", app.folder() + "\\relay.env");
        } else {
            char path[32768] = {};
            GetEnvironmentVariableA("PATH", path, sizeof path);
            app.SetEnvironment("PATH", RcloneFolder() + ";" + path);
        }
        Start(app, PlaceVideo(name, 10));
        EXPECT_EQ(Upload(app), "运行框（完成）") << app.Text(MainPart::运行命令框);
        EXPECT_EQ(RemoteFiles("s3test:media/course/" + name), Cut(10));
        app.Close();
        EXPECT_EQ(app.WaitExit(), std::optional<DWORD>(0));
    }
}
