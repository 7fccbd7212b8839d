/*
 * Builds the about notice by joining fixed lines around the version into one text, with CR LF
 * between lines.
 */
#include "app/about.h"

namespace torvane {

Text AboutText(std::string_view version, std::string_view homepage) {
    Text text = Join({"Torvane ", version, "\r\n",
                      "把 MP4 视频转为 HLS 切片和 M3U8 播放列表，并发布到 GitHub 或自己的存储。\r\n\r\n",
                      "torvane.exe 含有：\r\n",
                      "· GCC 的 C++ 标准库与运行库（GPL 3.0，附 GCC 运行库例外）\r\n",
                      "· MinGW-w64 运行库与 winpthreads（ZPL 2.1、MIT）\r\n",
                      "许可全文见下载包中的 licenses 文件夹。\r\n",
                      "ffmpeg、git 和 rclone 是另外下载的独立程序，不含在 Torvane 中。"});
    // An empty homepage adds nothing, so the notice then ends at the ffmpeg, git and rclone line.
    if (!homepage.empty()) text += Join({"\r\n\r\n项目地址：", homepage});
    return text;
}

}  // namespace torvane
