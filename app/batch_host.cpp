/*
 * Adapts the main window to the BatchHost calls the batch window makes: boxes, job runs, run box
 * output, batch progress, pz.ini settings and the queue file. Each call looks the main window up
 * afresh, and without one it does nothing or answers empty. One static host lives for the
 * program's life.
 */
#include "app/batch_host.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "batch/batch_window.h"
#include "batch/queue_store.h"
#include "common/encoding.h"

namespace torvane {

namespace {

class MainWindowHost : public BatchHost {
public:
    Boxes ReadBoxes() override {
        MainWindow* w = TheMainWindow();
        if (!w) return {};
        return {w->ReadText(MainPart::程序目录), w->ReadText(MainPart::保存目录), w->ReadText(MainPart::m3u8名称),
                w->ReadText(MainPart::切片时间), w->AlwaysConvert(), w->Ladder()};
    }
    void SetSaveFolder(const Text& folder) override {
        if (MainWindow* w = TheMainWindow()) w->WriteText(MainPart::保存目录, folder);
    }
    // A missing main window counts as busy, so the batch starts nothing then.
    bool Busy() override { return !TheMainWindow() || TheMainWindow()->Busy(); }
    void RunJob(Job job, std::function<void(const JobVerdict&)> then) override {
        // The lambda drops the MainWindow argument, since the batch only needs the verdict.
        if (MainWindow* w = TheMainWindow())
            w->StartJob(std::move(job), [then](MainWindow&, const JobVerdict& verdict) { then(verdict); });
    }
    void StopRun() override {
        if (MainWindow* w = TheMainWindow()) w->StopRun();
    }
    std::optional<int> RunPercent() override { return TheMainWindow() ? TheMainWindow()->RunPercent() : std::nullopt; }
    // The run box holds UTF-16; the batch gets UTF-8, as every name inside.
    Text RunOutput() override { return TheMainWindow() ? FromUtf16(TheMainWindow()->RunText(), CP_UTF8) : Text(); }
    void ShowBatchProgress(const Text& label, std::optional<int> percent) override {
        if (MainWindow* w = TheMainWindow()) w->SetBatchProgress(label, percent);
    }
    Text Setting(const char* key) override { return ReadSetting(key); }
    void Remember(const char* key, const Text& value) override { WriteSetting(key, value); }
    Text QueueFile() override { return Join({torvane::ProgramFolder(), "\\batch.queue"}); }
    // Qualified, so it calls the free function rather than this override.
    Text ProgramFolder() override { return torvane::ProgramFolder(); }
    HWND Owner() override { return OwnerWindow(); }
};

// One for the program's life: the batch window keeps a reference to it.
MainWindowHost& Host() {
    static MainWindowHost host;
    return host;
}

}  // namespace

void OpenBatch(MainWindow&, const TextList& paths) { OpenBatchWindow(Host(), paths); }

void OpenBatchIfQueued(MainWindow& window) {
    // An empty path list opens the window as it is.
    if (QueueHasWork(Host().QueueFile())) OpenBatch(window, {});
}

}  // namespace torvane
