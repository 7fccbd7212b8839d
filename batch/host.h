// What the batch needs of the main window, which runs its videos in its run box and has the boxes the batch
// takes its settings from. app/ gives it; nothing in batch/ reaches further up.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "common/text.h"
#include "jobs/job.h"
#include "jobs/job_run.h"

namespace torvane {

class BatchHost {
public:
    virtual ~BatchHost() = default;
    struct Boxes {
        Text ffmpegFolder, saveFolder, playlist, interval;  // 程序目录, 保存目录, m3u8名称, 切片时间 (UTF-8)
        bool alwaysConvert = false;                         // the menu item "总是转码为H.264"
        bool ladder = false;                                // the menu item "多码率输出"
    };
    virtual Boxes ReadBoxes() = 0;
    // Puts a folder the user chose for the batch into the main window's 保存目录, which keeps it as it keeps a
    // folder chosen there.
    virtual void SetSaveFolder(const Text& folder) = 0;
    // Whether a job or a look runs in the main window; then no video of the batch starts.
    virtual bool Busy() = 0;
    // Runs the job in the run box; `then` gets its verdict once the box shows the end (also when stopped).
    virtual void RunJob(Job job, std::function<void(const JobVerdict&)> then) = 0;
    virtual void StopRun() = 0;
    // The running job's percent, when known.
    virtual std::optional<int> RunPercent() = 0;
    // What the run box shows of the last run (UTF-8): what a failed upload's reason is read from.
    virtual Text RunOutput() = 0;
    // Where the batch is (a UTF-8 label; empty: no batch runs) and its percent, for the main window to show.
    virtual void ShowBatchProgress(const Text& label, std::optional<int> percent) = 0;
    // What the window keeps between starts: pz.ini's values, and the queue file's path.
    virtual Text Setting(const char* key) = 0;
    virtual void Remember(const char* key, const Text& value) = 0;
    virtual Text QueueFile() = 0;
    // The program's folder, whose cache\ keeps what is made once (the tone-mapping tables).
    virtual Text ProgramFolder() = 0;
    virtual HWND Owner() = 0;
};

}  // namespace torvane
