// Uploading to storage the user owns, as the batch does it: rclone found and the settings of 存储设置… checked once,
// then per video its output folder uploaded as 上传到存储桶 uploads one, its link on the public address.
#pragma once

#include <windows.h>

#include <memory>

#include "batch/host.h"
#include "batch/publisher.h"

namespace torvane {

// `window` gets its looks' WM_APP_CAPTURE_ENDED.
std::unique_ptr<Publisher> MakeStoragePublisher(BatchHost& host, HWND window);

}  // namespace torvane
