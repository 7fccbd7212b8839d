#include "app/tools_menu.h"

#include "app/main_window.h"

namespace torvane {

namespace {

struct MenuItem {
    const char* text;
    int command;
    bool visible;
    // WhileBusy: enabled only while a command runs; WhileIdle: grayed while one does.
    enum class Use { Always, WhileBusy, WhileIdle, Toggle } use;
};

// The items of the hidden top-level menu "工具".
constexpr MenuItem kToolsMenu[] = {
    {"生成jsd", kMenu生成jsd, true, MenuItem::Use::Always},
    {"发布到GitHub", kMenu发布, true, MenuItem::Use::WhileIdle},
    {"停止运行", kMenu停止运行, true, MenuItem::Use::WhileBusy},
    {"批量处理…", kMenu批量处理, true, MenuItem::Use::Always},
    {"总是转码为H.264", kMenu总是转码, true, MenuItem::Use::Toggle},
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
        bool checked = item.use == MenuItem::Use::Toggle && w->AlwaysConvert();
        UINT flags = MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? MF_CHECKED : 0);
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(item.command), item.text);
    }
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x + 3, at.y + 3, 0, w->hwnd(), nullptr);
    DestroyMenu(popup);
}

}  // namespace torvane
