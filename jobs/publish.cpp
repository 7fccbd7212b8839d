/*
 * Reads what git prints and composes a publication from it. ParseGitHubRemote, WorkTreeDirectory
 * and OtherVideos interpret remote URLs, rev-parse output and ls-files output. PublishSteps builds
 * the git steps, with each name made literal by GlobLiteral and quoted by CommandArgument.
 * PublishJob then wraps those steps in a Job that runs in GitEnvironment, and that
 * English-speaking environment lets PublishAdvice match git's failure messages. CheckSizes weighs
 * segment sizes against the GitHub and CDN limits, and NewestAppFolder picks a GitHub Desktop
 * version folder.
 */
#include "jobs/publish.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "jobs/job_commands.h"
#include "jobs/ladder.h"
#include "jobs/segment_report.h"

namespace torvane {

namespace {

// Only ASCII letters, digits, '-' and '_', plus '.' when `dots` is set; an empty name fails.
bool NameChars(std::string_view s, bool dots) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              (dots && c == '.')))
            return false;
    return true;
}

// "U/R", "U/R.git", "U/R/" after the host.
std::optional<GitHubRepository> UserAndRepository(std::string_view path) {
    // The trailing "/" goes before ".git", so "U/R.git/" also yields R.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.size() > 4 && path.substr(path.size() - 4) == ".git") path.remove_suffix(4);
    // Only the first slash splits, and since '/' is not a name character, a longer path such as
    // "U/R/tree/main" is refused.
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view user = path.substr(0, slash), repository = path.substr(slash + 1);
    if (!NameChars(user, false) || !NameChars(repository, true) || repository == "." || repository == "..")
        return std::nullopt;
    return GitHubRepository{Text(user), Text(repository)};
}

}  // namespace

std::optional<GitHubRepository> ParseGitHubRemote(std::string_view url) {
    while (!url.empty() && (url.back() == '\r' || url.back() == '\n' || url.back() == ' ')) url.remove_suffix(1);
    std::string_view rest;
    if (StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "ssh://")) {
        rest = url.substr(url.find("://") + 3);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view authority = rest.substr(0, slash);
        authority = authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.find('@') + 1);
        if (!EqualsIgnoringAsciiCase(authority, "github.com") && !EqualsIgnoringAsciiCase(authority, "www.github.com")) return std::nullopt;
        return UserAndRepository(rest.substr(slash + 1));
    }
    // The scp-like form of ssh.
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.find('/') < colon) return std::nullopt;
    std::string_view host = url.substr(0, colon);
    host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
    if (!EqualsIgnoringAsciiCase(host, "github.com")) return std::nullopt;
    return UserAndRepository(url.substr(colon + 1));
}

std::optional<Text> WorkTreeDirectory(std::string_view revParseOutput) {
    std::vector<std::string_view> lines = SplitLines(revParseOutput);
    // The first line must be exactly "true"; a missing second line means the top of the work tree.
    if (lines.empty() || lines[0] != "true") return std::nullopt;
    Text prefix(lines.size() > 1 ? lines[1] : std::string_view());
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    return prefix;
}

Text NewestAppFolder(const TextList& names) {
    Text newest;
    std::vector<long> best;
    for (const Text& name : names) {
        if (!StartsWith(name, "app-")) continue;
        std::vector<long> version;
        std::string_view rest = std::string_view(name).substr(4);
        bool ok = !rest.empty();
        // Each part must be 1 to 8 digits, so atol cannot overflow a long; an empty part
        // ("app-1..2") or a trailing dot ("app-1.") rejects the name.
        while (ok && !rest.empty()) {
            size_t dot = rest.find('.');
            std::string_view part = rest.substr(0, dot);
            ok = !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos && part.size() < 9;
            if (ok) version.push_back(std::atol(Text(part).c_str()));
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
            if (dot != std::string_view::npos && rest.empty()) ok = false;
        }
        // Versions compare part by part: 3.10.0 beats 3.9.1, and 3.1 is older than 3.1.2. On a tie
        // the name seen first is kept.
        if (ok && (newest.empty() || std::lexicographical_compare(best.begin(), best.end(), version.begin(), version.end()))) {
            newest = name;
            best = version;
        }
    }
    return newest;
}

Text GlobLiteral(std::string_view name) {
    Text out;
    for (char c : name) {
        // "a*b" becomes "a[*]b", a bracket expression that matches only the character itself.
        if (c == '*' || c == '?' || c == '[')
            out += Join({"[", std::string_view(&c, 1), "]"});
        else
            out += c;
    }
    return out;
}

std::optional<std::vector<RunStep>> PublishSteps(const Text& git, const Text& prompt, const Text& playlistFile,
                                                 const Text& videoName, bool ladder, const TextList& viewerFiles) {
    auto playlist = CommandArgument({{GlobLiteral(playlistFile), true}});
    // With rungs, the segments are in the rungs' folders (a folder is digits and "p"; * stays within a name).
    std::string_view beside = ladder ? ":(glob)[0-9]*p/" : "";
    // The segment pattern is the name plus three digits: "clip" gives "clip[0-9][0-9][0-9].ts", or
    // "[0-9]*p/clip[0-9][0-9][0-9].ts" with rungs.
    auto segments = CommandArgument({{beside, false}, {GlobLiteral(videoName), true}, {"[0-9][0-9][0-9].ts", false}});
    auto rungPlaylists = CommandArgument({{beside, false}, {GlobLiteral(playlistFile), true}});
    // Counted as the user's, so that its blank always has the message quoted.
    auto message = CommandArgument({{u8"发布 ", true}, {videoName, true}});
    if (!playlist || !segments || !rungPlaylists || !message) return std::nullopt;
    // The " --" ensures git takes what follows as paths, even a name starting with '-'.
    Text paths = Join({" -- ", *playlist, ladder ? Join({" ", *rungPlaylists}) : Text(), " ", *segments});
    for (const Text& name : viewerFiles) {
        auto file = CommandArgument({{GlobLiteral(name), true}});
        if (!file) return std::nullopt;
        paths += " " + *file;
    }
    // Names as they are, not octal escapes, in what git prints.
    const Text config = "-c core.quotepath=false ";
    auto step = [&](Text arguments) {
        RunStep s;
        s.program = git;
        s.arguments = Join({config, arguments});
        // The shown line imitates a console prompt, the folder then ">git" and the arguments.
        s.shown = Join({prompt, ">git ", s.arguments});
        return s;
    };
    std::vector<RunStep> steps = {
        step(Join({"add -A -f", paths})),
        // 0: nothing to commit, so straight to the push (the branch may still be ahead of origin); 1: changes.
        step(Join({"diff --cached --quiet", paths})),
        // With the paths, only these files are committed, whatever else the index holds.
        step(Join({"commit -m ", *message, paths})),
        step("push origin HEAD"),
    };
    // Maps the diff step's exit code to the index of the step that follows: 0 goes to the push
    // (3), and 1 goes to the commit (2).
    steps[1].next = {{0, 3}, {1, 2}};
    return steps;
}

SizeCheck CheckSizes(const std::vector<uint64_t>& sizes) {
    SizeCheck check = SizeCheck::Fine;
    for (uint64_t size : sizes) {
        // A file over the GitHub limit decides the result at once; an empty list is Fine.
        if (size > kGitHubFileLimit) return SizeCheck::OverGitHubLimit;
        if (size > kCdnFileLimit) check = SizeCheck::OverCdnLimit;
    }
    return check;
}

std::vector<std::pair<Text, Text>> GitEnvironment() { return {{"GIT_TERMINAL_PROMPT", "0"}, {"LC_ALL", "C"}}; }

int OtherVideos(std::string_view lsFiles, std::string_view directory) {
    std::set<Text> folders;
    for (std::string_view line : SplitLines(lsFiles)) {
        if (!EndsWith(line, ".m3u8")) continue;
        // The folder is everything before the last slash, empty for a playlist at the top.
        size_t slash = line.rfind('/');
        Text folder(slash == std::string_view::npos ? std::string_view() : line.substr(0, slash));
        size_t parent = folder.rfind('/');
        Text last = parent == Text::npos ? folder : folder.substr(parent + 1);
        // A playlist in a rung's folder counts for the folder above, so "a/b/720p/x.m3u8" and
        // "a/b/x.m3u8" are both "a/b", counted once by the set.
        if (!folder.empty() && IsRungName(last)) folder = parent == Text::npos ? Text() : folder.substr(0, parent);
        if (folder != directory) folders.insert(folder);
    }
    return static_cast<int>(folders.size());
}

Job PublishJob(std::vector<RunStep> steps, const Text& folder, const Text& videoName) {
    Job job;
    job.outputs.kind = JobOutputs::Kind::Publish;
    job.outputs.folder = folder;
    job.outputs.videoName = videoName;
    // The shown lines of all the steps, joined by CRLF, make up the job's command text.
    for (const RunStep& step : steps) job.command += Join({job.command.empty() ? "" : "\r\n", step.shown});
    job.steps = std::move(steps);
    job.workingFolder = folder;
    job.logKind = "git";
    job.environment = GitEnvironment();
    return job;
}

std::optional<Text> PublishAdvice(std::string_view output) {
    // The groups are tried in order, so output that matches several gets the identity advice
    // first, then the rejection advice, then the login advice.
    for (const char* identity : {"Please tell me who you are", "Author identity unknown", "empty ident name",
                                 "unable to auto-detect email address"})
        if (Contains(output, identity)) return Text("请先设置Git用户名和邮箱：git config --global user.name/user.email");
    for (const char* rejected : {"[rejected]", "Updates were rejected", "non-fast-forward", "(fetch first)"})
        if (Contains(output, rejected)) return Text("远程仓库有本地没有的提交，请先拉取(git pull)再发布");
    for (const char* login : {"terminal prompts disabled", "could not read Username", "could not read Password",
                              "Authentication failed", "Invalid username or password", "Permission denied (publickey)",
                              "The requested URL returned error: 403", "The requested URL returned error: 401"})
        if (Contains(output, login)) return Text("请先登录GitHub：用 Git Credential Manager 或 GitHub Desktop 登录一次");
    return std::nullopt;
}

}  // namespace torvane
