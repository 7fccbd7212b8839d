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

template <typename Places>
void ExpectLayout(HWND window, const Places& places, int outerWidth, int outerHeight, UINT dpi);

// Each rectangle scaled by DPI / 96, within 2 pixels of rounding.
void ExpectMainLayout(const Torvane& app, UINT dpi) {
    ExpectLayout(app.Main(), kMainPlaces, kMainOuterWidth, kMainOuterHeight, dpi);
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

template <typename Places>
void ExpectLayout(HWND window, const Places& places, int outerWidth, int outerHeight, UINT dpi) {
    SIZE frame96 = Frame(window, 96);
    SIZE client = ClientSize(window);
    EXPECT_NEAR(client.cx, ScaleToDpi(outerWidth - frame96.cx, dpi), 2);
    EXPECT_NEAR(client.cy, ScaleToDpi(outerHeight - frame96.cy, dpi), 2);
    for (const auto& c : places) {
        RECT r = ClientRectOf(window, Descendant(window, static_cast<int>(c.part)));
        SCOPED_TRACE("part " + std::to_string(static_cast<int>(c.part)));
        EXPECT_NEAR(r.left, ScaleToDpi(c.x, dpi), 2);
        EXPECT_NEAR(r.top, ScaleToDpi(c.y, dpi), 2);
        EXPECT_NEAR(r.right, ScaleToDpi(c.x + c.w, dpi), 2);
        EXPECT_NEAR(r.bottom, ScaleToDpi(c.y + c.h, dpi), 2);
    }
}

}  // namespace

TEST(Dpi, TheWindowsAreScaledAndShowEveryTextWhole) {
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

    // The link window likewise, with texts in its boxes and its status line.
    HWND link = app.OpenLinkWindow();
    ASSERT_NE(link, nullptr);
    ExpectLayout(link, kLinkPlaces, kLinkOuterWidth, kLinkOuterHeight, dpi);
    auto part = [&](LinkPart p) { return GetDlgItem(link, static_cast<int>(p)); };
    SetWindowTextRemote(part(LinkPart::编辑框1), "alice");
    SetWindowTextRemote(part(LinkPart::编辑框2), "videos");
    SetWindowTextRemote(part(LinkPart::编辑框3), "视频/hls");
    Click(part(LinkPart::按钮1));
    ASSERT_TRUE(WaitFor([&] { return WindowText(part(LinkPart::透明标签4)) == "生成链接并复制成功"; }));
    Sleep(500);
    for (const LinkPlaceCase& c : kLinkPlaces) {
        HWND p = part(c.part);
        std::string text = WindowText(p);
        EXPECT_TRUE(ShowsWholeText(p, text, dpi))
            << "link part " << static_cast<int>(c.part) << " does not show all of '" << text << "' at " << dpi << " DPI";
    }
    PostMessageA(link, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(link); }));

    // The storage window likewise (no rclone here: its line says so), a folder in a box.
    ASSERT_TRUE(app.ChooseToolsItem(7));
    HWND storage = app.WaitWindow(torvane::kStorageWindowClass, torvane::kStorageWindowTitle);
    ASSERT_NE(storage, nullptr);
    ExpectLayout(storage, kStoragePlaces, kStorageOuterWidth, kStorageOuterHeight, dpi);
    SetWindowTextRemote(GetDlgItem(storage, static_cast<int>(torvane::StoragePart::编辑框1)), "my-bucket/课程");
    Sleep(500);
    for (const StoragePlaceCase& c : kStoragePlaces) {
        HWND p = GetDlgItem(storage, static_cast<int>(c.part));
        std::string text = WindowText(p);
        EXPECT_TRUE(ShowsWholeText(p, text, dpi))
            << "storage part " << static_cast<int>(c.part) << " does not show all of '" << text << "' at " << dpi << " DPI";
    }
}

// The rectangle the system suggests for a window moved to a monitor of `dpi`: the client area at that DPI
// inside the window's frame. (Wine keeps the frame of the system's DPI; Windows scales it too, and suggests
// accordingly.)
RECT Suggested(HWND window, UINT dpi, int outerWidth, int outerHeight) {
    RECT now = WindowRect(window);
    SIZE client = ClientSize(window);
    SIZE frame{now.right - now.left - client.cx, now.bottom - now.top - client.cy};
    SIZE frame96 = Frame(window, 96);
    return {now.left, now.top, now.left + ScaleToDpi(outerWidth - frame96.cx, dpi) + frame.cx,
            now.top + ScaleToDpi(outerHeight - frame96.cy, dpi) + frame.cy};
}

void SendDpiChange(const Torvane& app, HWND window, UINT dpi, const RECT& suggested) {
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(CopyIntoProcess(app.pid(), &suggested, sizeof suggested)));
}

// Moved to a monitor of another DPI, a window takes the size the system suggests and lays itself out anew.
TEST(Dpi, TheWindowsFollowADpiChange) {
    UINT dpi = DisplayDpi();
    UINT other = dpi == 96 ? 144 : 96;
    Torvane app("dpi-change");
    app.Start();
    RECT before = WindowRect(app.Main());
    RECT suggested = Suggested(app.Main(), other, kMainOuterWidth, kMainOuterHeight);
    SendDpiChange(app, app.Main(), other, suggested);
    RECT after = WindowRect(app.Main());
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.right, suggested.right);
    EXPECT_EQ(after.bottom, suggested.bottom);
    ExpectMainLayout(app, other);
    ExpectMainTextsWhole(app, other);
    // And back.
    SendDpiChange(app, app.Main(), dpi, before);
    ExpectMainLayout(app, dpi);
    ExpectMainTextsWhole(app, dpi);

    HWND link = app.OpenLinkWindow();
    ASSERT_NE(link, nullptr);
    SendDpiChange(app, link, other, Suggested(link, other, kLinkOuterWidth, kLinkOuterHeight));
    ExpectLayout(link, kLinkPlaces, kLinkOuterWidth, kLinkOuterHeight, other);
}
