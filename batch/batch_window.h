// The 批量处理 window: the list of the queue, its buttons, drops and layout, what each row shows. The queue's run
// (batch_run), publishing (publisher, series_publishing) and the queue file (queue_store) live beside it; the
// window shows what they tell it and hands them the user's commands. Not modal; one at a time.
#pragma once

#include <windows.h>

#include "batch/host.h"
#include "common/text.h"

namespace torvane {

// Opens the window (or brings it to the front) and adds `paths`: MP4 files, and folders, whose MP4s (in their
// subfolders too) are added with their folders kept below 保存目录. The host must outlive the window.
void OpenBatchWindow(BatchHost& host, const TextList& paths);

}  // namespace torvane
