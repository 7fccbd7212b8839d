#include "jobs/ffmpeg_advice.h"

#include <iterator>

namespace torvane {

namespace {

struct Cause {
    std::initializer_list<const char*> words;  // any of them, as ffmpeg prints them
    const char* advice;
    bool whenDiskFull = false;                 // also when the output's disk is found full
};

constexpr const char* kDiskFull = "磁盘空间不足：输出所在的磁盘已满，请腾出空间或换一个保存位置后重试";

// ffmpeg names a system error by its C library's text, or, built without one, by the number ("Error number -28
// occurred"); the numbers are Windows' and Linux's alike for these three.
const Cause kCauses[] = {
    {{"No space left on device", "Error number -28 occurred", "There is not enough space on the disk"}, kDiskFull},
    {{"Permission denied", "Error number -13 occurred", "Access is denied"},
     "没有权限：文件夹是只读的，或文件正被其他程序打开，请关闭该程序或换一个位置后重试"},
    {{"No such file or directory", "Error number -2 occurred"},
     "找不到文件或文件夹：请检查视频和保存目录是否还在"},
    // What ffmpeg names above is the cause; a full disk otherwise is, whatever the words of what it left.
    {{}, kDiskFull, true},
    {{"Invalid data found when processing input", "moov atom not found"},
     "输入文件无效：文件已损坏或不是ffmpeg能读取的视频"},
};

// The causes above the input's own, which are the system's.
constexpr size_t kSystemCauses = 4;

std::optional<Text> Advice(std::string_view output, bool outputDiskFull, size_t causes) {
    for (size_t i = 0; i < causes; ++i) {
        const Cause& cause = kCauses[i];
        if (cause.whenDiskFull && outputDiskFull) return Text(cause.advice);
        for (const char* words : cause.words)
            if (output.find(words) != std::string_view::npos) return Text(cause.advice);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Text> FfmpegAdvice(std::string_view output, bool outputDiskFull) {
    return Advice(output, outputDiskFull, std::size(kCauses));
}

std::optional<Text> FfmpegSystemAdvice(std::string_view output, bool outputDiskFull) {
    return Advice(output, outputDiskFull, kSystemCauses);
}

}  // namespace torvane
