/*
 * Checks the helpers that put a finished output online with rclone. It covers mapping an output
 * folder under the save folder to a remote path and a public link, tidying the typed public
 * address, and building the ordered rclone command lines. It also covers reading rclone's JSON
 * statistics, version text and exit codes, turning rclone's failure text into Chinese reasons, and
 * parsing the remote list and the settings check. Each case pairs an input with the exact expected
 * text, so any change in quoting, order or escaping shows up as a mismatch here.
 */
#include "link/storage.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(Storage, FolderAndLinkFromTheSettings) {
    // The settings hold a remote name, a path under it whose trailing slash is dropped when joined
    // (giving "r2:my-bucket/course/hls", not a doubled slash), and the public address that links
    // start from.
    StorageSettings s{"r2", "my-bucket/course/", "https://media.example.com"};
    // A case without a folder is one outside the save folder; its remote and link are left empty
    // and never compared.
    struct Case {
        const char* what;
        const char* save;
        const char* out;
        std::optional<Text> folder;
        // The remote keeps the folder's raw UTF-8 and spaces, while the link percent-encodes each
        // byte, so "week 2" becomes "week%202".
        Text remote, link;
    } cases[] = {
        {"one video: 保存目录's last folder", "D:\\videos\\hls", "D:\\videos\\hls\\", Text("hls"), "r2:my-bucket/course/hls",
         "https://media.example.com/hls/playlist.m3u8"},
        {"a row of a batch, its subfolders kept", u8"D:\\v\\第1课", u8"D:\\v\\第1课\\week 2\\旅行🎉 clip",
         Text(u8"第1课/week 2/旅行🎉 clip"), u8"r2:my-bucket/course/第1课/week 2/旅行🎉 clip",
         "https://media.example.com/%E7%AC%AC1%E8%AF%BE/week%202/%E6%97%85%E8%A1%8C%F0%9F%8E%89%20clip/"
         "playlist.m3u8"},
        {"letter case of the folder as Windows ignores it", "D:\\Videos\\HLS", "d:\\videos\\hls\\a", Text("HLS/a"),
         "r2:my-bucket/course/HLS/a", "https://media.example.com/HLS/a/playlist.m3u8"},
        {"outside 保存目录", "D:\\v\\hls", "D:\\v\\hls2", std::nullopt, "", ""},
        {"a drive's root", "D:\\", "D:\\a", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder starts at the save folder's own last name, spelled as in the save setting:
        // "D:\Videos\HLS" and "d:\videos\hls\a" give "HLS/a". "D:\v\hls2" is not inside "D:\v\hls"
        // even though it shares the prefix, and a drive root has no last name, so both give none.
        auto folder = StorageFolder(c.save, c.out);
        EXPECT_EQ(folder, c.folder);
        // Without a folder there is nothing to join to the remote or the address.
        if (!folder) continue;
        EXPECT_EQ(RemoteFolder(s, *folder), c.remote);
        EXPECT_EQ(StorageLink(s, *folder, "playlist.m3u8"), c.link);
    }
    // A remote without a path: the folder at its top.
    EXPECT_EQ(RemoteFolder({"nas", "", ""}, "hls"), "nas:hls");
    // A public base with a port and a path keeps both, and the file name is percent-encoded like
    // the folders.
    EXPECT_EQ(StorageLink({"r2", "", "http://127.0.0.1:9000/b"}, "hls", u8"列表 1.m3u8"),
              "http://127.0.0.1:9000/b/hls/%E5%88%97%E8%A1%A8%201.m3u8");
}

// The typed address is trimmed of surrounding spaces and of every trailing slash. Only http or
// https with no space or query is taken; anything else, the empty text included, gives none.
TEST(Storage, PublicAddressAsTyped) {
    struct Case {
        const char* typed;
        std::optional<Text> base;
    } cases[] = {
        {"https://media.example.com/", Text("https://media.example.com")},
        {" https://pub-1a2b.r2.dev/course ", Text("https://pub-1a2b.r2.dev/course")},
        {"http://127.0.0.1:9000/bucket//", Text("http://127.0.0.1:9000/bucket")},
        {"media.example.com", std::nullopt},
        {"ftp://media.example.com", std::nullopt},
        {"https://media example.com", std::nullopt},
        {"https://media.example.com/a?x=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PublicBase(c.typed), c.base) << c.typed;
}

TEST(Storage, UploadStepsSegmentsFirstThenTheSyncWithThePlaylists) {
    // The save and output folders are the same here; one carries a trailing slash.
    auto steps = UploadSteps("C:\\rclone\\rclone.exe", "D:\\v\\hls", "D:\\v\\hls\\", u8"r2:b/第1课 a");
    ASSERT_TRUE(steps);
    // Without the viewer's files there are three steps: segments, subtitles, then the sync.
    ASSERT_EQ(steps->size(), 3u);
    // Every step ends with these flags, so rclone keeps writing JSON statistics each second at
    // NOTICE level for the progress reader below.
    const Text stats = " --low-level-retries 5 --use-json-log --stats 1s --stats-log-level NOTICE";
    // The remote is quoted because it holds a space; the local folder has none and stays bare.
    EXPECT_EQ((*steps)[0].arguments, u8"copy D:\\v\\hls \"r2:b/第1课 a\" --include \"*.ts\" --header-upload "
                                     "\"Content-Type: video/mp2t\"" + stats);
    // The subtitles (and thumbs.vtt), whether or not there is a page.
    EXPECT_EQ((*steps)[1].arguments, u8"copy D:\\v\\hls \"r2:b/第1课 a\" --include \"*.vtt\" --header-upload "
                                     "\"Content-Type: text/vtt; charset=utf-8\"" + stats);
    // The sync runs last, after the copies, so the playlists arrive only once the segments and
    // subtitles they list are already up.
    EXPECT_EQ((*steps)[2].arguments, u8"sync D:\\v\\hls \"r2:b/第1课 a\" --include \"*.ts\" --include \"*.m3u8\" "
                                     "--include \"*.vtt\" --header-upload \"Content-Type: application/vnd.apple.mpegurl\"" +
                                         stats);
    // The program path is kept apart from the arguments.
    EXPECT_EQ((*steps)[0].program, "C:\\rclone\\rclone.exe");
    // The shown line uses the output folder as a prompt, without its trailing backslash, and the
    // bare name rclone.
    EXPECT_EQ((*steps)[2].shown, "D:\\v\\hls>rclone " + (*steps)[2].arguments);
    // A double quote in the output folder yields no steps at all.
    EXPECT_FALSE(UploadSteps("rclone.exe", "D:\\v", "D:\\v\"x", "r2:b"));
}

// With the viewer's files: the pictures and the WebVTT files with the segments, the player once (never over what is
// there), the playlists' sync as before, and the page last, each with its content type.
TEST(Storage, UploadStepsWithTheViewersFiles) {
    // Fields in order: the player's local folder, its remote folder, the page file, then the
    // series page's file and remote, both empty here.
    ViewerUpload viewer{"C:\\Temp\\Torvane\\torvane-player-1.0.0", "r2:b/torvane-player/1.0.0",
                        "C:\\Temp\\Torvane\\pages\\page-1.html", "", ""};
    auto steps = UploadSteps("rclone.exe", "D:\\v\\hls", "D:\\v\\hls", "r2:b/hls", viewer);
    ASSERT_TRUE(steps);
    // The pictures, the player and the page add three steps to the three above.
    ASSERT_EQ(steps->size(), 6u);
    // Only the start of each argument line is compared, so the statistics flags are left out of
    // these checks.
    auto starts = [&](size_t i, const Text& start) {
        EXPECT_EQ((*steps)[i].arguments.rfind(start, 0), 0u) << (*steps)[i].arguments;
    };
    starts(0, "copy D:\\v\\hls r2:b/hls --include \"*.ts\" --header-upload \"Content-Type: video/mp2t\"");
    starts(1, "copy D:\\v\\hls r2:b/hls --include \"poster.jpg\" --include \"thumbs[0-9][0-9][0-9].jpg\" "
              "--header-upload \"Content-Type: image/jpeg\"");
    starts(2, "copy D:\\v\\hls r2:b/hls --include \"*.vtt\" --header-upload \"Content-Type: text/vtt; charset=utf-8\"");
    // Player files already on the remote are left as they are, and each copy is marked with a gzip
    // content encoding.
    starts(3, "copy C:\\Temp\\Torvane\\torvane-player-1.0.0 r2:b/torvane-player/1.0.0 --ignore-existing "
              "--include \"*.js\" --header-upload \"Content-Type: text/javascript\" --header-upload \"Content-Encoding: gzip\"");
    starts(4, "sync D:\\v\\hls r2:b/hls --include \"*.ts\" --include \"*.m3u8\" --include \"*.vtt\"");
    // The page is copied under the single name index.html, last, after everything it points to is
    // up.
    starts(5, "copyto C:\\Temp\\Torvane\\pages\\page-1.html r2:b/hls/index.html "
              "--header-upload \"Content-Type: text/html; charset=utf-8\"");
    // Depth counts folder names, ignoring leading and trailing slashes; an empty folder has depth
    // 0.
    EXPECT_EQ(StorageDepth("hls/week 2/clip"), 3);
    EXPECT_EQ(StorageDepth("/hls/"), 1);
    EXPECT_EQ(StorageDepth(""), 0);
    // The series' page after them, beside the videos' folders.
    viewer.seriesPageFile = "C:\\Temp\\Torvane\\pages\\page-2.html";
    viewer.seriesPageRemote = "r2:b/hls/index.html";
    // The row's own folder "a" sits one level under the series page's folder "hls".
    auto series = UploadSteps("rclone.exe", "D:\\v\\hls\\a", "D:\\v\\hls\\a", "r2:b/hls/a", viewer);
    ASSERT_TRUE(series);
    // Seven steps: the six above plus the series page, which comes last.
    ASSERT_EQ(series->size(), 7u);
    EXPECT_EQ(series->back().arguments.rfind("copyto C:\\Temp\\Torvane\\pages\\page-2.html r2:b/hls/index.html "
                                             "--header-upload \"Content-Type: text/html; charset=utf-8\"", 0),
              0u);
    // How the series' page names each video's playlist.
    EXPECT_EQ(LinkFromPage("hls", u8"hls/week 2/第1课", "playlist.m3u8"),
              "week%202/%E7%AC%AC1%E8%AF%BE/playlist.m3u8");
    // With an empty page folder the video's folder is used whole.
    EXPECT_EQ(LinkFromPage("", "a/b", "p.m3u8"), "a/b/p.m3u8");
    // "hlsx" shares a prefix with "hls" but is not inside it, so no link is made.
    EXPECT_EQ(LinkFromPage("hls", "hlsx/a", "p.m3u8"), std::nullopt);
    // A video in the page's own folder gets no link either.
    EXPECT_EQ(LinkFromPage("hls", "hls", "p.m3u8"), std::nullopt);
}

TEST(Storage, StatisticsVersionsAndExitCodes) {
    std::string line =
        "{\"level\":\"warning\",\"msg\":\"\\nTransferred: 540 KiB / 2.861 MiB, 18%\",\"source\":\"accounting/stats.go:482\","
        "\"stats\":{\"bytes\":552960,\"checks\":0,\"elapsedTime\":0.15,\"errors\":0,\"totalBytes\":3000000,"
        "\"totalTransfers\":1,\"transferring\":[{\"bytes\":552961,\"name\":\"a000.ts\",\"size\":3000000}]},\"time\":\"x\"}";
    auto s = ReadRcloneStats(line);
    ASSERT_TRUE(s);
    // The total comes from the stats' own "bytes" (552960), not from the transferring file's
    // 552961.
    EXPECT_EQ(s->bytes, 552960u);
    EXPECT_EQ(s->totalBytes, 3000000u);
    // 552960 of 3000000 is 18.4 %, reported as 18.
    EXPECT_EQ(s->percent, 18);
    // A zero total gives 0 % rather than a division by zero.
    EXPECT_EQ(ReadRcloneStats("{\"stats\":{\"bytes\":0,\"totalBytes\":0}}")->percent, 0);
    EXPECT_FALSE(ReadRcloneStats("{\"level\":\"error\",\"msg\":\"Failed to copy\"}"));
    // Plain text that is not JSON gives no statistics.
    EXPECT_FALSE(ReadRcloneStats("Transferred: 1 / 2"));
    // The run box's progress comes from them, as it comes from ffmpeg's time= for a cut.
    ProgressTracker tracker;
    // Before any line arrives there is no percentage.
    EXPECT_FALSE(tracker.Percent());
    tracker.OnLine(line);
    EXPECT_EQ(tracker.Percent(), 18);

    // The "-DEV" suffix and the lines after the first are ignored.
    auto v = ParseRcloneVersion("rclone v1.60.1-DEV\n- os/version: debian 12.11 (64 bit)\n");
    ASSERT_TRUE(v);
    EXPECT_EQ(VersionText(*v), "1.60.1");
    EXPECT_EQ(VersionText(*ParseRcloneVersion("rclone v1.69.0\r\n")), "1.69.0");
    // A version without the leading "v" or without three numbers is refused.
    EXPECT_FALSE(ParseRcloneVersion("rclone 1.60"));
    EXPECT_FALSE(ParseRcloneVersion("git version 2.39.5"));

    // Codes 1 and 2 swap meanings with the version. Up to 1.68.2, 1 is a usage error and 2 is
    // uncategorized; from 1.69.0 on, including 2.0.0, 2 is the usage error and 1 is uncategorized.
    // Other codes keep one meaning, and an unlisted code such as 42 is Unknown.
    struct Case {
        unsigned long code;
        RcloneVersion version;
        RcloneExit meaning;
    } cases[] = {
        {0, {1, 60, 1}, RcloneExit::Success},          {1, {1, 60, 1}, RcloneExit::Usage},
        {2, {1, 60, 1}, RcloneExit::Uncategorized},    {1, {1, 68, 2}, RcloneExit::Usage},
        {1, {1, 69, 0}, RcloneExit::Uncategorized},    {2, {1, 69, 0}, RcloneExit::Usage},
        {2, {2, 0, 0}, RcloneExit::Usage},             {3, {1, 60, 1}, RcloneExit::DirNotFound},
        {5, {1, 69, 0}, RcloneExit::Retry},            {7, {1, 60, 1}, RcloneExit::Fatal},
        {9, {1, 60, 1}, RcloneExit::NoFilesTransferred}, {42, {1, 60, 1}, RcloneExit::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyRcloneExit(c.code, c.version), c.meaning) << c.code << " " << VersionText(c.version);
}

// The reasons name the remote passed in ("r2"), not the one in rclone's text ("nosuch"); a
// progress line is no failure and gives none.
TEST(Storage, UsualFailuresInChinese) {
    struct Case {
        const char* said;
        std::optional<Text> reason;
    } cases[] = {
        {"Failed to create file system for \"nosuch:x\": didn't find section in config file",
         Text(u8"rclone 中没有名为“r2”的远端：请在“存储设置…”中选择，或用 rclone config 新建")},
        {"Failed to copy: InvalidAccessKeyId: The AWS Access Key Id you provided does not exist",
         Text(u8"存储拒绝了访问：该远端的访问密钥无效或没有写入权限，请用 rclone config 检查")},
        {"NoSuchBucket: The specified bucket does not exist", Text(u8"存储桶不存在：请检查“路径”开头的存储桶名称")},
        {"dial tcp 127.0.0.1:9000: connectex: No connection could be made",
         Text(u8"无法连接到存储服务：请检查网络，或该远端的地址")},
        {"QuotaExceeded: storage quota exceeded", Text(u8"存储空间已满或超出配额")},
        {"Transferred: 1 / 1, 100%", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RcloneFailureReason(c.said, "r2"), c.reason) << c.said;
}

TEST(Storage, RemotesAndTheSettingsCheck) {
    // Lines end with CRLF or LF, and any spaces follow the colon. Blank lines and a line with an
    // empty name are skipped, and a name may hold a space.
    auto remotes = ParseRemotes("r2:          s3\r\nmy nas:      webdav\n\n:broken\nb2:b2\n");
    ASSERT_EQ(remotes.size(), 3u);
    EXPECT_EQ(remotes[0].name, "r2");
    EXPECT_EQ(remotes[0].kind, "s3");
    EXPECT_EQ(remotes[1].name, "my nas");
    EXPECT_EQ(remotes[1].kind, "webdav");
    EXPECT_EQ(remotes[2].kind, "b2");
    EXPECT_TRUE(ParseRemotes("").empty());

    // The check file goes where the videos go and is stored as a playlist is.
    EXPECT_EQ(*CheckUploadArguments("C:\\Temp\\t.m3u8", "r2:b/course"),
              "copyto C:\\Temp\\t.m3u8 r2:b/course/torvane-check.m3u8 "
              "--header-upload \"Content-Type: application/vnd.apple.mpegurl\"");
    // A remote name with a space is quoted, and at the remote's top the file is joined without a
    // slash.
    EXPECT_EQ(*CheckRemoveArguments("my nas:"), "deletefile \"my nas:torvane-check.m3u8\"");
    // A double quote in the local path gives no argument line.
    EXPECT_FALSE(CheckUploadArguments("C:\\a\"b", "r2:b"));
    EXPECT_NE(CheckFileText("abc").find("abc"), Text::npos);

    // The rule names what hls.js needs: GET, HEAD and the Range header, in both forms.
    Text rule = CorsRuleText();
    // The rule is given in both a JSON form and an XML form, and each must name GET, HEAD and
    // Range.
    for (const char* needed : {"\"AllowedMethods\": [\"GET\", \"HEAD\"]", "\"AllowedHeaders\": [\"Range\"]",
                               "<AllowedMethod>HEAD</AllowedMethod>", "<AllowedHeader>Range</AllowedHeader>"})
        EXPECT_NE(rule.find(needed), Text::npos) << needed;

    // The same exit code 1 reads differently by version, following the classification above.
    EXPECT_EQ(RcloneExitMeaning(ClassifyRcloneExit(1, {1, 60, 1})), u8"命令用法有误");
    EXPECT_EQ(RcloneExitMeaning(ClassifyRcloneExit(1, {1, 69, 0})), u8"出错");
    // Success has no meaning text, so nothing is shown for it.
    EXPECT_EQ(RcloneExitMeaning(RcloneExit::Success), "");
}
