/*
 * Sorts handed paths into four cases: none, batch, one existing .mp4 file, or refused.
 */
#include "jobs/drop_plan.h"

#include "jobs/ts_path.h"

namespace torvane {

DropPlan PlanDrop(const std::vector<HandedPath>& paths) {
    if (paths.empty()) return DropPlan::Nothing;
    if (paths.size() > 1 || paths[0].folder) return DropPlan::Batch;
    std::string_view name = std::string_view(paths[0].path).substr(FileNameStart(paths[0].path));
    // The name must be longer than four characters, so a file named only ".mp4" is refused.
    bool mp4 = name.size() > 4 && SamePathText(name.substr(name.size() - 4), ".mp4");
    return mp4 && paths[0].file ? DropPlan::OneMp4 : DropPlan::Refused;
}

}  // namespace torvane
