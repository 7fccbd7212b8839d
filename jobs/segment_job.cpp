/*
 * Checks the segmentation boxes and makes the ffmpeg job from them; SegmentJob copies the boxes
 * unchecked, leaving every check to SegmentNotices.
 */
#include "jobs/segment_job.h"

namespace torvane {

TextList SegmentNotices(const SegmentBoxes& boxes) {
    // The boxes the command needs.
    bool filled = !boxes.folder.empty() && !boxes.ffmpegFolder.empty() && !boxes.interval.empty() &&
                  !boxes.playlist.empty() && !boxes.videoName.empty();
    // With every needed box filled there is no notice, even if the MP4 box is empty; otherwise
    // every empty box is named in display order, the MP4 box included.
    if (filled) return {};
    struct Field {
        const Text& box;
        const char* notice;
    } fields[] = {
        {boxes.mp4, "还未加载mp4文件"},           {boxes.folder, "还未设置切片存储位置"},
        {boxes.interval, "切片间隔时间未设置"},   {boxes.ffmpegFolder, "未加载ffmpeg所在目录"},
        {boxes.playlist, "m3u8引导文件名称为空"}, {boxes.videoName, "视频名称为空"},
    };
    TextList notices;
    for (const Field& f : fields)
        if (f.box.empty()) notices.push_back(f.notice);
    return notices;
}

Job SegmentJob(Text command, const SegmentBoxes& boxes) {
    Job job;
    job.outputs.kind = JobOutputs::Kind::Segments;
    job.outputs.playlistPath = Join({boxes.folder, "\\", boxes.playlist, ".m3u8"});
    job.outputs.folder = boxes.folder;
    job.outputs.videoName = boxes.videoName;
    job.outputs.interval = boxes.interval;
    job.command = std::move(command);
    job.workingFolder = boxes.ffmpegFolder;
    job.logKind = "hls";
    return job;
}

std::vector<RungFiles> RungFilesOf(const std::vector<Rung>& rungs, const Text& fps) {
    std::vector<RungFiles> files;
    // Each rung keeps its name and size, and every rung gets the same frame rate.
    for (const Rung& r : rungs) files.push_back({r.name, r.width, r.height, fps});
    return files;
}

}  // namespace torvane
