// Start-up and shutdown.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "app/app_state.h"
#include "app/batch_host.h"
#include "app/handover.h"
#include "batch/batch_window.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "common/ui.h"
#include "link/link_window.h"
#include "link/storage_window.h"

namespace torvane {

namespace {

constexpr const wchar_t* kOwnerClass = L"TorvaneOwner";

// Whatever its name: the buffer grows until the path fits.
Text FindProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD got = 0;
    while ((got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size())
        path.resize(path.size() * 2);
    path.resize(got);
    path.resize(path.find_last_of(L'\\') == std::wstring::npos ? 0 : path.find_last_of(L'\\'));
    return Utf8(path);
}

// Hidden; it owns the other windows, and a second start finds this Torvane by its title.
HWND CreateOwnerWindow(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kOwnerClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, Wide(InstanceWindowName(ProgramFolder())).c_str(), WS_POPUP,
                           0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

// Unicode messages, so that a character typed into a box that holds a name reaches it whole; the program's
// ANSI windows get them converted.
void RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (HandleWindowKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void StartProgram() {
    InitAppState();
    RegisterExitRoutine(FreeAppState);
    MainWindow* main = MainWindow::Open();
    if (!main) ReportFatalError({false, 0, "载入启动窗口失败", kUnitApp, 1});
    if (!IsWindow(main->hwnd())) return;
    TellStartNotices(*main);
    OpenBatchIfQueued(*main);
    HandOver(OwnerWindow(), CommandLinePaths());
    RunMessageLoop();
}

}  // namespace

}  // namespace torvane

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace torvane;
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    SetProgramFolder(FindProgramFolder());
    // A second start of this program folder hands its paths to the first and ends, having written nothing.
    FirstInstance first;
    if (!first.Claim(ProgramFolder())) {
        bool handed = HandToFirst(ProgramFolder(), CommandLinePaths());
        OleUninitialize();
        return handed ? 0 : 1;
    }
    SetCurrentDirectoryW(WidePath(ProgramFolder()).c_str());
    SetOwnerWindow(CreateOwnerWindow(instance));
    // The other windows' classes are registered when they are first opened.
    if (!RegisterMainWindowClass(instance)) ReportFatalError({false, 0, "载入启动窗口失败", kUnitApp, 2});

    StartProgram();

    RunExitRoutines();
    DestroyWindow(OwnerWindow());
    OleUninitialize();
    return 0;
}
