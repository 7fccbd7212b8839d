/*
 * Carries out the batch window's series actions over the run's queue. Publishing is a chain:
 * Prepare runs once, its callback fills toPublish_ and calls PublishNext, and each Publish
 * completion calls PublishNext again until the list is empty or a publish says stop. Copying
 * links, copying player code and saving the page read rows already done or published. Every
 * asynchronous callback first checks a weak handle from lifetime_, so one arriving after this
 * object is gone does nothing.
 */
#include "batch/series_publishing.h"

#include <algorithm>

#include "batch/series.h"
#include "common/encoding.h"
#include "common/handle.h"
#include "common/ui.h"
#include "jobs/selection.h"
#include "jobs/previews.h"
#include "link/cdn_link.h"
#include "link/player_code.h"
#include "jobs/player_page.h"

namespace torvane {

// The selected videos that are done but not published, in the queue's order, one at a time.
void SeriesPublishing::PublishSelected(const std::vector<int>& selected) {
    // A chain already under way is recognised by a non-empty toPublish_, so this check refuses a
    // second one.
    if (run_.Running() || host_.Busy() || publisher_.Busy() || !toPublish_.empty()) {
        ShowInfoBox("正在运行任务，请等它结束后再发布");
        return;
    }
    // Rows are taken in queue order, not selection order; selected ids that match no row are
    // ignored.
    for (const BatchRow& r : run_.queue().rows())
        if (r.state == RowState::Done && !r.published &&
            std::find(selected.begin(), selected.end(), r.id) != selected.end())
            toPublish_.push_back(r.id);
    if (toPublish_.empty()) {
        ShowInfoBox("请选择已完成但未发布的视频");
        return;
    }
    // The list travels inside the callback and toPublish_ is emptied here. If Prepare stops
    // without calling back, the next 发布所选 is therefore not refused as still running.
    auto alive = lifetime_.Watched();
    std::vector<int> chosen = toPublish_;
    toPublish_.clear();
    publisher_.Prepare({}, [this, alive, chosen] {
        if (alive.expired()) return;
        toPublish_ = chosen;
        PublishNext();
    });
}

void SeriesPublishing::PublishNext() {
    if (toPublish_.empty()) return;
    // The id is removed before Publish, so a completion that comes back at once, as a skipped row
    // does, sees only the rest of the list.
    int id = toPublish_.front();
    toPublish_.erase(toPublish_.begin());
    auto alive = lifetime_.Watched();
    publisher_.Publish(run_, id, [this, alive](bool goOn) {
        if (alive.expired()) return;
        // A stop empties the list; the PublishNext that follows then returns at once.
        if (!goOn) toPublish_.clear();
        PublishNext();
    });
}

void SeriesPublishing::CopyAllLinks() {
    std::vector<SeriesEntry> entries;
    for (const BatchRow& r : run_.queue().rows())
        if (r.state == RowState::Done) entries.push_back({r.videoName, publisher_.LinkOf(r)});
    if (entries.empty()) {
        ShowInfoBox("还没有完成的视频");
        return;
    }
    // The course's one address, where its page went online with the videos.
    Text series = publisher_.SeriesLink();
    // The series page's line comes last, and only once a series page has gone up.
    if (!series.empty()) entries.push_back({u8"全部视频（播放页）", series});
    CopyToClipboard(AllLinks(entries));
}

void SeriesPublishing::CopyPlayerCode(const std::vector<int>& selected, HWND button) {
    std::vector<const BatchRow*> rows;
    // An empty selection stands for every published row with a link.
    for (const BatchRow& r : run_.queue().rows())
        if (r.state == RowState::Done && r.published && !r.link.empty() &&
            (selected.empty() || std::find(selected.begin(), selected.end(), r.id) != selected.end()))
            rows.push_back(&r);
    if (rows.empty()) {
        ShowInfoBox("还没有已发布的视频，请先发布");
        return;
    }
    auto kind = AskPlayerCode(window_, button);
    if (!kind) return;
    Text code;
    Text series = publisher_.SeriesLink();
    // A single iframe of the series page is made only for iframe code with nothing selected and a
    // series link known. Otherwise the code of each row is concatenated in queue order.
    if (*kind == PlayerCode::Iframe && selected.empty() && !series.empty()) {
        Text title = LastFolderName(host_.ReadBoxes().saveFolder);
        code = IframeCode(series, title.empty() ? Text(u8"视频") : title);
    } else {
        for (const BatchRow* r : rows)
            code += *kind == PlayerCode::Iframe ? IframeCode(PageUrl(r->link), r->videoName)
                                                : PlayerFragment(publisher_.PlayerBase(), r->link);
    }
    CopyToClipboard(code);
}

// The page of the published videos, where the user chooses (index.html in 保存目录 first); it says after saving
// how to put it online.
void SeriesPublishing::SavePage() {
    std::vector<SeriesVideo> entries;
    for (const BatchRow& r : run_.queue().rows()) {
        if (r.state != RowState::Done || !r.published || r.link.empty()) continue;
        // Poster and seek-preview files are checked on disk in the row's output folder.
        auto exists = [&](const char* name) { return EntryExists(Join({r.outputFolder, "\\", name})); };
        entries.push_back({r.videoName, r.link, exists(kPosterFile), exists(kThumbsVttFile), r.duration});
    }
    if (entries.empty()) {
        ShowInfoBox("还没有已发布的视频，请先发布");
        return;
    }
    Text save = host_.ReadBoxes().saveFolder;
    FileDialog dialog;
    dialog.owner = window_;
    dialog.filter = "网页（*.html）|*.html";
    dialog.folder = save;
    dialog.name = "index.html";
    dialog.save = true;
    dialog.extension = L"html";
    TextList chosen = RunFileDialog(dialog);
    if (chosen.empty()) return;
    Text path = chosen.front();
    Text title = LastFolderName(save);
    Text page = SeriesPlayerPage(title.empty() ? Text(u8"视频") : title, entries, {publisher_.PlayerBase(), true});
    // CREATE_ALWAYS replaces an existing file. A short write counts as a failure just like an open
    // or write error.
    UniqueHandle h(
        CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!h || !WriteFile(h.get(), page.data(), static_cast<DWORD>(page.size()), &written, nullptr) ||
        written != page.size()) {
        ShowInfoBox(Own("无法保存播放页：") + Wide(path));
        return;
    }
    ShowInfoBox(
        Own("播放页已保存：") + Wide(path) +
        Own("\r\n它引用的是已发布的链接，直接打开即可播放；要放到网上，把它放进仓库后提交并推送（git add、commit、"
            "push），或上传到任何网站。"));
}

}  // namespace torvane
