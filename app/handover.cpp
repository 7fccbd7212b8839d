#include "app/handover.h"

#include <shellapi.h>

#include <algorithm>

#include "app/batch_host.h"
#include "app/main_window.h"
#include "app/step_buttons.h"
#include "common/encoding.h"
#include "common/messages.h"
#include "common/ui.h"
#include "jobs/drop_plan.h"
#include "jobs/selection.h"

namespace torvane {

namespace {

// WM_COPYDATA's dwData for handed paths: the paths in UTF-16, each ended by a NUL.
constexpr ULONG_PTR kHandedPathsData = 0x54564E31;  // "TVN1"
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 300;
// How long a second start looks for the first and waits for its answer.
constexpr DWORD kFindFirstMs = 5000;
constexpr UINT kAnswerMs = 5000;

// What waits to be taken, in the order it came; a batch of one start stays together.
std::vector<TextList> g_handed;

// A name of the program folder that survives any characters: FNV-1a of its upper-cased UTF-16, in hex.
Text FolderKey(const Text& programFolder) {
    std::wstring folder = Wide(programFolder);
    CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
    unsigned long long hash = 1469598103934665603ULL;
    for (wchar_t c : folder) {
        hash ^= static_cast<unsigned short>(c);
        hash *= 1099511628211ULL;
    }
    char hex[17];
    wsprintfA(hex, "%08lx%08lx", static_cast<unsigned long>(hash >> 32), static_cast<unsigned long>(hash));
    return hex;
}

bool CanTake(const MainWindow& window, const TextList& paths) {
    // A modal question (MB_TASKMODAL) disables the program's windows: what it asks about comes first.
    if (!IsWindowEnabled(window.hwnd())) return false;
    std::vector<HandedPath> handed;
    for (const Text& p : paths) handed.push_back({p, IsFolder(p), IsFile(p)});
    // One MP4 replaces the main window's file, which a running job uses; a batch takes videos while it runs.
    return !(PlanDrop(handed) == DropPlan::OneMp4 && window.Busy());
}

void BringToFront(HWND hwnd) {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}

void TakeHanded(HWND owner) {
    KillTimer(owner, kRetryTimer);
    while (!g_handed.empty()) {
        MainWindow* window = TheMainWindow();
        if (!window) return;  // ending: nothing can take them any more
        if (!CanTake(*window, g_handed.front())) {
            SetTimer(owner, kRetryTimer, kRetryMs, nullptr);
            return;
        }
        TextList paths = std::move(g_handed.front());
        g_handed.erase(g_handed.begin());
        BringToFront(window->hwnd());
        // As a drop on the run box: away from the folder boxes, so that a folder goes to the batch.
        OnDropped(*window, paths, std::nullopt);
    }
}

std::optional<TextList> HandedPathsOf(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kHandedPathsData || data->cbData % sizeof(wchar_t) != 0) return std::nullopt;
    std::wstring_view all(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    TextList paths;
    while (!all.empty()) {
        size_t end = all.find(L'\0');
        if (end == std::wstring_view::npos) return std::nullopt;  // cut short: not ours
        if (end > 0) paths.push_back(Utf8(std::wstring(all.substr(0, end))));
        all.remove_prefix(end + 1);
    }
    return paths;
}

}  // namespace

TextList CommandLinePaths() {
    TextList paths;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return paths;
    for (int i = 1; i < count; ++i)
        if (args[i][0]) paths.push_back(Utf8(args[i]));
    LocalFree(args);
    return paths;
}

Text InstanceWindowName(const Text& programFolder) { return Join({"Torvane.", FolderKey(programFolder)}); }

bool FirstInstance::Claim(const Text& programFolder) {
    std::wstring name = Wide(Join({"Local\\Torvane.", FolderKey(programFolder)}));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    mutex_ = UniqueHandle(mutex);
    // Without a mutex at all (no rights, no memory) this start goes on alone rather than not at all.
    return !mutex_ || !taken;
}

bool HandToFirst(const Text& programFolder, const TextList& paths) {
    std::wstring title = Wide(InstanceWindowName(programFolder));
    std::wstring block;
    for (const Text& p : paths) block += Wide(p) + L'\0';
    COPYDATASTRUCT data{kHandedPathsData, static_cast<DWORD>(block.size() * sizeof(wchar_t)), block.data()};
    // The first may hold the mutex before its owner window exists, or be on its way out.
    DWORD start = GetTickCount();
    do {
        if (HWND owner = FindWindowW(Own("TorvaneOwner").c_str(), title.c_str())) {
            DWORD pid = 0;
            GetWindowThreadProcessId(owner, &pid);
            AllowSetForegroundWindow(pid);
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(owner, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                    SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &answer) &&
                answer == TRUE)
                return true;
            break;
        }
        Sleep(100);
    } while (GetTickCount() - start < kFindFirstMs);
    ShowInfoBox("Torvane 已经在运行，但它没有响应。请稍后再试，或在任务管理器中结束它后重新打开。");
    return false;
}

void HandOver(HWND owner, const TextList& paths) {
    if (paths.empty()) return;
    g_handed.push_back(paths);
    PostMessageW(owner, WM_APP_HANDED_PATHS, 0, 0);
}

LRESULT CALLBACK OwnerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        auto paths = HandedPathsOf(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        if (!paths) return FALSE;
        // Sent: kept and answered at once, taken from the message loop, never inside the sender's wait.
        if (paths->empty()) {
            if (MainWindow* window = TheMainWindow()) BringToFront(window->hwnd());
        } else {
            HandOver(hwnd, *paths);
        }
        return TRUE;
    }
    case WM_APP_HANDED_PATHS: TakeHanded(hwnd); return 0;
    case WM_TIMER:
        if (wParam == kRetryTimer) TakeHanded(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace torvane
