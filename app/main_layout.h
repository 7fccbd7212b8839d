// Identities of the main window and its components. Shared with the end-to-end test driver, which finds
// components by these control ids, so this header has no dependency of its own.
#pragma once

namespace torvane {

inline constexpr const char* kMainWindowClass = "TorvaneMain";
inline constexpr const char* kMainWindowTitle = "Torvane";

// Control ids, named after the layout. They start above IDOK and IDCANCEL, which the keyboard handling of
// dialogs sends on Enter and Esc.
enum class MainPart : int {
    分组框1 = 101,
    程序目录,
    加载,
    分组框2,
    视频目录,
    打开文件,
    分组框4,
    保存目录,
    选择目录,
    分组框3,
    透明标签2,
    m3u8名称,
    透明标签3,
    视频名称,
    透明标签1,
    切片时间,
    生成TS,
    生成切片,
    分组框5,     // the run box's group; its caption tells the state of the run
    运行命令框,
    停止,        // ends the running command; at the right end of 分组框5's caption row
};

inline constexpr int kFirstMainPart = static_cast<int>(MainPart::分组框1);
inline constexpr int kMainPartCount = static_cast<int>(MainPart::停止) - kFirstMainPart + 1;

// The commands of the popup items of the hidden menu "工具".
inline constexpr int kMenu生成jsd = 201;
inline constexpr int kMenu停止运行 = 202;
inline constexpr int kMenu总是转码 = 203;
inline constexpr int kMenu发布 = 204;
inline constexpr int kMenu批量处理 = 205;
inline constexpr int kMenu发送到 = 206;
inline constexpr int kMenu多码率 = 207;
inline constexpr int kMenu存储设置 = 208;
inline constexpr int kMenu上传 = 209;
inline constexpr int kMenu关于 = 210;

}  // namespace torvane
