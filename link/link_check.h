// "检查链接": whether a link's playlist and every segment it lists answer, and the page beside it with the poster,
// previews and player it names, asked over HTTP on a worker thread; for storage the user set up, also what players
// on another site need of them (CheckNeeds).
//
// The worker requests the playlist (GET), reads it, then each segment (HEAD, or a GET of its first byte where
// HEAD is refused), 15 seconds at most for each step of a request and 90 for the whole check (the bounds of what
// it reads are in playlist_check.h), and tells the window of its progress with
// WM_APP_CHECK_PROGRESS and of its end with WM_APP_CHECK_ENDED. The window owns the LinkCheck; destroying it
// ends the check: the request under way is closed, and nothing more is posted.
#pragma once

#include <windows.h>

#include <memory>

#include "common/text.h"

namespace torvane {

struct CheckResult {
    enum class Kind {
        Usable, NotFound, NoConnection, NoCors, WrongType, Elsewhere,
        NotPlaylist,  // what answered is no M3U8 playlist
        NotMedia,     // a rendition of a master is a master itself
        TooLarge,     // a playlist over kFetchedPlaylistLimit
        TooMany,      // a playlist that lists more segments (or a master more renditions) than the bounds
        TimedOut      // the whole check ran out of its time
    } kind = Kind::Usable;
    int segments = 0;  // Usable: how many segments the playlists list; TimedOut: how many to ask for (0: not known)
    int asked = 0;     // Usable: how many of them were asked for (fewer when sampled); TimedOut: how many answered
    long long count = 0;  // TooMany: how many it lists
    bool master = false;  // TooMany: renditions of a master rather than segments
    int subtitles = 0;    // Usable: the subtitle renditions whose playlist and files answered
    // NotFound, NoCors, WrongType, NotPlaylist, NotMedia, TooLarge, TooMany, TimedOut before the segments: the
    // playlist's file name, or the segment as the playlist lists it (UTF-8, as CleanName leaves it)
    Text name;
    unsigned long status = 0;  // NotFound: the HTTP status
    Text host;         // NoConnection: the host that did not answer
    Text type;         // WrongType: the content type it answered with
    // Usable: whether the page beside the playlist (index.html) and what it names answered, or there is none.
    enum class Page { NotAsked, Checked, Missing } page = Page::NotAsked;
};

// The previews' sheets asked for at most (a video has two or so).
inline constexpr size_t kSheetsChecked = 20;

// What else is asked of the link, for storage the user set up (a CDN serves players as they need already).
struct CheckNeeds {
    // What a page on another site needs: the playlists answer a cross-origin GET with Range and its preflight
    // with Access-Control-Allow-Origin; playlists and segments come with the content types players expect.
    bool players = false;
    // The playlist must hold exactly this (a file just uploaded, fetched back); empty: whatever it holds.
    Text body;
};

// The origin the cross-origin requests come from, as a page on someone's site would send it.
inline constexpr const char* kCheckOrigin = "https://player.example.com";

// The status line: "链接可用：播放列表和 N 个切片均可访问" (then "，K 种字幕可用" and "，播放页可用", or "；没有播放页（index.html），重新切片
// 即可生成" for a folder cut before pages were made), "无法访问：<name>（HTTP <code>）", "无法连接：<host>",
// "不允许跨域访问（CORS）…", "<name> 的类型是 <type>，应为 …", "公开地址取回的文件与上传的不同…", and those of
// the bounds. Pure.
Text CheckStatus(const CheckResult& result);
// "检查中 K/N", or "检查中" before the playlist is read. Pure.
Text CheckProgress(int done, int total);

class LinkCheck {
public:
    static std::unique_ptr<LinkCheck> Start(const Text& playlistUrl, HWND notify, CheckNeeds needs = {});
    ~LinkCheck();
    LinkCheck(const LinkCheck&) = delete;
    LinkCheck& operator=(const LinkCheck&) = delete;

    // Complete once WM_APP_CHECK_ENDED has come.
    CheckResult Result() const;

    struct State;

private:
    LinkCheck() = default;
    std::shared_ptr<State> state_;
};

}  // namespace torvane
