#include "jobs/drop_plan.h"

#include <gtest/gtest.h>

using namespace torvane;

// Paths dropped on the main window or handed over on the command line: one MP4 is opened, several paths or a
// folder go to the batch, anything else is refused.
TEST(PlanDrop, OneMp4ABatchOrRefused) {
    const HandedPath mp4{"D:\\v\\lesson 1.mp4", false, true};
    const HandedPath upper{u8"D:\\下载🎬\\旅行 & 𝄞 %PATH% 한국어.MP4", false, true};
    const HandedPath folder{"D:\\course", true, false};
    const HandedPath folderNamedMp4{"D:\\odd.mp4", true, false};
    const HandedPath text{"D:\\v\\notes.txt", false, true};
    const HandedPath gone{"D:\\v\\gone.mp4", false, false};
    const HandedPath mp4Inside{"D:\\v\\clip.mp4.txt", false, true};
    const HandedPath bare{".mp4", false, true};
    struct Case {
        const char* name;
        std::vector<HandedPath> paths;
        DropPlan plan;
    } cases[] = {
        {"nothing", {}, DropPlan::Nothing},
        {"one mp4", {mp4}, DropPlan::OneMp4},
        {"any letter case and characters", {upper}, DropPlan::OneMp4},
        {"a folder", {folder}, DropPlan::Batch},
        {"a folder whose name ends in .mp4", {folderNamedMp4}, DropPlan::Batch},
        {"three mp4s", {mp4, upper, mp4}, DropPlan::Batch},
        {"an mp4 and a text", {mp4, text}, DropPlan::Batch},
        {"a text", {text}, DropPlan::Refused},
        {"an mp4 that is not there", {gone}, DropPlan::Refused},
        {".mp4 inside the name", {mp4Inside}, DropPlan::Refused},
        {"only an extension", {bare}, DropPlan::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(PlanDrop(c.paths), c.plan) << c.name;
}
