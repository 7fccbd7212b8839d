// The windows' layouts at 96 DPI, as the tests expect them: every component's place and size in the client
// area of its window (a component inside a group box at the box's place plus its own).
#pragma once

#include "app/main_layout.h"
#include "link/link_layout.h"
#include "link/storage_layout.h"

namespace e2e {

struct PlaceCase {
    torvane::MainPart part;
    int x, y, w, h;
};

inline const PlaceCase kMainPlaces[] = {
    {torvane::MainPart::分组框1, 8, 8, 488, 64},     {torvane::MainPart::程序目录, 14, 28, 392, 30},
    {torvane::MainPart::加载, 409, 28, 80, 30},       {torvane::MainPart::分组框2, 8, 76, 488, 64},
    {torvane::MainPart::视频目录, 14, 96, 392, 30},   {torvane::MainPart::打开文件, 409, 96, 80, 30},
    {torvane::MainPart::分组框4, 8, 145, 488, 64},    {torvane::MainPart::保存目录, 14, 165, 392, 30},
    {torvane::MainPart::选择目录, 409, 165, 80, 30},  {torvane::MainPart::分组框3, 8, 215, 488, 64},
    // The labels fill the room between the boxes beside them.
    {torvane::MainPart::透明标签2, 12, 236, 59, 30},  {torvane::MainPart::m3u8名称, 71, 236, 64, 30},
    {torvane::MainPart::透明标签3, 137, 236, 62, 30}, {torvane::MainPart::视频名称, 199, 236, 63, 30},
    {torvane::MainPart::透明标签1, 263, 236, 56, 30}, {torvane::MainPart::切片时间, 319, 236, 40, 30},
    {torvane::MainPart::生成TS, 368, 236, 57, 30},    {torvane::MainPart::生成切片, 432, 236, 59, 30},
    {torvane::MainPart::分组框5, 8, 288, 488, 216},   {torvane::MainPart::运行命令框, 15, 304, 472, 192},
    {torvane::MainPart::停止, 428, 288, 59, 16},  // at the right end of the run box's caption row, above the box
};

// The main window's outer size at 96 DPI.
inline constexpr int kMainOuterWidth = 508, kMainOuterHeight = 539;

struct LinkPlaceCase {
    torvane::LinkPart part;
    int x, y, w, h;
};

// The link window: the first window's components where they were; below them the version, the CDN's host and
// the two buttons that came with them.
inline const LinkPlaceCase kLinkPlaces[] = {
    {torvane::LinkPart::透明标签1, 8, 16, 88, 24},   {torvane::LinkPart::编辑框1, 104, 16, 232, 32},
    {torvane::LinkPart::透明标签2, 8, 56, 88, 24},   {torvane::LinkPart::编辑框2, 104, 56, 232, 32},
    {torvane::LinkPart::透明标签3, 8, 96, 88, 24},   {torvane::LinkPart::编辑框3, 104, 96, 232, 32},
    {torvane::LinkPart::按钮1, 104, 141, 232, 32},   {torvane::LinkPart::透明标签4, 104, 176, 240, 24},
    {torvane::LinkPart::透明标签5, 8, 212, 88, 24},  {torvane::LinkPart::编辑框4, 104, 212, 232, 32},
    {torvane::LinkPart::透明标签6, 8, 252, 88, 24},  {torvane::LinkPart::组合框1, 104, 252, 232, 32},
    {torvane::LinkPart::按钮2, 104, 294, 112, 32},   {torvane::LinkPart::按钮3, 224, 294, 112, 32},
};

inline constexpr int kLinkOuterWidth = 380, kLinkOuterHeight = 370;

struct StoragePlaceCase {
    torvane::StoragePart part;
    int x, y, w, h;
};

// The storage window (存储设置…): rclone, the remote, its folder, the public address and the check; the last
// upload's link and what is done with it.
inline const StoragePlaceCase kStoragePlaces[] = {
    {torvane::StoragePart::透明标签1, 8, 16, 88, 24},   {torvane::StoragePart::透明标签2, 104, 16, 216, 24},
    {torvane::StoragePart::按钮1, 328, 12, 104, 32},    {torvane::StoragePart::透明标签3, 8, 56, 88, 24},
    {torvane::StoragePart::组合框1, 104, 52, 216, 32},  {torvane::StoragePart::按钮2, 328, 52, 104, 32},
    {torvane::StoragePart::透明标签4, 8, 96, 88, 24},   {torvane::StoragePart::编辑框1, 104, 92, 328, 32},
    {torvane::StoragePart::透明标签5, 8, 136, 88, 24},  {torvane::StoragePart::编辑框2, 104, 132, 328, 32},
    {torvane::StoragePart::按钮3, 104, 176, 120, 32},   {torvane::StoragePart::透明标签6, 104, 214, 328, 44},
    {torvane::StoragePart::透明标签7, 8, 268, 88, 24},  {torvane::StoragePart::编辑框3, 104, 264, 328, 32},
    {torvane::StoragePart::按钮4, 104, 308, 120, 32},   {torvane::StoragePart::按钮5, 232, 308, 120, 32},
};

inline constexpr int kStorageOuterWidth = 460, kStorageOuterHeight = 400;

}  // namespace e2e
