// What a set of paths handed to Torvane comes to: dropped on the main window away from its folder boxes, or
// given on its command line (a drop on torvane.exe or its shortcut, 发送到, 打开方式). Pure: the caller says which
// paths are folders and files.
#pragma once

#include <vector>

#include "common/text.h"

namespace torvane {

struct HandedPath {
    Text path;
    bool folder = false;  // an existing folder
    bool file = false;    // an existing file
};

enum class DropPlan {
    Nothing,  // no path: the window only comes to the front
    OneMp4,   // one existing .mp4 file: opened as 打开文件 opens it
    Batch,    // several paths, or a folder: the 批量处理 window takes them
    Refused,  // one path of another kind, or one that does not exist: a notice
};

DropPlan PlanDrop(const std::vector<HandedPath>& paths);

}  // namespace torvane
