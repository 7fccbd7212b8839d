#include "jobs/ts_job.h"

#include "jobs/ts_path.h"

namespace torvane {

TextList TsNotices(const Text& tsPath, const Text& mp4Box, const Text& ffmpegFolderBox) {
    TextList notices;
    if (mp4Box.empty())
        notices.push_back("还未加载mp4文件");
    else if (tsPath.empty())
        notices.push_back("请点击“打开文件”选择mp4文件");
    if (ffmpegFolderBox.empty()) notices.push_back("未加载ffmpeg所在目录");
    // With -y, a TS path naming the input would have ffmpeg overwrite the file it reads.
    if (notices.empty() && SamePathText(tsPath, mp4Box)) notices.push_back("TS文件路径与MP4文件相同，无法生成");
    return notices;
}

Job TsJob(Text command, const Text& tsPath, const Text& ffmpegFolder, Text preface) {
    Job job;
    job.outputs.kind = JobOutputs::Kind::Ts;
    job.outputs.tsPath = tsPath;
    job.command = std::move(command);
    job.workingFolder = ffmpegFolder;
    job.logKind = "ts";
    job.preface = std::move(preface);
    return job;
}

}  // namespace torvane
