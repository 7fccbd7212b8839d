/*
 * Checks that FfmpegAdvice picks one fixed advice text from ffmpeg's last lines, printed in the
 * forms of two ffmpeg versions. FfmpegSystemAdvice must give the same, except for the
 * invalid-input advice. The diskFull flag turns a bare Invalid argument, or invalid data, into the
 * full-disk advice, but it does not outrank a missing file or folder. Output with no known
 * pattern, or no output at all, gives no advice.
 */
#include "jobs/ffmpeg_advice.h"

#include <gtest/gtest.h>

using namespace torvane;

// ffmpeg's last lines for its usual failures, as 4.1 and a current version print them.
TEST(FfmpegAdvice, TheUsualFailuresInBothVersions) {
    // The four texts are compared whole, so any change to their wording in the code must be made
    // here too.
    const Text full = "磁盘空间不足：输出所在的磁盘已满，请腾出空间或换一个保存位置后重试";
    const Text denied = "没有权限：文件夹是只读的，或文件正被其他程序打开，请关闭该程序或换一个位置后重试";
    const Text missing = "找不到文件或文件夹：请检查视频和保存目录是否还在";
    const Text invalid = "输入文件无效：文件已损坏或不是ffmpeg能读取的视频";
    // An advice of nullopt means no advice at all; diskFull defaults to false, so most cases leave
    // it out.
    struct Case {
        const char* name;
        const char* output;
        std::optional<Text> advice;
        bool diskFull = false;  // the output's disk has next to no room left
    } cases[] = {
        {"4.1, a full disk while writing",
         "av_interleaved_write_frame(): No space left on device\r\n"
         "Error writing trailer of Z:\\small\\clip.ts.part: No space left on device\r\nConversion failed!\r\n", full},
        {"current, a full disk",
         "[out#0/mpegts @ 0x55d0c8] Error muxing a packet\n"
         "[out#0/mpegts @ 0x55d0c8] Error writing trailer: No space left on device\nConversion failed!\n", full},
        {"without the C library's texts", "Error writing trailer of x.ts: Error number -28 occurred\r\n", full},
        {"a full disk whose half file is then invalid",
         "Invalid data found when processing input\r\nNo space left on device\r\n", full},
        {"4.1, a read-only folder", "C:\\ro\\clip.ts.part: Permission denied\r\n", denied},
        {"current, a file open elsewhere",
         "[out#0/mpegts @ 0x55] Error opening output C:\\v\\clip.ts.part: Permission denied\n"
         "Error opening output file C:\\v\\clip.ts.part.\nError opening output files: Permission denied\n", denied},
        {"4.1, the MP4 gone", "D:\\gone\\clip.mp4: No such file or directory\r\n", missing},
        {"current, the output folder gone",
         "[in#0 @ 0x55] Error opening input: No such file or directory\n"
         "Error opening input file D:\\gone\\clip.ts.\nError opening input files: No such file or directory\n",
         missing},
        {"4.1, not a video", "C:\\v\\text.mp4: Invalid data found when processing input\r\n", invalid},
        {"a copy cut before its index", "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x1] moov atom not found\r\n", invalid},
        {"ffmpeg 4.1 for Windows on a full disk",
         "av_interleaved_write_frame(): Invalid argument\r\n"
         "Error writing trailer of C:\\small\\clip.ts.part: Invalid argument\r\nConversion failed!\r\n", full, true},
        {"a full disk outranks the invalid data it leaves",
         "C:\\v\\half.ts: Invalid data found when processing input\r\n", full, true},
        {"but not a missing folder", "C:\\gone\\clip.ts: No such file or directory\r\n", missing, true},
        {"the same words with room on the disk", "av_interleaved_write_frame(): Invalid argument\r\n", std::nullopt},
        {"a plain failure", "Conversion failed!\r\n", std::nullopt},
        {"an exit code alone", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // When a no-space line and an invalid-data line both appear, the full-disk advice wins.
        // The same Invalid argument line gives nothing unless diskFull is set.
        EXPECT_EQ(FfmpegAdvice(c.output, c.diskFull), c.advice) << c.name;
        // Below a symptom the run's checks named, only the system's causes are added: a full disk, no
        // permission, a file gone; the invalid data of an input is the symptom itself.
        EXPECT_EQ(FfmpegSystemAdvice(c.output, c.diskFull), c.advice == invalid ? std::nullopt : c.advice) << c.name;
    }
}
