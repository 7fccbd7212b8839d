// Identities of the batch window and its components; shared with the end-to-end test driver.
#pragma once

namespace torvane {

inline constexpr const char* kBatchWindowClass = "TorvaneBatch";
inline constexpr const char* kBatchWindowTitle = "批量处理";

enum class BatchPart : int {
    列表 = 401,  // a row per video: 视频, 输入, 时长, 状态, 切片, 输出
    添加文件,
    添加文件夹,
    移除,
    清除已完成,
    开始,
    停止,
    打开输出目录,
    发布,          // the check box "完成后发布到GitHub"
    发布所选,
    复制全部链接,
    保存播放页,
    上传,          // the check box "完成后上传到存储桶"
    复制播放代码,  // the published videos' pages in iframes (or the series' page), or their scripts
};

// The list's columns, in order.
enum class BatchColumn : int { 视频, 输入, 时长, 状态, 切片, 字幕, 输出, 链接 };

}  // namespace torvane
