// "检查链接": whether a link's playlist and every segment it lists answer, asked over HTTP on a worker thread.
//
// The worker requests the playlist (GET), reads it, then each segment (HEAD, or a GET of its first byte where
// HEAD is refused), 15 seconds at most for each step of a request, and tells the window of its progress with
// WM_APP_CHECK_PROGRESS and of its end with WM_APP_CHECK_ENDED. The window owns the LinkCheck; destroying it
// ends the check: the request under way is closed, and nothing more is posted.
#pragma once

#include <windows.h>

#include <memory>

#include "common/text.h"

namespace torvane {

struct CheckResult {
    enum class Kind { Usable, NotFound, NoConnection } kind = Kind::Usable;
    int segments = 0;  // Usable: how many segments answered
    Text name;         // NotFound: the playlist's file name, or the segment as the playlist lists it (UTF-8)
    unsigned long status = 0;  // NotFound: the HTTP status
    Text host;         // NoConnection: the host that did not answer
};

// The status line: "链接可用：播放列表和 N 个切片均可访问", "无法访问：<name>（HTTP <code>）", "无法连接：<host>".
// Pure.
Text CheckStatus(const CheckResult& result);
// "检查中 K/N", or "检查中" before the playlist is read. Pure.
Text CheckProgress(int done, int total);

class LinkCheck {
public:
    static std::unique_ptr<LinkCheck> Start(const Text& playlistUrl, HWND notify);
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
