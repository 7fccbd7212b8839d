#include "link/link_check.h"

#include <winhttp.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "common/messages.h"
#include "common/ui.h"
#include "jobs/ladder.h"
#include "jobs/segment_report.h"
#include "link/cdn_link.h"

namespace torvane {

namespace {

constexpr int kRequestTimeoutMs = 15000;
constexpr size_t kPlaylistLimit = 4 * 1024 * 1024;
// WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY: the system's proxy settings, as a browser takes them (Windows 8.1 on).
constexpr DWORD kAutomaticProxy = 4;

std::wstring Wide(const Text& utf8) {
    std::u16string wide = ToUtf16(utf8, CP_UTF8);
    return std::wstring(wide.begin(), wide.end());
}

class Handle {
public:
    explicit Handle(HINTERNET h = nullptr) : h_(h) {}
    ~Handle() {
        if (h_) WinHttpCloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return h_; }
    HINTERNET release() {
        HINTERNET h = h_;
        h_ = nullptr;
        return h;
    }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

}  // namespace

struct LinkCheck::State {
    std::mutex lock;
    bool cancelled = false;
    // The request under way. To end the check the window closes it, which makes the worker's waiting call
    // return at once; the worker then leaves it closed.
    HINTERNET request = nullptr;
    CheckResult result;
    HWND notify = nullptr;
    LinkCheck* owner = nullptr;
};

namespace {

enum class Answer { Ok, Refused, Status, NoConnection, Cancelled };

struct Response {
    Answer answer = Answer::NoConnection;
    DWORD status = 0;
    Text body;
    Text allowOrigin, contentType;  // the answer's Access-Control-Allow-Origin and Content-Type; empty when none
};

Text Header(HINTERNET request, DWORD info, const wchar_t* name) {
    wchar_t value[512] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (!WinHttpQueryHeaders(request, info, name, value, &size, WINHTTP_NO_HEADER_INDEX)) return "";
    std::u16string wide(reinterpret_cast<const char16_t*>(value), size / sizeof(wchar_t));
    return FromUtf16(wide, CP_UTF8);
}

// One request; `verb` is GET, HEAD or OPTIONS, `headers` more request headers ("A: x\r\nB: y") or null. The body is
// read for GET with `read`.
Response Ask(LinkCheck::State& state, HINTERNET session, const Text& url, const wchar_t* verb, const wchar_t* headers,
             bool read) {
    Response r;
    std::wstring wideUrl = Wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {}, path[4096] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 255;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4095;
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts)) return r;
    Handle connect(WinHttpConnect(session, host, parts.nPort, 0));
    if (!connect) return r;
    Handle request(WinHttpOpenRequest(connect.get(), verb, path, nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return r;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.cancelled) {
            r.answer = Answer::Cancelled;
            return r;
        }
        state.request = request.get();
    }
    bool sent = WinHttpSendRequest(request.get(), headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS, headers ? -1L : 0,
                                   WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
                WinHttpReceiveResponse(request.get(), nullptr);
    DWORD size = sizeof r.status;
    if (sent)
        sent = WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &r.status, &size, WINHTTP_NO_HEADER_INDEX);
    if (sent) {
        r.allowOrigin = Header(request.get(), WINHTTP_QUERY_CUSTOM, L"Access-Control-Allow-Origin");
        r.contentType = Header(request.get(), WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX);
    }
    if (sent && read && r.status / 100 == 2) {
        char buffer[16384];
        DWORD got = 0;
        while (r.body.size() < kPlaylistLimit && WinHttpReadData(request.get(), buffer, sizeof buffer, &got) && got > 0)
            r.body.append(buffer, got);
    }
    std::lock_guard<std::mutex> hold(state.lock);
    state.request = nullptr;
    if (state.cancelled) request.release();  // closed by the window already
    if (state.cancelled)
        r.answer = Answer::Cancelled;
    else if (!sent)
        r.answer = Answer::NoConnection;
    else if (r.status == 405 || r.status == 501)
        r.answer = Answer::Refused;
    else
        r.answer = r.status / 100 == 2 ? Answer::Ok : Answer::Status;
    return r;
}

HINTERNET OpenSession() {
    HINTERNET session = WinHttpOpen(L"Torvane", kAutomaticProxy, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = WinHttpOpen(L"Torvane", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

bool Post(LinkCheck::State& state, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.cancelled) return false;
    PostMessageA(state.notify, message, wParam, lParam);
    return true;
}

// The type without its parameters, in small letters.
Text MediaType(const Text& contentType) {
    Text type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return type;
}

bool PlaylistType(const Text& contentType) {
    Text type = MediaType(contentType);
    return type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl" || type == "audio/mpegurl" ||
           type == "audio/x-mpegurl";
}

bool SegmentType(const Text& contentType) { return MediaType(contentType) == "video/mp2t"; }

bool AllowsOrigin(const Response& r) { return r.allowOrigin == "*" || r.allowOrigin == kCheckOrigin; }

const std::wstring& CrossOriginGet() {
    static const std::wstring headers = L"Origin: " + std::wstring(kCheckOrigin, kCheckOrigin + strlen(kCheckOrigin)) +
                                        L"\r\nRange: bytes=0-";
    return headers;
}

const std::wstring& Preflight() {
    static const std::wstring headers = L"Origin: " + std::wstring(kCheckOrigin, kCheckOrigin + strlen(kCheckOrigin)) +
                                        L"\r\nAccess-Control-Request-Method: GET\r\nAccess-Control-Request-Headers: range";
    return headers;
}

void Check(std::shared_ptr<LinkCheck::State> state, Text url, CheckNeeds needs) {
    CheckResult result;
    auto failed = [&](const Response& r, const Text& name) {
        if (r.answer == Answer::NoConnection) {
            result.kind = CheckResult::Kind::NoConnection;
            auto parts = SplitUrl(url);
            result.host = parts ? parts->host : url;
        } else {
            result.kind = CheckResult::Kind::NotFound;
            result.name = name;
            result.status = r.status;
        }
    };
    Handle session(OpenSession());
    WinHttpSetTimeouts(session.get(), kRequestTimeoutMs, kRequestTimeoutMs, kRequestTimeoutMs, kRequestTimeoutMs);
    // A playlist as a page on another site asks for it: the preflight, then the GET with Range.
    auto askPlaylist = [&](const Text& playlistUrl, const Text& name, bool& ok) {
        ok = false;
        Response r = Ask(*state, session.get(), playlistUrl, L"GET",
                         needs.players ? CrossOriginGet().c_str() : nullptr, true);
        if (r.answer == Answer::Cancelled || r.answer != Answer::Ok) {
            if (r.answer != Answer::Cancelled) failed(r, name);
            return r;
        }
        if (needs.players) {
            if (!AllowsOrigin(r)) {
                result.kind = CheckResult::Kind::NoCors;
                result.name = name;
                return r;
            }
            Response pre = Ask(*state, session.get(), playlistUrl, L"OPTIONS", Preflight().c_str(), false);
            if (pre.answer == Answer::Cancelled) {
                r.answer = Answer::Cancelled;
                return r;
            }
            if (pre.answer != Answer::Ok || !AllowsOrigin(pre)) {
                result.kind = CheckResult::Kind::NoCors;
                result.name = name;
                return r;
            }
            if (!PlaylistType(r.contentType)) {
                result.kind = CheckResult::Kind::WrongType;
                result.name = name;
                result.type = r.contentType;
                return r;
            }
        }
        ok = true;
        return r;
    };
    bool listOk = false;
    Response list = askPlaylist(url, url.substr(url.rfind('/') + 1), listOk);
    if (list.answer == Answer::Cancelled) return;
    if (listOk && !needs.body.empty() && list.body != needs.body) {
        result.kind = CheckResult::Kind::Elsewhere;
        listOk = false;
    }
    if (listOk) {
        // A master playlist: every rung's playlist answers, and then its segments are asked for as one playlist's.
        struct Segment {
            Text url, name;
        };
        std::vector<Segment> segments;
        bool answered = true;
        for (const PlaylistEntry& entry : ReadPlaylist(list.body)) {
            Text entryUrl = ResolveUri(url, entry.uri);
            if (!IsMasterPlaylist(list.body)) {
                segments.push_back({entryUrl, entry.uri});
                continue;
            }
            bool rungOk = false;
            Response rung = askPlaylist(entryUrl, entry.uri, rungOk);
            if (rung.answer == Answer::Cancelled) return;
            if (!rungOk) {
                answered = false;
                break;
            }
            Text folder = entry.uri.substr(0, entry.uri.rfind('/') + 1);
            for (const PlaylistEntry& s : ReadPlaylist(rung.body))
                segments.push_back({ResolveUri(entryUrl, s.uri), folder + s.uri});
        }
        int total = answered ? static_cast<int>(segments.size()) : 0;
        if (answered && !Post(*state, WM_APP_CHECK_PROGRESS, 0, total)) return;
        int done = 0;
        for (const Segment& entry : segments) {
            if (!answered) break;
            Text segment = entry.url;
            Response r = Ask(*state, session.get(), segment, L"HEAD", nullptr, false);
            if (r.answer == Answer::Refused)
                r = Ask(*state, session.get(), segment, L"GET", L"Range: bytes=0-0", false);
            if (r.answer == Answer::Cancelled) return;
            if (r.answer != Answer::Ok) {
                failed(r, entry.name);
                auto parts = SplitUrl(segment);
                if (r.answer == Answer::NoConnection && parts) result.host = parts->host;
                break;
            }
            if (needs.players && !SegmentType(r.contentType)) {
                result.kind = CheckResult::Kind::WrongType;
                result.name = entry.name;
                result.type = r.contentType;
                break;
            }
            ++done;
            if (!Post(*state, WM_APP_CHECK_PROGRESS, static_cast<WPARAM>(done), total)) return;
        }
        if (answered && done == total) result.segments = total;
    }
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->result = result;
    }
    Post(*state, WM_APP_CHECK_ENDED, 0, reinterpret_cast<LPARAM>(state->owner));
}

}  // namespace

Text CheckStatus(const CheckResult& result) {
    switch (result.kind) {
    case CheckResult::Kind::Usable:
        return "链接可用：播放列表和 " + std::to_string(result.segments) + " 个切片均可访问";
    case CheckResult::Kind::NotFound:
        return Join({"无法访问：", Recode(result.name, CP_UTF8, CP_ACP), "（HTTP ",
                     std::to_string(result.status), "）"});
    case CheckResult::Kind::NoConnection: return Join({"无法连接：", result.host});
    case CheckResult::Kind::NoCors:
        return "不允许跨域访问（CORS）：其他网站上的播放器无法读取。所需规则已复制到剪贴板";
    case CheckResult::Kind::WrongType: {
        Text name = Recode(result.name, CP_UTF8, CP_ACP);
        bool playlist = EndsWith(result.name, ".m3u8");
        return Join({name, " 的类型是 ", result.type.empty() ? "（无）" : result.type, "，应为 ",
                     playlist ? "application/vnd.apple.mpegurl" : "video/mp2t"});
    }
    case CheckResult::Kind::Elsewhere: return "公开地址取回的文件与刚上传的不同：公开地址可能指向别处";
    }
    return "";
}

Text CheckProgress(int done, int total) {
    if (total < 0) return "检查中";
    return "检查中 " + std::to_string(done) + "/" + std::to_string(total);
}

std::unique_ptr<LinkCheck> LinkCheck::Start(const Text& playlistUrl, HWND notify, CheckNeeds needs) {
    std::unique_ptr<LinkCheck> check(new LinkCheck());
    check->state_ = std::make_shared<State>();
    check->state_->notify = notify;
    check->state_->owner = check.get();
    // Detached: the worker keeps its state alive itself, and ends soon once its request is closed.
    std::thread(Check, check->state_, playlistUrl, std::move(needs)).detach();
    return check;
}

LinkCheck::~LinkCheck() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->cancelled = true;
    // Closing the request under way makes the worker's waiting call return at once.
    if (state_->request) WinHttpCloseHandle(state_->request);
    state_->request = nullptr;
}

CheckResult LinkCheck::Result() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->result;
}

}  // namespace torvane
