/*
 * Tests the helpers that publish a finished video folder to a GitHub repository with git. They
 * read the user and repository from a remote URL, find the folder's path inside its work tree,
 * pick the newest versioned app folder, and map git's error output to advice. They also build the
 * stage, check, commit and push steps and count the other videos in the repository. Every helper
 * is a pure function over text, so no git process runs. The step list from PublishSteps is what
 * NextStep walks, deciding from each exit code which step comes next.
 */
#include "jobs/publish.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(ParseGitHubRemote, TheFormsGitKeeps) {
    struct Case {
        const char* url;
        std::optional<std::pair<const char*, const char*>> repo;
    } cases[] = {
        {"https://github.com/alice/videos.git", std::pair{"alice", "videos"}},
        {"https://github.com/alice/videos", std::pair{"alice", "videos"}},
        {"https://github.com/alice/videos/", std::pair{"alice", "videos"}},
        {"https://github.com/alice/videos.git\n", std::pair{"alice", "videos"}},  // as git config prints it
        {"http://github.com/alice/videos.git", std::pair{"alice", "videos"}},
        {"https://alice@github.com/alice/videos.git", std::pair{"alice", "videos"}},
        {"https://GitHub.com/Alice/Videos.git", std::pair{"Alice", "Videos"}},
        {"git@github.com:alice/videos.git", std::pair{"alice", "videos"}},
        {"git@github.com:alice/videos", std::pair{"alice", "videos"}},
        {"ssh://git@github.com/alice/videos.git", std::pair{"alice", "videos"}},
        {"ssh://git@github.com/alice/videos", std::pair{"alice", "videos"}},
        // Names with dots, dashes and underscores.
        {"https://github.com/my-org/my.videos_2.git", std::pair{"my-org", "my.videos_2"}},
        {"git@github.com:a-b/c.d-e.git", std::pair{"a-b", "c.d-e"}},
        {"https://github.com/alice/videos.git.git", std::pair{"alice", "videos.git"}},
        // Other hosts and forms.
        {"https://gitlab.com/alice/videos.git", std::nullopt},
        {"https://github.com.evil.example/alice/videos.git", std::nullopt},
        {"git@gitee.com:alice/videos.git", std::nullopt},
        {"C:/repos/videos.git", std::nullopt},
        {"/srv/git/videos.git", std::nullopt},
        {"https://github.com/alice", std::nullopt},
        {"https://github.com/alice/videos/tree/main", std::nullopt},
        {"https://github.com/al ice/videos", std::nullopt},
        {"https://github.com/alice/..", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto repo = ParseGitHubRemote(c.url);
        // ASSERT ends the test at the first case whose acceptance differs, so c.repo is
        // dereferenced below only when both sides hold a value.
        ASSERT_EQ(repo.has_value(), c.repo.has_value()) << c.url;
        if (repo) {
            EXPECT_EQ(repo->user, c.repo->first) << c.url;
            EXPECT_EQ(repo->repository, c.repo->second) << c.url;
        }
    }
}

// The input is two lines of output: "true" means inside a work tree, and the second line is the
// folder's path from the top with its trailing slash dropped and CR LF accepted. An empty or
// missing second line means the top and gives an empty string, not nullopt. "false", empty text or
// an error message give nullopt.
TEST(WorkTreeDirectory, TheFoldersPlaceInItsRepository) {
    struct Case {
        const char* output;
        std::optional<Text> directory;
    } cases[] = {
        {"true\nvideos/hls/\n", Text("videos/hls")},
        {"true\r\nvideos/hls 输出/\r\n", Text("videos/hls 输出")},
        {"true\n\n", Text("")},  // the top
        {"true\n", Text("")},
        {"false\n", std::nullopt},  // inside .git
        {"", std::nullopt},
        {"fatal: not a git repository (or any of the parent directories): .git\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkTreeDirectory(c.output), c.directory) << c.output;
}

// Versions compare as numbers part by part, so 3.1.10 beats 3.1.2 and 10.0.0 beats 9.9.9. Names
// that are not "app-" followed by dotted digits are passed over, among them "app-" alone,
// "app-x.1" and "app-3.2.". Between "app-3.1" and "app-3.1.0" the three-part name is chosen, and
// an empty list gives an empty string.
TEST(NewestAppFolder, TheHighestVersion) {
    EXPECT_EQ(NewestAppFolder({"app-2.9.0", "app-3.1.2", "app-3.1.10", "app-3.0.9"}), "app-3.1.10");
    EXPECT_EQ(NewestAppFolder({"app-3.1.2", "packages", "Update.exe", "app-", "app-x.1", "app-3.2."}), "app-3.1.2");
    EXPECT_EQ(NewestAppFolder({"app-10.0.0", "app-9.9.9"}), "app-10.0.0");
    EXPECT_EQ(NewestAppFolder({"app-3.1", "app-3.1.0"}), "app-3.1.0");
    EXPECT_EQ(NewestAppFolder({}), "");
}

TEST(PublishSteps, StageCommitWhenChangedPush) {
    // GlobLiteral puts each [, * and ? inside brackets so a git pathspec matches it literally,
    // while "]" and the bytes of UTF-8 names pass unchanged.
    EXPECT_EQ(GlobLiteral("clip"), "clip");
    EXPECT_EQ(GlobLiteral("a[1]*?.m3u8"), "a[[]1][*][?].m3u8");
    // Names are UTF-8, an emoji's bytes included.
    const Text video = u8"旅行🎉 名", repo = u8"D:\\repo\\视频🎬\\hls";
    EXPECT_EQ(GlobLiteral(video), video);

    // The four steps are add, diff --cached --quiet, commit and push, in that order. Each runs the
    // given git program with arguments that begin with -c core.quotepath=false, and its shown text
    // is the repository folder, ">git " and the arguments, as at a prompt. The first three name
    // the same paths after "--": the playlist, and the video name followed by three digit classes,
    // so only that video's numbered segments are touched.
    auto steps = PublishSteps("C:\\Git\\cmd\\git.exe", repo, "playlist.m3u8", video);
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 4u);
    // The segment pattern is quoted because this video name holds a blank.
    const Text paths = " -- playlist.m3u8 \"" + video + "[0-9][0-9][0-9].ts\"";
    const Text expected[] = {
        "-c core.quotepath=false add -A -f" + paths,
        "-c core.quotepath=false diff --cached --quiet" + paths,
        "-c core.quotepath=false commit -m \"" + Text(u8"发布 ") + video + "\"" + paths,
        "-c core.quotepath=false push origin HEAD",
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*steps)[i].program, "C:\\Git\\cmd\\git.exe");
        EXPECT_EQ((*steps)[i].arguments, expected[i]);
        EXPECT_EQ((*steps)[i].shown, repo + ">git " + expected[i]);
    }
    // Nothing staged changed: no commit, but still the push; changes: the commit.
    EXPECT_EQ(NextStep(*steps, 1, 0).next, std::optional<size_t>(3));
    EXPECT_EQ(NextStep(*steps, 1, 1).next, std::optional<size_t>(2));
    EXPECT_TRUE(NextStep(*steps, 0, 128).failed);
    EXPECT_TRUE(NextStep(*steps, 3, 1).failed);

    // A plain name is quoted in the message all the same: its blank is the message's.
    auto plain = PublishSteps("git.exe", "D:\\r", "index.m3u8", "clip");
    ASSERT_TRUE(plain);
    const Text message = u8"-c core.quotepath=false commit -m \"发布 clip\" -- index.m3u8 clip[0-9][0-9][0-9].ts";
    EXPECT_EQ((*plain)[2].arguments, message);
    // A name holding a double quote cannot be quoted on the command line, so no step list is made.
    EXPECT_EQ(PublishSteps("git.exe", "D:\\r", "playlist.m3u8", "a\"b"), std::nullopt);
    // Names cmd.exe would treat specially are quoted, as in the jobs.
    EXPECT_EQ((*PublishSteps("git.exe", "D:\\r", "p&q.m3u8", "v"))[0].arguments,
              "-c core.quotepath=false add -A -f -- \"p&q.m3u8\" v[0-9][0-9][0-9].ts");
    // A master playlist: the rungs' playlists and segments in their folders, deletions of an old rung included.
    EXPECT_EQ((*PublishSteps("git.exe", "D:\\r", "playlist.m3u8", u8"视频 [1]", true))[0].arguments,
              u8"-c core.quotepath=false add -A -f -- playlist.m3u8 :(glob)[0-9]*p/playlist.m3u8 "
              u8"\":(glob)[0-9]*p/视频 [[]1][0-9][0-9][0-9].ts\"");
    // The viewer's files that are there, by name, in the add, the check and the commit alike.
    auto viewer = PublishSteps("git.exe", "D:\\r", "playlist.m3u8", "v", false,
                               {"poster.jpg", "thumbs.vtt", "index.html", "thumbs001.jpg"});
    ASSERT_TRUE(viewer);
    // The viewer's files follow the segment pattern in the order given, in each of the first three
    // steps; the push names no paths.
    const Text tail = " -- playlist.m3u8 v[0-9][0-9][0-9].ts poster.jpg thumbs.vtt index.html thumbs001.jpg";
    for (size_t i = 0; i < 3; ++i) {
        const Text& args = (*viewer)[i].arguments;
        EXPECT_EQ(args.substr(args.size() - tail.size()), tail) << args;
    }
}

// PublishAdvice looks through git's output for three known causes and returns a fixed text for
// each. A missing author identity is one. A push rejected because the remote holds commits missing
// locally is another, either "fetch first" or "non-fast-forward". Failed sign-in is the third: a
// disabled prompt, bad credentials, a refused public key or HTTP 403. An unresolved host and empty
// output give nullopt.
TEST(PublishAdvice, TheUsualCauses) {
    const Text identity = "请先设置Git用户名和邮箱：git config --global user.name/user.email";
    const Text pull = "远程仓库有本地没有的提交，请先拉取(git pull)再发布";
    const Text login = "请先登录GitHub：用 Git Credential Manager 或 GitHub Desktop 登录一次";
    struct Case {
        const char* output;
        std::optional<Text> advice;
    } cases[] = {
        {"Author identity unknown\n\n*** Please tell me who you are.\n", identity},
        {"fatal: empty ident name (for <a@b>) not allowed\n", identity},
        {" ! [rejected]        HEAD -> main (fetch first)\nerror: failed to push some refs to 'https://github.com/a/b.git'\n"
         "hint: Updates were rejected because the remote contains work that you do\n", pull},
        {" ! [rejected]        HEAD -> main (non-fast-forward)\n", pull},
        {"fatal: could not read Username for 'https://github.com': terminal prompts disabled\n", login},
        {"remote: Invalid username or password.\nfatal: Authentication failed for 'https://github.com/a/b.git/'\n", login},
        {"git@github.com: Permission denied (publickey).\nfatal: Could not read from remote repository.\n", login},
        {"fatal: unable to access 'https://github.com/a/b.git/': The requested URL returned error: 403\n", login},
        {"fatal: unable to access 'https://github.com/a/b.git/': Could not resolve host: github.com\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PublishAdvice(c.output), c.advice) << c.output;
}

// OtherVideos counts the folders other than directory that hold a playlist. A rung folder such as
// 234p or 1080p counts as part of its parent's video, so the ladder under videos/a is one. A
// playlist with another name, list.m3u8, counts too, while README.md does not.
TEST(OtherVideos, ThePlaylistsFoldersBesideThisOne) {
    struct Case {
        const char* lsFiles;
        const char* directory;
        int others;
    } cases[] = {
        {"", "videos/a", 0},
        {"videos/a/playlist.m3u8\n", "videos/a", 0},
        {"videos/a/playlist.m3u8\nvideos/b/playlist.m3u8\n", "videos/a", 1},
        // A ladder's rungs are one video with its master.
        {"videos/a/playlist.m3u8\nvideos/a/234p/playlist.m3u8\nvideos/a/1080p/playlist.m3u8\n", "videos/c", 1},
        {"playlist.m3u8\nREADME.md\nlesson 2/list.m3u8\n", "", 1},
        {"第1课/playlist.m3u8\n第2课/playlist.m3u8\n第3课/playlist.m3u8\n", "第3课", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(OtherVideos(c.lsFiles, c.directory), c.others) << c.lsFiles;
}
