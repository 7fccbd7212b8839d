// The right-click menu's "存储设置…" and "上传到存储桶": the storage window, and uploading the video's folder with
// the user's rclone, after which its link is shown and copied.
#pragma once

namespace torvane {

class MainWindow;

// "存储设置…".
void OpenStorageFromMenu(MainWindow& window);

// "上传到存储桶".
void OnUploadClicked(MainWindow& window);

}  // namespace torvane
