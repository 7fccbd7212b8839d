// The progress on the window's taskbar button, where the system has it.
#pragma once

#include <windows.h>

#include <optional>

#include "jobs/run_status.h"

struct ITaskbarList3;

namespace torvane {

class TaskbarProgress {
public:
    explicit TaskbarProgress(HWND window) : window_(window) {}
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // A running command's percentage (or that it runs), an error after a failure, nothing otherwise. Where
    // the system has no such button (as under Wine) nothing happens.
    void Show(RunPhase phase, std::optional<int> percent);

private:
    HWND window_;
    ITaskbarList3* list_ = nullptr;
    bool tried_ = false;
};

}  // namespace torvane
