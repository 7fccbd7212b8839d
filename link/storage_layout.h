// Identities of the storage window (存储设置…) and its components; shared with the end-to-end test driver.
#pragma once

namespace torvane {

inline constexpr const char* kStorageWindowClass = "TorvaneStorage";
inline constexpr const char* kStorageWindowTitle = "存储设置";

enum class StoragePart : int {
    透明标签1 = 401,
    透明标签2,  // rclone's version and place, or that there is none
    按钮1,      // "选择…": the folder that holds rclone.exe
    透明标签3,
    组合框1,    // the remote, from rclone's list
    按钮2,      // "新建远端…": rclone's own setup in a console window
    透明标签4,
    编辑框1,    // the folder on the remote
    透明标签5,
    编辑框2,    // the public address
    按钮3,      // "检查"
    透明标签6,  // the status line
    透明标签7,
    编辑框3,    // the last upload's link (read only)
    按钮4,      // "检查链接"
    按钮5,      // "复制播放代码"
};

inline constexpr int kFirstStoragePart = static_cast<int>(StoragePart::透明标签1);
inline constexpr int kStoragePartCount = static_cast<int>(StoragePart::按钮5) - kFirstStoragePart + 1;

}  // namespace torvane
