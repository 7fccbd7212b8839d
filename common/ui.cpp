/*
 * Win32 helpers shared by the windows: notices, the clipboard, the fatal-error exit, window texts
 * as 936 or UTF-8, whole-file writes, disabling windows around a modal one, and a keyboard
 * pre-filter. Key handling is switched on for each top-level window by a property. AdoptWindowKeys
 * sets that property, and HandleWindowKeys looks it up on the root ancestor of every message.
 * WriteWholeFile writes a temporary file beside the target, and PutInPlace then moves it over the
 * target.
 */
#include "common/ui.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace torvane {

namespace {

std::atomic<bool> g_fatalRaised{false};
constexpr const char* kKeysProp = "Torvane.WindowKeys";

// The clipboard is a shared resource another program may hold for a moment; a few tries cost nothing.
bool OpenClipboardRetrying() {
    // It makes up to ten tries, 30 ms apart, so about 300 ms pass before it gives up silently.
    for (int i = 0; i < 10; ++i) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(30);
    }
    return false;
}

}  // namespace

void ShowInfoBox(std::string_view own) { ShowInfoBox(Own(own)); }

void ShowInfoBox(std::wstring_view text) {
    // The copy supplies the terminating zero that MessageBoxW needs, which a view may lack;
    // WriteWindowText copies for the same reason.
    std::wstring copy(text);
    MessageBoxW(nullptr, copy.c_str(), Own("信息：").c_str(), MB_OK | MB_TASKMODAL);
}

void CopyToClipboard(std::string_view utf8) {
    std::wstring text = Wide(utf8);
    if (!OpenClipboardRetrying()) return;
    EmptyClipboard();
    // The block is one unit longer than the text and zero-filled, which gives the terminating zero
    // that CF_UNICODETEXT needs.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(wchar_t))) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
            GlobalUnlock(block);
            // Once SetClipboardData succeeds, the system owns the block, so the block is freed
            // here only on failure.
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void ReportFatalError(const FatalError& error) {
    // The flag is set before the box appears, so any window procedure that the box's own message
    // loop dispatches can see it through FatalErrorRaised.
    g_fatalRaised = true;
    Text text = FatalErrorText(error);
    MessageBoxA(nullptr, text.c_str(), "错误", MB_OK | MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

bool FatalErrorRaised() { return g_fatalRaised; }

Text StartErrorReason(DWORD code, std::string_view subject) {
    char* message = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    Text system = n && message ? Text(message, n) : Text();
    LocalFree(message);
    // The system's words are in 936, the subject is a name: it goes in once they are UTF-8.
    const char kSubject[] = "\x01";
    // The reason is built in 936 with a one-byte marker where the subject goes, then converted to
    // UTF-8. Only after that is the marker replaced, so a UTF-8 name never passes through the
    // code-page conversion.
    Text reason = OwnUtf8(StartErrorReason(static_cast<unsigned long>(code), system, kSubject));
    for (size_t at = reason.find(kSubject); at != Text::npos; at = reason.find(kSubject, at + subject.size()))
        reason.replace(at, 1, subject);
    return reason;
}

Text ReadWindowText(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    // The buffer has room for the terminating zero. It is then cut to the count actually copied,
    // which becomes zero when the call fails.
    Text text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

bool PutInPlace(const Text& temporary, const Text& file) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(WidePath(temporary).c_str(), WidePath(file).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        // Only sharing violations and denied access are retried, for 26 tries in all with 20 ms
        // between them; any other error fails at once.
        if (attempt == 25 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
        Sleep(20);
    }
}

bool WriteWholeFile(const Text& path, std::string_view bytes) {
    Text temporary = Join({path, ".tmp"});
    HANDLE file = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok && PutInPlace(temporary, path)) return true;
    // On any failure the temporary file is removed, and the target keeps its earlier contents.
    DeleteFileW(WidePath(temporary).c_str());
    return false;
}

void WriteWindowText(HWND hwnd, std::string_view own) {
    Text copy(own);
    SetWindowTextA(hwnd, copy.c_str());
}

void ShowWindowText(HWND hwnd, std::string_view own) {
    // The text is compared first, so an unchanged caption costs a read rather than a repaint.
    if (ReadWindowText(hwnd) != own) WriteWindowText(hwnd, own);
}

void ShowWindowText(HWND hwnd, const std::wstring& text) {
    int length = GetWindowTextLengthW(hwnd);
    std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
    shown.resize(static_cast<size_t>(std::max(GetWindowTextW(hwnd, shown.data(), length + 1), 0)));
    if (shown != text) SetWindowTextW(hwnd, text.c_str());
}

Text ReadName(HWND box) {
    int length = GetWindowTextLengthW(box);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(box, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return Utf8(text);
}

void WriteName(HWND box, std::string_view utf8) { SetWindowTextW(box, Wide(utf8).c_str()); }

std::vector<NotedWindow> DisableTopLevelWindows(bool (*take)(HWND)) {
    struct Walk {
        bool (*take)(HWND);
        std::vector<NotedWindow> noted;
    } walk{take, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            // Each window's earlier state is noted during the walk, and the windows are disabled
            // only afterwards, outside the enumeration callback. RestoreWindows can therefore
            // leave a window that was already disabled still disabled.
            if (w->take(hwnd)) w->noted.push_back({hwnd, IsWindowEnabled(hwnd) != FALSE});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    for (const NotedWindow& w : walk.noted) EnableWindow(w.hwnd, FALSE);
    return std::move(walk.noted);
}

void RestoreWindows(std::vector<NotedWindow>& noted) {
    for (const NotedWindow& w : noted)
        if (IsWindow(w.hwnd)) EnableWindow(w.hwnd, w.enabled);
    noted.clear();
}

// The value 1 only marks presence, so GetPropA finds it non-null.
void AdoptWindowKeys(HWND topLevel) { SetPropA(topLevel, kKeysProp, reinterpret_cast<HANDLE>(1)); }

bool HandleWindowKeys(MSG& msg) {
    if (!msg.hwnd) return false;
    // The root ancestor is used so that a key pressed in any child finds its top-level window's
    // mark.
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    if (!top || !GetPropA(top, kKeysProp)) return false;
    // Esc is taken before any component sees it, so it closes the window from the multi-line box as well.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        PostMessageA(top, WM_CLOSE, 0, 0);
        return true;
    }
    // Enter has no meaning outside a box that takes it (the multi-line run box): the dialog keyboard
    // handling would otherwise press the focused button.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.wParam == VK_RETURN) {
        MSG copy = msg;
        // WM_GETDLGCODE receives a copy of the message as its lParam. DLGC_WANTALLKEYS tells
        // whether the control under the key takes Enter itself.
        LRESULT code = SendMessageA(msg.hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&copy));
        // Enter sent to a control that does not want it is swallowed. For a control that does want
        // it, the message is dispatched directly, bypassing IsDialogMessageW, so no button is
        // pressed.
        if (!(code & DLGC_WANTALLKEYS)) return true;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
    }
    // Every other message goes to the dialog handling, which moves among tab stops on Tab and
    // Shift+Tab.
    return IsDialogMessageW(top, &msg) != FALSE;
}

}  // namespace torvane
