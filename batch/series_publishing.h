// What the batch window does with a series once its videos are cut: 发布所选 (the selected rows done but not
// published, one after another through the publisher), 复制全部链接, and 保存播放页.
#pragma once

#include <windows.h>

#include <vector>

#include "batch/batch_run.h"
#include "batch/host.h"
#include "batch/publisher.h"

namespace torvane {

class SeriesPublishing {
public:
    // All of them outlive this; `window` owns its dialogs.
    SeriesPublishing(BatchHost& host, BatchRun& run, Publisher& publisher, HWND window)
        : host_(host), run_(run), publisher_(publisher), window_(window) {}

    void PublishSelected(const std::vector<int>& selected);
    void CopyAllLinks();
    // 复制播放代码: for the selected published videos (all of them when none is selected), their pages in iframes,
    // or, with nothing selected and the series' page online, that page; or the scripts that play their playlists.
    void CopyPlayerCode(const std::vector<int>& selected, HWND button);
    void SavePage();

private:
    void PublishNext();

    BatchHost& host_;
    BatchRun& run_;
    Publisher& publisher_;
    HWND window_;
    std::vector<int> toPublish_;
    Lifetime lifetime_;
};

}  // namespace torvane
