/*
 * Shows a two-item popup menu just below the given button and turns the picked item into a
 * PlayerCode; TPM_RETURNCMD returns the choice directly instead of sending WM_COMMAND, and a
 * dismissed menu yields zero, hence none.
 */
#include "link/player_code.h"

#include "common/encoding.h"
#include "common/ui.h"

namespace torvane {

std::optional<PlayerCode> AskPlayerCode(HWND owner, HWND button) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return std::nullopt;
    AppendMenuW(menu, MF_STRING, 1, Own("复制 iframe 嵌入代码（播放页，推荐）").c_str());
    AppendMenuW(menu, MF_STRING, 2, Own("复制脚本代码（只有播放器）").c_str());
    SetMenuDefaultItem(menu, 1, FALSE);
    RECT r;
    GetWindowRect(button, &r);
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0,
                                owner, nullptr);
    DestroyMenu(menu);
    if (chosen == 1) return PlayerCode::Iframe;
    if (chosen == 2) return PlayerCode::Script;
    return std::nullopt;
}

}  // namespace torvane
