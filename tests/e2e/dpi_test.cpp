// The windows at the display's DPI (the prefix's LogPixels: 96, 120, 144 or 192): the layout scaled by DPI / 96,
// and every caption and text shown whole.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include "common/scale.h"
#include "tests/e2e/layouts.h"
#include "tests/e2e/screen_text.h"

using namespace e2e;
using torvane::ScaleToDpi;

namespace {

using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// The frame around a window's client area at `dpi`.
SIZE Frame(HWND window, UINT dpi) {
    auto adjust = reinterpret_cast<AdjustWindowRectExForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    RECT r{0, 0, 0, 0};
    auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    adjust(&r, style & ~WS_MAXIMIZE, FALSE, exStyle, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

// Each rectangle scaled by DPI / 96, within 2 pixels of rounding.
void ExpectMainLayout(const Torvane& app, UINT dpi) {
    SIZE frame96 = Frame(app.Main(), 96);
    SIZE client = ClientSize(app.Main());
    EXPECT_NEAR(client.cx, ScaleToDpi(kMainOuterWidth - frame96.cx, dpi), 2);
    EXPECT_NEAR(client.cy, ScaleToDpi(kMainOuterHeight - frame96.cy, dpi), 2);
    for (const PlaceCase& c : kMainPlaces) {
        RECT r = ClientRectOf(app.Main(), app.Part(c.part));
        SCOPED_TRACE("part " + std::to_string(static_cast<int>(c.part)));
        EXPECT_NEAR(r.left, ScaleToDpi(c.x, dpi), 2);
        EXPECT_NEAR(r.top, ScaleToDpi(c.y, dpi), 2);
        EXPECT_NEAR(r.right, ScaleToDpi(c.x + c.w, dpi), 2);
        EXPECT_NEAR(r.bottom, ScaleToDpi(c.y + c.h, dpi), 2);
    }
}

// Every text of the main window is shown whole.
void ExpectMainTextsWhole(const Torvane& app, UINT dpi) {
    // Painted, and no caret blinking in a box.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(app.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    Sleep(500);
    for (const PlaceCase& c : kMainPlaces) {
        HWND part = app.Part(c.part);
        std::string text = WindowText(part);
        EXPECT_TRUE(ShowsWholeText(part, text, dpi, !IsWindowEnabled(part)))
            << "part " << static_cast<int>(c.part) << " does not show all of '" << text << "' at " << dpi << " DPI";
    }
}

}  // namespace

TEST(Dpi, TheMainWindowIsScaledAndShowsEveryTextWhole) {
    UINT dpi = DisplayDpi();
    Torvane app("dpi-main");
    app.Start();
    SetForegroundWindow(app.Main());
    ExpectMainLayout(app, dpi);
    // Centred on the screen at its scaled size.
    RECT outer = WindowRect(app.Main());
    EXPECT_NEAR(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2, 1);
    EXPECT_NEAR(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, 1);
    app.SetText(MainPart::视频名称, "视频 名");
    ExpectMainTextsWhole(app, dpi);
}

// Moved to a monitor of another DPI, the window takes the size the system suggests and lays itself out anew.
TEST(Dpi, TheMainWindowFollowsADpiChange) {
    UINT dpi = DisplayDpi();
    UINT other = dpi == 96 ? 144 : 96;
    Torvane app("dpi-change");
    app.Start();
    // The rectangle the system suggests: the client area at the new DPI inside the window's frame. (Wine keeps
    // the frame of the system's DPI; Windows scales it too, and suggests accordingly.)
    RECT before = WindowRect(app.Main());
    SIZE client = ClientSize(app.Main());
    SIZE frame{before.right - before.left - client.cx, before.bottom - before.top - client.cy};
    SIZE frame96 = Frame(app.Main(), 96);
    RECT suggested{before.left, before.top,
                   before.left + ScaleToDpi(kMainOuterWidth - frame96.cx, other) + frame.cx,
                   before.top + ScaleToDpi(kMainOuterHeight - frame96.cy, other) + frame.cy};
    SendMessageA(app.Main(), WM_DPICHANGED, MAKEWPARAM(other, other),
                 reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &suggested, sizeof suggested)));
    RECT after = WindowRect(app.Main());
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.right, suggested.right);
    EXPECT_EQ(after.bottom, suggested.bottom);
    ExpectMainLayout(app, other);
    ExpectMainTextsWhole(app, other);
    // And back.
    SendMessageA(app.Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &before, sizeof before)));
    ExpectMainLayout(app, dpi);
    ExpectMainTextsWhole(app, dpi);
}
