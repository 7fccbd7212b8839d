#include "link/link_check.h"

#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/messages.h"
#include "common/ui.h"
#include "link/cdn_link.h"
#include "jobs/previews.h"
#include "jobs/player_page.h"
#include "jobs/subtitles.h"
#include "link/playlist_check.h"

namespace torvane {

namespace {

constexpr int kRequestTimeoutMs = 15000;
using Clock = std::chrono::steady_clock;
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
    // The whole check's end. A watchdog closes the request under way then, as the window does to end the check:
    // a host that sends a byte a second answers every read in time, and a read may wait for a full buffer.
    Clock::time_point deadline;
    bool timedOut = false;  // the watchdog has ended the check
    bool ended = false;     // the worker is done; the watchdog has nothing to do
    std::condition_variable wake;  // the watchdog's, at ended or cancelled
};

namespace {

enum class Answer { Ok, Refused, Status, NoConnection, Cancelled, TimedOut, TooLarge };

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
    // Each step within what is left of the whole check, so that a host that answers a byte at a time cannot keep
    // the check going past its end.
    long long left = std::chrono::duration_cast<std::chrono::milliseconds>(state.deadline - Clock::now()).count();
    if (left <= 0) {
        r.answer = Answer::TimedOut;
        return r;
    }
    int step = static_cast<int>(std::min<long long>(kRequestTimeoutMs, left));
    WinHttpSetTimeouts(request.get(), step, step, step, step);
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.cancelled || state.timedOut) {
            r.answer = state.cancelled ? Answer::Cancelled : Answer::TimedOut;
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
    bool tooLarge = false, late = false;
    if (sent && read && r.status / 100 == 2) {
        // A length announced over the bound is refused unread; otherwise one byte past the bound tells.
        Text length = Header(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX);
        tooLarge = length.size() > 12 || (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) >
                                                                  kFetchedPlaylistLimit);
        // Only what has come is read each time, so that the deadline is looked at between the host's sends: a read
        // of a full buffer would wait for the buffer however slowly the host sends.
        char buffer[16384];
        while (!tooLarge) {
            DWORD available = 0, got = 0;
            if (Clock::now() >= state.deadline) {
                late = true;
                break;
            }
            if (!WinHttpQueryDataAvailable(request.get(), &available)) {
                late = Clock::now() >= state.deadline;
                sent = false;
                break;
            }
            if (available == 0) break;  // the end of the body
            if (!WinHttpReadData(request.get(), buffer, std::min<DWORD>(available, sizeof buffer), &got)) {
                // Cut off in the middle: a body that is not whole is no answer.
                late = Clock::now() >= state.deadline;
                sent = false;
                break;
            }
            if (got == 0) break;
            r.body.append(buffer, std::min<size_t>(got, kFetchedPlaylistLimit + 1 - r.body.size()));
            tooLarge = r.body.size() > kFetchedPlaylistLimit;
        }
        if (tooLarge || late || !sent) r.body.clear();
    }
    std::lock_guard<std::mutex> hold(state.lock);
    state.request = nullptr;
    if (state.cancelled || state.timedOut) request.release();  // closed by the window or the watchdog already
    if (state.cancelled)
        r.answer = Answer::Cancelled;
    else if (state.timedOut || late || (!sent && Clock::now() >= state.deadline))
        r.answer = Answer::TimedOut;
    else if (!sent)
        r.answer = Answer::NoConnection;
    else if (tooLarge)
        r.answer = Answer::TooLarge;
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

// A playlist fetched and read: where it is, how its segments are named in a status (a rung's with its folder),
// and what it lists.
struct Listed {
    Text url, folder;
    std::vector<PlaylistEntry> entries;
};

void Check(std::shared_ptr<LinkCheck::State> state, Text url, CheckNeeds needs) {
    CheckResult result;
    int toAsk = 0, answered = 0;
    auto failed = [&](const Response& r, const Text& name, const Text& failingUrl) {
        switch (r.answer) {
        case Answer::NoConnection: {
            result.kind = CheckResult::Kind::NoConnection;
            auto parts = SplitUrl(failingUrl);
            result.host = parts ? parts->host : failingUrl;
            break;
        }
        case Answer::TimedOut:
            result.kind = CheckResult::Kind::TimedOut;
            result.name = name;
            result.segments = toAsk;
            result.asked = answered;
            break;
        case Answer::TooLarge:
            result.kind = CheckResult::Kind::TooLarge;
            result.name = name;
            break;
        default:
            result.kind = CheckResult::Kind::NotFound;
            result.name = name;
            result.status = r.status;
        }
    };
    // What a playlist read says when it is not one that can be checked further; false then.
    auto readable = [&](const FetchedPlaylist& list, const Text& name, bool rung) {
        using Kind = FetchedPlaylist::Kind;
        if (list.kind == Kind::NotPlaylist) {
            result.kind = CheckResult::Kind::NotPlaylist;
        } else if (list.kind == Kind::TooManyEntries) {
            result.kind = CheckResult::Kind::TooMany;
            result.count = static_cast<long long>(list.count);
            result.master = list.master;
        } else if (rung && list.kind == Kind::Master) {
            // Only one level is followed: a rendition must list segments.
            result.kind = CheckResult::Kind::NotMedia;
        } else {
            return true;
        }
        result.name = name;
        return false;
    };
    Handle session(OpenSession());
    WinHttpSetTimeouts(session.get(), kRequestTimeoutMs, kRequestTimeoutMs, kRequestTimeoutMs, kRequestTimeoutMs);
    // A playlist as a page on another site asks for it: the preflight, then the GET with Range.
    auto askPlaylist = [&](const Text& playlistUrl, const Text& name, bool& ok) {
        ok = false;
        Response r = Ask(*state, session.get(), playlistUrl, L"GET",
                         needs.players ? CrossOriginGet().c_str() : nullptr, true);
        if (r.answer == Answer::Cancelled || r.answer != Answer::Ok) {
            if (r.answer != Answer::Cancelled) failed(r, name, playlistUrl);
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
            if (pre.answer == Answer::TimedOut) {
                failed(pre, name, playlistUrl);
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
    // What the page and the player fetch come with the types viewers' browsers need (for storage the user set up).
    auto typed = [&](const Response& r, const Text& name) {
        Text want = ViewerFileType(name);
        Text got = MediaType(r.contentType);
        if (!needs.players || want.empty() || got == want || (want == "text/javascript" && got == "application/javascript"))
            return true;
        result.kind = CheckResult::Kind::WrongType;
        result.name = name;
        result.type = r.contentType;
        return false;
    };
    // A file the player fetches itself (thumbs.vtt, a subtitle track's WebVTT), asked for as a page on another site
    // does: it answers, allows that origin and comes with its type. False with the result said otherwise, or when
    // the check was cancelled (r.answer then says so).
    auto askAsPlayer = [&](const Text& fileUrl, const Text& name, bool read, Response& r) {
        r = Ask(*state, session.get(), fileUrl, L"GET", needs.players ? CrossOriginGet().c_str() : nullptr, read);
        if (r.answer == Answer::Cancelled) return false;
        if (r.answer != Answer::Ok) {
            failed(r, name, fileUrl);
            return false;
        }
        if (needs.players && !AllowsOrigin(r)) {
            result.kind = CheckResult::Kind::NoCors;
            result.name = name;
            return false;
        }
        return typed(r, name);
    };
    auto finish = [&] {
        result.name = CleanName(result.name);
        result.host = CleanName(result.host);
        {
            std::lock_guard<std::mutex> hold(state->lock);
            state->result = result;
            state->ended = true;
        }
        state->wake.notify_all();
        Post(*state, WM_APP_CHECK_ENDED, 0, reinterpret_cast<LPARAM>(state->owner));
    };

    bool listOk = false;
    Text listName = url.substr(url.rfind('/') + 1);
    Response list = askPlaylist(url, listName, listOk);
    if (list.answer == Answer::Cancelled) return;
    if (listOk && !needs.body.empty() && list.body != needs.body) {
        result.kind = CheckResult::Kind::Elsewhere;
        listOk = false;
    }
    FetchedPlaylist top;
    std::vector<SubtitleRendition> subtitles;
    if (listOk) {
        top = ReadFetchedPlaylist(list.body);
        subtitles = SubtitleRenditions(list.body);
    }
    list.body.clear();
    if (!listOk || !readable(top, listName, false)) return finish();

    // A master playlist: every rung's playlist answers and lists segments, and then the segments of all are asked
    // for together.
    std::vector<Listed> playlists;
    if (top.kind == FetchedPlaylist::Kind::Master) {
        for (const PlaylistEntry& entry : top.entries) {
            Text rungUrl = ResolveUri(url, entry.uri);
            bool rungOk = false;
            Response rung = askPlaylist(rungUrl, entry.uri, rungOk);
            if (rung.answer == Answer::Cancelled) return;
            if (!rungOk) return finish();
            FetchedPlaylist media = ReadFetchedPlaylist(rung.body);
            if (!readable(media, entry.uri, true)) return finish();
            playlists.push_back({rungUrl, entry.uri.substr(0, entry.uri.rfind('/') + 1), std::move(media.entries)});
        }
    } else {
        playlists.push_back({url, "", std::move(top.entries)});
    }
    std::vector<size_t> counts;
    int total = 0;
    for (const Listed& p : playlists) {
        counts.push_back(p.entries.size());
        total += static_cast<int>(p.entries.size());
    }
    std::vector<std::pair<size_t, size_t>> asked = SegmentsToAsk(counts, kAskedSegmentLimit);
    toAsk = static_cast<int>(asked.size());
    if (!Post(*state, WM_APP_CHECK_PROGRESS, 0, toAsk)) return;
    for (auto [which, index] : asked) {
        const Listed& p = playlists[which];
        const PlaylistEntry& entry = p.entries[index];
        Text segment = ResolveUri(p.url, entry.uri), name = p.folder + entry.uri;
        Response r = Ask(*state, session.get(), segment, L"HEAD", nullptr, false);
        if (r.answer == Answer::Refused) r = Ask(*state, session.get(), segment, L"GET", L"Range: bytes=0-0", false);
        if (r.answer == Answer::Cancelled) return;
        if (r.answer != Answer::Ok) {
            failed(r, name, segment);
            return finish();
        }
        if (needs.players && !SegmentType(r.contentType)) {
            result.kind = CheckResult::Kind::WrongType;
            result.name = name;
            result.type = r.contentType;
            return finish();
        }
        ++answered;
        if (!Post(*state, WM_APP_CHECK_PROGRESS, static_cast<WPARAM>(answered), toAsk)) return;
    }
    result.segments = total;
    result.asked = toAsk;

    // The subtitles the master declares: each playlist as the player asks for it, and its WebVTT files with the
    // Origin a page elsewhere sends (hls.js fetches them itself).
    for (const SubtitleRendition& sub : subtitles) {
        Text subUrl = ResolveUri(url, sub.uri);
        bool subOk = false;
        Response listed = askPlaylist(subUrl, sub.uri, subOk);
        if (listed.answer == Answer::Cancelled) return;
        if (!subOk) return finish();
        FetchedPlaylist media = ReadFetchedPlaylist(listed.body);
        if (!readable(media, sub.uri, true)) return finish();
        for (size_t i : SampleIndices(media.entries.size(), kSheetsChecked)) {
            const Text& vttName = media.entries[i].uri;
            Response vtt;
            if (!askAsPlayer(ResolveUri(subUrl, vttName), vttName, false, vtt)) {
                if (vtt.answer != Answer::Cancelled) finish();
                return;
            }
        }
        ++result.subtitles;
    }

    // What viewers of the page beside the playlist need: the page, and the poster, previews and player it names.
    // A folder cut before pages were made has none; its playlist still plays.
    Text pageUrl = PageUrl(url);
    Response page = Ask(*state, session.get(), pageUrl, L"GET", nullptr, true);
    if (page.answer == Answer::Cancelled) return;
    if (page.answer == Answer::Status && (page.status == 404 || page.status == 403)) {
        result.page = CheckResult::Page::Missing;
        return finish();
    }
    if (page.answer != Answer::Ok) {
        failed(page, kPageFile, pageUrl);
        return finish();
    }
    if (!typed(page, kPageFile)) return finish();
    PageFiles files = FilesOfPage(page.body);
    page.body.clear();
    std::vector<std::pair<Text, Text>> wanted;  // URL, name
    if (!files.poster.empty()) wanted.push_back({ResolveUri(pageUrl, files.poster), files.poster});
    if (!files.thumbs.empty()) {
        // The player fetches thumbs.vtt itself: as a page on another site does, when the page is embedded there.
        Text vttUrl = ResolveUri(pageUrl, files.thumbs);
        Response vtt;
        if (!askAsPlayer(vttUrl, files.thumbs, true, vtt)) {
            if (vtt.answer != Answer::Cancelled) finish();
            return;
        }
        for (const Text& sheet : SheetsOfVtt(vtt.body, kSheetsChecked)) wanted.push_back({ResolveUri(vttUrl, sheet), sheet});
    }
    for (const Text& player : files.players)
        wanted.push_back({ResolveUri(pageUrl, player), player.substr(player.rfind('/') + 1)});
    for (const auto& [fileUrl, name] : wanted) {
        Response r = Ask(*state, session.get(), fileUrl, L"HEAD", nullptr, false);
        if (r.answer == Answer::Refused) r = Ask(*state, session.get(), fileUrl, L"GET", L"Range: bytes=0-0", false);
        if (r.answer == Answer::Cancelled) return;
        if (r.answer != Answer::Ok) {
            failed(r, name, fileUrl);
            return finish();
        }
        if (!typed(r, name)) return finish();
    }
    result.page = CheckResult::Page::Checked;
    finish();
}

// Ends the check at its deadline, unless it has ended or been cancelled before.
void Watch(std::shared_ptr<LinkCheck::State> state) {
    std::unique_lock<std::mutex> hold(state->lock);
    if (state->wake.wait_until(hold, state->deadline, [&] { return state->ended || state->cancelled; })) return;
    state->timedOut = true;
    if (state->request) WinHttpCloseHandle(state->request);
    state->request = nullptr;
}

}  // namespace

Text CheckStatus(const CheckResult& result) {
    Text name = Recode(result.name, CP_UTF8, CP_ACP);
    switch (result.kind) {
    case CheckResult::Kind::Usable: {
        Text page = result.page == CheckResult::Page::Checked   ? "，播放页可用"
                    : result.page == CheckResult::Page::Missing ? "；没有播放页（index.html），重新切片即可生成"
                                                                : "";
        Text subtitles = result.subtitles ? Join({"，", std::to_string(result.subtitles), " 种字幕可用"}) : Text();
        if (result.asked < result.segments)
            return Join({"链接可用：播放列表和抽查的 ", std::to_string(result.asked), " 个切片（共 ",
                         std::to_string(result.segments), " 个，含首尾）均可访问", subtitles, page});
        return Join({"链接可用：播放列表和 ", std::to_string(result.segments), " 个切片均可访问", subtitles, page});
    }
    case CheckResult::Kind::NotFound:
        return Join({"无法访问：", name, "（HTTP ", std::to_string(result.status), "）"});
    case CheckResult::Kind::NoConnection: return Join({"无法连接：", Recode(result.host, CP_UTF8, CP_ACP)});
    case CheckResult::Kind::NoCors:
        return "不允许跨域访问（CORS）：其他网站上的播放器无法读取。所需规则已复制到剪贴板";
    case CheckResult::Kind::WrongType: {
        bool playlist = EndsWith(result.name, ".m3u8");
        Text viewer = ViewerFileType(result.name);
        return Join({name, " 的类型是 ", result.type.empty() ? "（无）" : result.type, "，应为 ",
                     !viewer.empty() ? viewer : playlist ? Text("application/vnd.apple.mpegurl") : Text("video/mp2t")});
    }
    case CheckResult::Kind::Elsewhere: return "公开地址取回的文件与刚上传的不同：公开地址可能指向别处";
    case CheckResult::Kind::NotPlaylist: return Join({name, " 不是 M3U8 播放列表"});
    case CheckResult::Kind::NotMedia: return Join({name, " 不是切片的播放列表：它又列出了播放列表"});
    case CheckResult::Kind::TooLarge:
        return Join({name, " 过大（超过 ", std::to_string(kFetchedPlaylistLimit / 1048576), " MB），未检查"});
    case CheckResult::Kind::TooMany:
        return Join({name, " 列出了 ", std::to_string(result.count), result.master ? " 个码率" : " 个切片", "，超过 ",
                     std::to_string(result.master ? kRungLimit : kPlaylistEntryLimit), " 个，未检查"});
    case CheckResult::Kind::TimedOut:
        if (result.segments > 0)
            return Join({"检查超时：", std::to_string(kCheckSeconds), " 秒内未完成（", std::to_string(result.asked), "/",
                         std::to_string(result.segments), " 个切片可访问）"});
        return Join({"检查超时：", std::to_string(kCheckSeconds), " 秒内未能取回 ", name});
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
    check->state_->deadline = Clock::now() + std::chrono::seconds(kCheckSeconds);
    check->state_->notify = notify;
    check->state_->owner = check.get();
    // Detached: the worker keeps its state alive itself, and ends soon once its request is closed.
    std::thread(Check, check->state_, playlistUrl, std::move(needs)).detach();
    std::thread(Watch, check->state_).detach();
    return check;
}

LinkCheck::~LinkCheck() {
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->cancelled = true;
        // Closing the request under way makes the worker's waiting call return at once.
        if (state_->request) WinHttpCloseHandle(state_->request);
        state_->request = nullptr;
    }
    state_->wake.notify_all();
}

CheckResult LinkCheck::Result() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->result;
}

}  // namespace torvane
