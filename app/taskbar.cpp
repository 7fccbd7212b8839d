/*
 * Shows progress on the window's taskbar button through ITaskbarList3, which is created on the
 * first Show and released in the destructor. tried_ makes that attempt happen once; after a
 * failure list_ stays null, so every Show returns at once.
 */
#include "app/taskbar.h"

#include <shobjidl.h>

namespace torvane {

TaskbarProgress::~TaskbarProgress() {
    if (list_) list_->Release();
}

void TaskbarProgress::Show(RunPhase phase, std::optional<int> percent) {
    if (!tried_) {
        tried_ = true;
        // HrInit must succeed before the list is used; if it fails, the list is released.
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                    reinterpret_cast<void**>(&list_))) ||
            !list_ || FAILED(list_->HrInit())) {
            if (list_) list_->Release();
            list_ = nullptr;
        }
    }
    if (!list_) return;
    switch (phase) {
    case RunPhase::Running:
        if (percent) {
            list_->SetProgressState(window_, TBPF_NORMAL);
            list_->SetProgressValue(window_, static_cast<ULONGLONG>(*percent), 100);
        } else {
            list_->SetProgressState(window_, TBPF_INDETERMINATE);
        }
        break;
    case RunPhase::Failed:
    case RunPhase::ExitCode:
        list_->SetProgressState(window_, TBPF_ERROR);
        list_->SetProgressValue(window_, 100, 100);
        break;
    default: list_->SetProgressState(window_, TBPF_NOPROGRESS); break;
    }
}

}  // namespace torvane
