// The main window's components as one table, in layout order (which is also the order of creation and so of
// the tab stops), and how a row of it becomes a component.
#pragma once

#include <windows.h>

#include "app/main_layout.h"
#include "common/dpi.h"

namespace torvane {

enum class Kind { GroupBox, Label, Edit, Button, RunBox };

struct ComponentRow {
    MainPart part;
    Kind kind;
    int inside;  // the enclosing group box's control id, 0 for the window
    LayoutRect place;  // in the enclosing box's client area, in 96-DPI pixels
    const char* text;
    DWORD style;  // the kind's own styles, on top of those every component of the kind has
};

constexpr int In(MainPart p) { return static_cast<int>(p); }

constexpr DWORD kPathBox = ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kNameBox = ES_CENTER | ES_AUTOHSCROLL;
// Written by the program only; the user reads, selects and copies.
constexpr DWORD kRunBox = ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_VSCROLL;


inline constexpr ComponentRow kMainLayout[] = {
    {MainPart::分组框1, Kind::GroupBox, 0, {8, 8, 488, 64}, "第一步：加载ffmpeg", 0},
    {MainPart::程序目录, Kind::Edit, In(MainPart::分组框1), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::加载, Kind::Button, In(MainPart::分组框1), {401, 20, 80, 30}, "加载", 0},
    {MainPart::分组框2, Kind::GroupBox, 0, {8, 76, 488, 64}, "第二步：打开MP4文件", 0},
    {MainPart::视频目录, Kind::Edit, In(MainPart::分组框2), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::打开文件, Kind::Button, In(MainPart::分组框2), {401, 20, 80, 30}, "打开文件", 0},
    {MainPart::分组框4, Kind::GroupBox, 0, {8, 145, 488, 64}, "第三步：选择保存目录", 0},
    {MainPart::保存目录, Kind::Edit, In(MainPart::分组框4), {6, 20, 392, 30}, "", kPathBox},
    {MainPart::选择目录, Kind::Button, In(MainPart::分组框4), {401, 20, 80, 30}, "选择保存目录", 0},
    {MainPart::分组框3, Kind::GroupBox, 0, {8, 215, 488, 64}, "第四步：生成", 0},
    // The labels take the room between the boxes, so that their texts fit (the boxes keep their places).
    {MainPart::透明标签2, Kind::Label, In(MainPart::分组框3), {4, 21, 59, 30}, "m3u8名称：", 0},
    {MainPart::m3u8名称, Kind::Edit, In(MainPart::分组框3), {63, 21, 64, 30}, "playlist", kNameBox},
    {MainPart::透明标签3, Kind::Label, In(MainPart::分组框3), {129, 21, 62, 30}, "视频名称：", 0},
    {MainPart::视频名称, Kind::Edit, In(MainPart::分组框3), {191, 21, 63, 30}, "", kNameBox},
    {MainPart::透明标签1, Kind::Label, In(MainPart::分组框3), {255, 21, 56, 30}, "切片间隔：", 0},
    {MainPart::切片时间, Kind::Edit, In(MainPart::分组框3), {311, 21, 40, 30}, "10", kNameBox},
    {MainPart::生成TS, Kind::Button, In(MainPart::分组框3), {360, 21, 57, 30}, "1.TS", 0},
    {MainPart::生成切片, Kind::Button, In(MainPart::分组框3), {424, 21, 59, 30}, "2.切片", 0},
    {MainPart::分组框5, Kind::GroupBox, 0, {8, 288, 488, 216}, "运行框", 0},
    // Above the run box, in the caption row, so that Tab reaches it before the box (which keeps Tab).
    {MainPart::停止, Kind::Button, In(MainPart::分组框5), {420, 0, 59, 16}, "停止", WS_DISABLED},
    {MainPart::运行命令框, Kind::RunBox, In(MainPart::分组框5), {7, 16, 472, 192}, "", kRunBox},
};
static_assert(sizeof kMainLayout / sizeof kMainLayout[0] == kMainPartCount, "one row per component");


// Created at its 96-DPI place; the window places every component at its own DPI afterwards. Group boxes pass
// what their components tell them on to the window; 切片时间 takes digits only.
HWND CreateComponent(HWND window, HWND parent, const ComponentRow& row);

// The white the window and its group boxes are painted with.
HBRUSH WhiteBrush();

}  // namespace torvane
