/*
 * Runs the 存储设置 window: the user picks rclone, a remote, a folder and a public address, and can
 * check the storage or the last upload's link. OpenStorageWindow creates one StorageWindow on its
 * own stack, disables the other top-level windows and runs its own message loop until the window
 * is gone. Reading rclone's version, then its remotes, goes through CaptureRun; each answer comes
 * back as WM_APP_CAPTURE_ENDED and is routed by look_. 检查 chains three steps: uploading a
 * temporary check file, fetching it from the public address through LinkCheck, and removing it,
 * with checking_ and checkStatus_ carrying state across them. At most one capture and one check
 * live at a time, and the settings are handed to start_.remember whenever they are read from the
 * boxes.
 */
#include "link/storage_window.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/dpi.h"
#include "common/messages.h"
#include "common/ui.h"
#include "console/capture_run.h"
#include "jobs/selection.h"
#include "link/cdn_link.h"
#include "link/link_check.h"
#include "link/player_code.h"
#include "jobs/player_page.h"
#include "link/storage_layout.h"

namespace torvane {

namespace {

// The outer size in 96-DPI pixels, used both at creation and by SizeAndCentre once the DPI is
// known.
constexpr int kOuterWidth = 460;
constexpr int kOuterHeight = 400;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The combo box is created this tall so its drop-down list has room; LayOutForm gets it too.
constexpr int kComboListHeight = 160;
// An upload of a few bytes, or a removal: on a slow link it may take a while, never this long.
constexpr DWORD kCheckUploadTimeoutMs = 60000;

// Chooses each component's window class and styles in OnCreate.
enum class Kind { Caption, Edit, ReadOnly, Button, Status, Note, Combo };

struct ComponentRow {
    // Also the control's id, so Part and WM_COMMAND find it by this value.
    StoragePart part;
    Kind kind;
    LayoutRect place;  // in the client area, in 96-DPI pixels
    const char* text;
};

// In the order of the tab stops: where rclone is, the remote and its folder, the address, the check; then the last
// upload's link and what is done with it.
constexpr ComponentRow kLayout[] = {
    {StoragePart::透明标签1, Kind::Caption, {8, 16, 88, 24}, "rclone："},
    {StoragePart::透明标签2, Kind::Note, {104, 16, 216, 24}, ""},
    {StoragePart::按钮1, Kind::Button, {328, 12, 104, 32}, "选择…"},
    {StoragePart::透明标签3, Kind::Caption, {8, 56, 88, 24}, "远端："},
    {StoragePart::组合框1, Kind::Combo, {104, 52, 216, 32}, ""},
    {StoragePart::按钮2, Kind::Button, {328, 52, 104, 32}, "新建远端…"},
    {StoragePart::透明标签4, Kind::Caption, {8, 96, 88, 24}, "路径："},
    {StoragePart::编辑框1, Kind::Edit, {104, 92, 328, 32}, ""},
    {StoragePart::透明标签5, Kind::Caption, {8, 136, 88, 24}, "公开地址："},
    {StoragePart::编辑框2, Kind::Edit, {104, 132, 328, 32}, ""},
    {StoragePart::按钮3, Kind::Button, {104, 176, 120, 32}, "检查"},
    {StoragePart::透明标签6, Kind::Status, {104, 214, 328, 44}, ""},
    {StoragePart::透明标签7, Kind::Caption, {8, 268, 88, 24}, "上次链接："},
    {StoragePart::编辑框3, Kind::ReadOnly, {104, 264, 328, 32}, ""},
    {StoragePart::按钮4, Kind::Button, {104, 308, 120, 32}, "检查链接"},
    {StoragePart::按钮5, Kind::Button, {232, 308, 120, 32}, "复制播放代码"},
};
// Ties the table to the enum: a new StoragePart needs a row here.
static_assert(sizeof kLayout / sizeof kLayout[0] == kStoragePartCount, "one row per component");

// The one open window, or null; a second OpenStorageWindow only brings it forward. Cleared on
// WM_DESTROY.
HWND g_storageWindow = nullptr;
// Kept out of the disabling with the storage window itself, through IsOtherWindow.
HWND g_owner = nullptr;

// What the window is waiting for: rclone's answers, or the check's steps.
enum class Look { None, Version, Remotes, CheckUpload, CheckRemove };

// Lives on OpenStorageWindow's stack; its pointer reaches Proc through CreateWindowEx's last
// argument and GWLP_USERDATA.
class StorageWindow {
public:
    explicit StorageWindow(const StorageWindowStart& start) : start_(start) {}

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND Part(StoragePart part) const { return GetDlgItem(hwnd_, static_cast<int>(part)); }
    void Fill();

private:
    void OnCreate();
    void LayOut(bool redraw);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id, int code);
    void OnActivated();
    void SetStatus(const Text& text);
    void ShowRclone(const Text& text);

    void FindRcloneAndAsk();
    // Starts rclone with these arguments; the default allows 20 seconds.
    void Capture(Look look, const Text& arguments, DWORD timeoutMs = 20000);
    void OnCaptureEnded(CaptureRun* capture);
    void OnVersion(const CaptureResult& result);
    void OnRemotes(const CaptureResult& result);
    void ChooseRcloneFolder();
    void NewRemote();
    // The settings as the boxes hold them, remembered; none (the status line says why) when they cannot be used.
    std::optional<StorageSettings> Settings();
    void StartCheck();
    void OnCheckUploaded(const CaptureResult& result);
    void CheckLink();
    void CopyPlayer();
    void OnCheckEnded(LinkCheck* check);
    void Finish(const Text& status);

    HWND hwnd_ = nullptr;
    UINT dpi_ = kLayoutDpi;
    WindowFonts fonts_;
    StorageWindowStart start_;
    Text rclone_;  // rclone.exe's path; empty when there is none
    std::vector<RcloneRemote> remotes_;
    // The run under way, if any; replacing or resetting it drops that run, and its end is then
    // ignored.
    std::unique_ptr<CaptureRun> capture_;
    std::unique_ptr<LinkCheck> check_;
    // How to read the running capture's answer; None when nothing is awaited.
    Look look_ = Look::None;
    bool checking_ = false;  // 检查 runs: its upload, the fetch, its removal
    Text checkFile_;     // the local check file while a check runs
    Text checkFolder_;   // the remote folder it went to
    // Holds the uploaded body while the fetch runs, then the check's verdict until the removal
    // ends.
    Text checkStatus_;   // what the check found, said once the check file is removed
    // Set when a check found no CORS; Finish then puts the rule on the clipboard once.
    bool copyRule_ = false;
};

// rclone's last line, where it says why it gave up.
Text LastLine(std::string_view output) {
    // Empty lines are skipped, so trailing line breaks do not hide the message; empty output gives
    // empty.
    Text last;
    for (std::string_view line : SplitLines(output))
        if (!line.empty()) last = Text(line);
    return last;
}

// The predicate DisableTopLevelWindows uses: everything but this window and its owner is disabled.
bool IsOtherWindow(HWND hwnd) { return hwnd != g_storageWindow && hwnd != g_owner; }

void StorageWindow::OnCreate() {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
    for (const ComponentRow& row : kLayout) {
        const char* cls = "STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (row.kind) {
        case Kind::Caption: style |= SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX; break;
        case Kind::Note: style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS; break;
        // Two rows: a check's answer and what to do about it.
        case Kind::Status: style |= SS_LEFT | SS_NOPREFIX; break;
        case Kind::Edit:
        case Kind::ReadOnly:
            cls = "EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | (row.kind == Kind::ReadOnly ? ES_READONLY : 0);
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case Kind::Combo:
            cls = "COMBOBOX";
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
            break;
        case Kind::Button:
            cls = "BUTTON";
            style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP;
            break;
        }
        // The combo box's height includes its drop-down list; the others take their row's height.
        int height = row.kind == Kind::Combo ? kComboListHeight : row.place.h;
        auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.part));
        // The boxes and the list are Unicode windows: a folder's or a remote's name shows whole.
        bool unicode = row.kind == Kind::Edit || row.kind == Kind::ReadOnly || row.kind == Kind::Combo;
        // Unicode boxes start empty and Fill writes them; the ANSI labels and buttons take their
        // text from kLayout.
        HWND hwnd = unicode ? CreateWindowExW(exStyle, row.kind == Kind::Combo ? L"COMBOBOX" : L"EDIT", L"", style,
                                              row.place.x, row.place.y, row.place.w, height, hwnd_, menu, instance,
                                              nullptr)
                            : CreateWindowExA(exStyle, cls, row.text, style, row.place.x, row.place.y, row.place.w,
                                              height, hwnd_, menu, instance, nullptr);
        // A limit of 0 lifts the edit control's default text limit, so a long path or address is
        // not cut; the read-only link box keeps the default.
        if (row.kind == Kind::Edit) SendMessageA(hwnd, EM_LIMITTEXT, 0, 0);
    }
    // The DPI is read once the components exist, so LayOut scales them before the outer window is
    // sized and centred.
    dpi_ = DpiOf(hwnd_);
    LayOut(false);
    SizeAndCentre(hwnd_, {kOuterWidth, kOuterHeight}, kWindowStyle, dpi_);
}

// As the link window does.
void StorageWindow::LayOut(bool redraw) { LayOutForm(hwnd_, kLayout, fonts_, dpi_, kComboListHeight, redraw); }

void StorageWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    // The window takes the rectangle Windows suggests, then the components are scaled for the new
    // DPI.
    TakeSuggestedRect(hwnd_, suggested);
    LayOut(true);
}

// Called after CreateWindowEx returns, once the components exist.
void StorageWindow::Fill() {
    WriteName(Part(StoragePart::编辑框1), start_.settings.path);
    WriteName(Part(StoragePart::编辑框2), start_.settings.publicBase);
    WriteName(Part(StoragePart::编辑框3), start_.lastLink);
    remotes_.clear();
    // The saved remote is listed alone, with no kind, so it is shown chosen before rclone answers.
    if (!start_.settings.remote.empty()) remotes_.push_back({start_.settings.remote, ""});
    // An empty result counts as not started, so remotes_ is kept and only the list and its
    // selection are drawn.
    OnRemotes({});
    FindRcloneAndAsk();
}

void StorageWindow::SetStatus(const Text& text) { WriteWindowText(Part(StoragePart::透明标签6), text); }
void StorageWindow::ShowRclone(const Text& text) { WriteWindowText(Part(StoragePart::透明标签2), text); }

void StorageWindow::FindRcloneAndAsk() {
    // Looked for in the chosen folder and the program's folder; empty stops the version and remote
    // lookups.
    rclone_ = FindRclone(start_.rcloneFolder, start_.programFolder);
    if (rclone_.empty()) {
        ShowRclone("未找到 rclone.exe，请点“选择…”");
        return;
    }
    ShowRclone("正在读取 rclone 的版本…");
    // Starts the chain: a good version answer asks for the remotes in turn.
    Capture(Look::Version, "version");
}

void StorageWindow::Capture(Look look, const Text& arguments, DWORD timeoutMs) {
    CaptureRequest request;
    request.program = rclone_;
    request.arguments = arguments;
    request.timeoutMs = timeoutMs;
    // Set before the start, so the answer is read the right way even when it comes at once.
    look_ = look;
    capture_ = CaptureRun::Start(request, hwnd_);
}

void StorageWindow::OnCaptureEnded(CaptureRun* capture) {
    // An end from a run that was reset or replaced is ignored.
    if (!capture_ || capture != capture_.get()) return;
    // Taken out and look_ cleared before the handlers run, because OnVersion starts the next
    // capture; the result stays valid while `ended` lives.
    std::unique_ptr<CaptureRun> ended = std::move(capture_);
    Look look = look_;
    look_ = Look::None;
    const CaptureResult& result = ended->Result();
    switch (look) {
    case Look::Version: OnVersion(result); break;
    case Look::Remotes: OnRemotes(result); break;
    case Look::CheckUpload: OnCheckUploaded(result); break;
    // The removal's own outcome is not looked at: the check's verdict is shown either way.
    case Look::CheckRemove: Finish(checkStatus_); break;
    default: break;
    }
}

void StorageWindow::OnVersion(const CaptureResult& result) {
    // Needs a started run, exit code 0 and a parsable first line; anything else reports that
    // rclone cannot run and the remotes are not asked.
    auto version = result.started && result.exitCode == 0 ? ParseRcloneVersion(result.output) : std::nullopt;
    if (!version) {
        // The path is recoded from UTF-8 to the ANSI code page for the ANSI label.
        ShowRclone(Join({"无法运行：", Recode(rclone_, CP_UTF8, CP_ACP)}));
        return;
    }
    ShowRclone(Join({"rclone ", VersionText(*version), "（", Recode(rclone_, CP_UTF8, CP_ACP), "）"}));
    Capture(Look::Remotes, "listremotes --long");
}

// The list as rclone has it, the remote chosen before kept chosen (and listed even when rclone no longer has it,
// so that nothing the user chose goes unseen).
void StorageWindow::OnRemotes(const CaptureResult& result) {
    HWND combo = Part(StoragePart::组合框1);
    Text chosen = start_.settings.remote;
    LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // What is chosen in the list now wins over the saved setting.
    if (index != CB_ERR && static_cast<size_t>(index) < remotes_.size()) chosen = remotes_[static_cast<size_t>(index)].name;
    // A failed or unstarted run keeps the list already shown.
    if (result.started && result.exitCode == 0) remotes_ = ParseRemotes(result.output);
    if (!chosen.empty() && std::none_of(remotes_.begin(), remotes_.end(),
                                        [&](const RcloneRemote& r) { return r.name == chosen; }))
        remotes_.insert(remotes_.begin(), {chosen, ""});
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int select = -1;
    for (size_t i = 0; i < remotes_.size(); ++i) {
        Text shown = remotes_[i].kind.empty() ? remotes_[i].name : Join({remotes_[i].name, u8"（", remotes_[i].kind, u8"）"});
        std::u16string wide = ToUtf16(shown, CP_UTF8);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        if (remotes_[i].name == chosen) select = static_cast<int>(i);
    }
    // With nothing chosen, select stays -1 and the list shows no selection.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

void StorageWindow::ChooseRcloneFolder() {
    Text folder = BrowseForFolder("选择 rclone.exe 所在目录");
    if (folder.empty()) return;
    // A folder without rclone.exe is refused and nothing is remembered.
    if (!IsFile(Join({WithoutTrailingSlash(folder), "\\rclone.exe"}))) {
        SetStatus("该文件夹中没有 rclone.exe");
        return;
    }
    start_.rcloneFolder = folder;
    // The folder is remembered at once, with the settings as they were last read.
    if (start_.remember) start_.remember({folder, start_.settings});
    SetStatus("");
    // A look at the old rclone gives way before the new one is asked.
    capture_.reset();
    FindRcloneAndAsk();
}

// rclone's own setup, in a console window of its own: the keys go from the user to rclone's config.
void StorageWindow::NewRemote() {
    if (rclone_.empty()) {
        ShowInfoBox(RcloneMissingNotice());
        return;
    }
    std::wstring line = L"\"" + WidePath(rclone_) + L"\" config";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CREATE_NEW_CONSOLE gives rclone config its own console for its questions; the window does
    // not wait for it.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &si, &pi)) {
        SetStatus(Join({"无法运行 rclone config：", StartErrorReason(GetLastError(), rclone_)}));
        return;
    }
    // Both handles are closed at once; the new remote shows up when OnActivated reads the list
    // again.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    SetStatus("请在 rclone 的窗口中新建远端，完成后回到这里选择它");
}

// Back from rclone's setup: its list again.
void StorageWindow::OnActivated() {
    // Skipped while a look or a check runs: a new Capture would replace the running one.
    if (!rclone_.empty() && !capture_ && !check_ && !checking_) Capture(Look::Remotes, "listremotes --long");
}

// Checks, in order: rclone found, a remote chosen, then a valid public address.
std::optional<StorageSettings> StorageWindow::Settings() {
    StorageSettings settings;
    LRESULT index = SendMessageW(Part(StoragePart::组合框1), CB_GETCURSEL, 0, 0);
    if (index != CB_ERR && static_cast<size_t>(index) < remotes_.size())
        settings.remote = remotes_[static_cast<size_t>(index)].name;
    settings.path = ReadName(Part(StoragePart::编辑框1));
    Text typed = ReadName(Part(StoragePart::编辑框2));
    auto base = PublicBase(typed);
    // A valid address is kept in its trimmed form; an invalid one is kept as typed.
    settings.publicBase = base ? *base : typed;
    start_.settings = settings;
    // Remembered before the checks below, so what was typed is kept even when it cannot be used
    // yet.
    if (start_.remember) start_.remember({start_.rcloneFolder, settings});
    if (rclone_.empty()) {
        ShowInfoBox(RcloneMissingNotice());
        return std::nullopt;
    }
    if (settings.remote.empty()) {
        SetStatus("请选择远端；没有时点“新建远端…”");
        return std::nullopt;
    }
    if (!base) {
        SetStatus("公开地址无效：应以 http:// 或 https:// 开头，如 https://media.example.com");
        return std::nullopt;
    }
    return settings;
}

// 检查: a small playlist uploaded where the videos go, fetched back from the public address as a page on
// another site would fetch it, and removed again.
void StorageWindow::StartCheck() {
    // A second click, or a link check under way, is ignored.
    if (checking_ || check_) return;
    capture_.reset();  // a look at rclone's version or remotes gives way; the list is read again after the check
    auto settings = Settings();
    if (!settings) return;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id and tick count make the token, used in both the file name and its body.
    Text token = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    // GetTempPathW's folder ends in "\", so the name is appended directly.
    checkFile_ = Join({FromUtf16(reinterpret_cast<const char16_t*>(temp), CP_UTF8), "torvane-check-", token, ".m3u8"});
    // An empty folder gives the storage path itself, e.g. "r2:my-bucket/course", the folder the
    // public address serves.
    checkFolder_ = RemoteFolder(*settings, "");
    Text body = CheckFileText(token);
    auto arguments = CheckUploadArguments(checkFile_, checkFolder_);
    if (!arguments || !WriteWholeFile(checkFile_, body)) {
        SetStatus("无法写入临时文件");
        return;
    }
    checking_ = true;
    // 检查 stays disabled until Finish.
    EnableWindow(Part(StoragePart::按钮3), FALSE);
    SetStatus("检查中：上传测试文件…");
    checkStatus_ = body;  // until it is fetched back
    Capture(Look::CheckUpload, *arguments, kCheckUploadTimeoutMs);
}

void StorageWindow::OnCheckUploaded(const CaptureResult& result) {
    // The local file goes first, whatever the upload did.
    DeleteFileW(WidePath(checkFile_).c_str());
    if (!result.started || result.timedOut || result.exitCode != 0) {
        // rclone's known failure text wins; then a timeout; then rclone's last line. A run that
        // never started has no known reason.
        auto reason = result.started ? RcloneFailureReason(result.output, start_.settings.remote) : std::nullopt;
        Text said = reason ? Recode(*reason, CP_UTF8, CP_ACP)
                           : result.timedOut ? Text("rclone 在 60 秒内没有完成上传")
                                             : Join({"上传测试文件失败：", Recode(LastLine(result.output), CP_UTF8, CP_ACP)});
        Finish(said);
        return;
    }
    SetStatus("检查中：从公开地址取回…");
    CheckNeeds needs;
    needs.players = true;
    needs.body = checkStatus_;
    // The public address serves the storage path, so the file uploaded there is fetched at
    // "<base>/torvane-check.m3u8"; the expected body is handed to the check to compare.
    check_ = LinkCheck::Start(Join({start_.settings.publicBase, "/", kCheckFileName}), hwnd_, needs);
}

void StorageWindow::CheckLink() {
    if (checking_ || check_) return;
    Text link = ReadName(Part(StoragePart::编辑框3));
    // Nothing has been uploaded yet, so nothing is fetched.
    if (link.empty()) {
        SetStatus("还没有上传过：请用右键菜单的“上传到存储桶”");
        return;
    }
    CheckNeeds needs;
    needs.players = true;
    check_ = LinkCheck::Start(link, hwnd_, needs);
    // The check's progress then arrives as WM_APP_CHECK_PROGRESS, shown because checking_ is
    // false.
    SetStatus(CheckProgress(0, -1));
}

void StorageWindow::CopyPlayer() {
    Text link = ReadName(Part(StoragePart::编辑框3));
    if (link.empty()) return;
    auto kind = AskPlayerCode(hwnd_, Part(StoragePart::按钮5));
    if (!kind) return;
    // The embed code points at the page for the link; otherwise a player fragment for the playlist
    // itself.
    if (*kind == PlayerCode::Iframe) {
        CopyToClipboard(IframeCode(PageUrl(link), u8"视频"));
        SetStatus("嵌入代码已复制");
        return;
    }
    CopyToClipboard(PlayerFragment(kDefaultCdnBase, link));
    SetStatus("播放代码已复制");
}

void StorageWindow::OnCheckEnded(LinkCheck* check) {
    // An end from a check already reset is ignored.
    if (!check_ || check != check_.get()) return;
    CheckResult result = check_->Result();
    check_.reset();
    // Either kind of check that finds no CORS leads Finish to copy the CORS rule.
    copyRule_ = result.kind == CheckResult::Kind::NoCors;
    Text status = CheckStatus(result);
    // A link check ends here; only 检查 goes on to the removal.
    if (!checking_) {
        Finish(status);
        return;
    }
    // The settings' check: the file goes again whatever was found.
    if (result.kind == CheckResult::Kind::Usable) status = "存储可用：上传、公开地址、跨域访问和文件类型均正常";
    checkStatus_ = status;
    auto arguments = CheckRemoveArguments(checkFolder_);
    // If the removal cannot be put into a command line, the check ends now and the file stays on
    // the remote.
    if (!arguments) {
        Finish(status);
        return;
    }
    // Finish comes from OnCaptureEnded once the removal ends, with checkStatus_.
    Capture(Look::CheckRemove, *arguments, kCheckUploadTimeoutMs);
}

void StorageWindow::Finish(const Text& status) {
    checking_ = false;
    EnableWindow(Part(StoragePart::按钮3), TRUE);
    // The rule is copied at most once per check, then cleared.
    if (copyRule_) CopyToClipboard(CorsRuleText());
    copyRule_ = false;
    SetStatus(status);
}

void StorageWindow::OnCommand(int id, int code) {
    // Only clicks; notifications from the boxes and the list are not acted on.
    if (code != BN_CLICKED) return;
    switch (static_cast<StoragePart>(id)) {
    case StoragePart::按钮1: ChooseRcloneFolder(); break;
    case StoragePart::按钮2: NewRemote(); break;
    case StoragePart::按钮3: StartCheck(); break;
    case StoragePart::按钮4: CheckLink(); break;
    case StoragePart::按钮5: CopyPlayer(); break;
    default: break;
    }
}

// The windows disabled while this one is open, restored on close and on destroy.
std::vector<NotedWindow> g_disabled;

void RestoreOthers() { RestoreWindows(g_disabled); }

LRESULT CALLBACK StorageWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // After a fatal error nothing of the window's own runs.
    if (FatalErrorRaised()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Messages before WM_NCCREATE have no object yet and go to DefWindowProcA below.
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<StorageWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        w->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<StorageWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: w->OnCreate(); return 0;
    case WM_COMMAND: w->OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_ACTIVATE:
        // Only once shown: the activation during creation, before Fill's own lookup, starts
        // nothing; the message still goes on to DefWindowProcA.
        if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(hwnd)) w->OnActivated();
        break;
    case WM_APP_CAPTURE_ENDED: w->OnCaptureEnded(reinterpret_cast<CaptureRun*>(lParam)); return 0;
    case WM_APP_CHECK_PROGRESS:
        // During 检查 the status line keeps the check's own steps instead of fetch progress.
        if (!w->checking_) w->SetStatus(CheckProgress(static_cast<int>(wParam), static_cast<int>(lParam)));
        return 0;
    case WM_APP_CHECK_ENDED: w->OnCheckEnded(reinterpret_cast<LinkCheck*>(lParam)); return 0;
    case WM_DPICHANGED: w->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        // White text boxes and labels; labels also draw transparently on the white window.
        if (msg == WM_CTLCOLORSTATIC) SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_CLOSE:
        // What was typed is kept, used or not.
        w->Settings();
        RestoreOthers();
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Closing ends a look or a check under way; a check file left on the remote is overwritten by the next.
        w->check_.reset();
        w->capture_.reset();
        if (!w->checkFile_.empty()) DeleteFileW(WidePath(w->checkFile_).c_str());
        RestoreOthers();
        if (hwnd == g_storageWindow) g_storageWindow = nullptr;
        return 0;
    // After this no message reaches the object, which lives on OpenStorageWindow's stack.
    case WM_NCDESTROY: SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Shown by NewRemote and Settings when no rclone.exe is known.
Text RcloneMissingNotice() {
    return "找不到 rclone。rclone 是免费的命令行工具，能把文件上传到 Cloudflare R2、Backblaze B2、七牛云、阿里云OSS、"
           "腾讯云COS、MinIO、WebDAV 等存储。请从 https://rclone.org/downloads/ 下载 Windows 版，把 rclone.exe 放在 "
           "Torvane 旁边或 PATH 中，或在“存储设置…”中选择它所在的文件夹。";
}

// An ANSI class, with the white background that WM_CTLCOLOR* matches.
static bool RegisterStorageWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = StorageWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kStorageWindowClass;
    return RegisterClassExA(&wc) != 0;
}

void OpenStorageWindow(const StorageWindowStart& start) {
    // Registered when first needed: start-up registers only the main window's class, on the way to its first paint.
    static const bool registered = RegisterStorageWindowClass(GetModuleHandleW(nullptr));
    if (!registered) return;
    // A call while the window is open brings it forward instead of making a second one.
    if (g_storageWindow) {
        ShowWindow(g_storageWindow, IsIconic(g_storageWindow) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(g_storageWindow);
        return;
    }
    // The object must outlive the window; the loop below runs until the window is destroyed, so it
    // does.
    StorageWindow window(start);
    HWND hwnd = CreateWindowExA(0, kStorageWindowClass, kStorageWindowTitle, kWindowStyle, 0, 0, kOuterWidth,
                                kOuterHeight, start.owner, nullptr, GetModuleHandleA(nullptr), &window);
    if (!hwnd) return;
    // Set before the disabling, so IsOtherWindow leaves this window enabled.
    g_storageWindow = hwnd;
    g_owner = start.owner;
    window.Fill();
    g_disabled = DisableTopLevelWindows(IsOtherWindow);
    AdoptWindowKeys(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(window.Part(StoragePart::组合框1));

    MSG msg;
    while (IsWindow(hwnd)) {
        int got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT is posted again so the main loop also ends; -1 only leaves this loop.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The window's keys, such as Tab between components, are handled before translation and
        // dispatch.
        if (HandleWindowKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace torvane
