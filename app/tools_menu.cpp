#include "app/tools_menu.h"

#include "app/about.h"
#include "app/main_window.h"
#include "app/send_to.h"
#include "common/ui.h"
#include "common/version.h"

namespace torvane {

namespace {

struct MenuItem {
    const char* text;
    int command;
    bool visible;
    // WhileBusy: enabled only while a command runs; WhileIdle: grayed while one does.
    enum class Use { Always, WhileBusy, WhileIdle } use;
    // A check item: whether it is checked now; null for a plain item.
    bool (*checked)(const MainWindow& window);
};

bool AlwaysConverts(const MainWindow& window) { return window.AlwaysConvert(); }
bool MakesLadder(const MainWindow& window) { return window.Ladder(); }
bool InSendTo(const MainWindow&) { return SendToHasTorvane(); }

// The items of the hidden top-level menu "工具". New items go before the last, so that the places of the older
// ones stay where users know them.
constexpr MenuItem kToolsMenu[] = {
    {"生成jsd", kMenu生成jsd, true, MenuItem::Use::Always, nullptr},
    {"发布到GitHub", kMenu发布, true, MenuItem::Use::WhileIdle, nullptr},
    {"停止运行", kMenu停止运行, true, MenuItem::Use::WhileBusy, nullptr},
    {"批量处理…", kMenu批量处理, true, MenuItem::Use::Always, nullptr},
    {"添加到“发送到”菜单", kMenu发送到, true, MenuItem::Use::Always, InSendTo},
    {"多码率输出", kMenu多码率, true, MenuItem::Use::Always, MakesLadder},
    {"存储设置…", kMenu存储设置, true, MenuItem::Use::Always, nullptr},
    {"上传到存储桶", kMenu上传, true, MenuItem::Use::WhileIdle, nullptr},
    {"关于 Torvane", kMenu关于, true, MenuItem::Use::Always, nullptr},
    {"总是转码为H.264", kMenu总是转码, true, MenuItem::Use::Always, AlwaysConverts},
};

}  // namespace

void ShowToolsMenu(int, int, WPARAM) {
    MainWindow* w = TheMainWindow();
    if (!w) return;
    HMENU popup = CreatePopupMenu();
    for (const MenuItem& item : kToolsMenu) {
        if (!item.visible) continue;
        bool enabled = (item.use != MenuItem::Use::WhileBusy || w->Busy()) &&
                       (item.use != MenuItem::Use::WhileIdle || !w->Busy());
        bool checked = item.checked && item.checked(*w);
        UINT flags = MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? MF_CHECKED : 0);
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(item.command), item.text);
    }
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x + 3, at.y + 3, 0, w->hwnd(), nullptr);
    DestroyMenu(popup);
}

void ShowAbout(HWND owner) {
    std::wstring text = Own(AboutText(TORVANE_VERSION, TORVANE_HOMEPAGE));
    MessageBoxW(owner, text.c_str(), Own("关于 Torvane").c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace torvane
