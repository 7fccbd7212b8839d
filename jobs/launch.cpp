/*
 * Checks a job's ffmpeg command and then starts it. CheckedCommand turns away a missing
 * ffmpeg.exe, a command that could not be composed, and one holding a %NAME% that cmd.exe would
 * replace, showing a notice for each. RunJobCommand stores the command in the app state, tags the
 * run box so FindOutputBox can find it again, and starts the run in that box.
 */
#include "jobs/launch.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/ui.h"
#include "jobs/job_commands.h"
#include "jobs/selection.h"

namespace torvane {

namespace {

// The same number as text and as a value: the text is set as the run box's tag and the value finds
// the box again, so the two must stay equal.
constexpr const char* kOutputTag = "73387040";
constexpr long long kOutputTagValue = 73387040;

// What cmd.exe replaces: the environment's variables and its own dynamic ones, in any letter case.
bool VariableDefined(std::string_view name) {
    Text copy(name);
    for (const char* dynamic : {"CD", "DATE", "TIME", "RANDOM", "ERRORLEVEL", "CMDEXTVERSION", "CMDCMDLINE",
                                "HIGHESTNUMANODENUMBER"})
        if (lstrcmpiA(copy.c_str(), dynamic) == 0) return true;
    // Called with no buffer, this returns 0 only for a name that is not defined.
    return GetEnvironmentVariableA(copy.c_str(), nullptr, 0) > 0;
}

// The box the run writes to, found by the tag just given to it.
HWND FindOutputBox(MainWindow& window) {
    auto unit = window.FindUnitByTag(kOutputTagValue);
    if (!unit) ReportFatalError({false, 0, "未找到指定标记的组件", kUnitConsole, 1});
    HWND box = window.Unit(*unit);
    char cls[16] = {};
    GetClassNameA(box, cls, sizeof cls);
    if (lstrcmpiA(cls, "EDIT") != 0) ReportFatalError({true, 5, "数据或数组类型不匹配", kUnitConsole, 2});
    return box;
}

}  // namespace

std::optional<Text> CheckedCommand(MainWindow& window, std::optional<Text> command) {
    if (!HoldsFfmpeg(window.ReadText(MainPart::程序目录))) {
        ShowInfoBox("找不到ffmpeg.exe，请在第一步选择ffmpeg所在目录");
        return std::nullopt;
    }
    if (!command) {
        ShowInfoBox("路径或名称中不能含有英文双引号");
        return std::nullopt;
    }
    if (ExpandsVariable(*command, VariableDefined)) {
        ShowInfoBox("路径或名称中不能含有%变量%");
        return std::nullopt;
    }
    return command;
}

void RunJobCommand(MainWindow& window, Text command, JobOutputs outputs, const char* logKind) {
    AppState& app = App();
    app.lastCommand = std::move(command);
    // The tag has to be set before FindOutputBox, which looks the box up by it.
    window.SetTag(MainPart::运行命令框, kOutputTag);
    GetSystemTimeAsFileTime(&outputs.started);
    RunRequest request{app.lastCommand, window.ReadText(MainPart::程序目录), Join({ProgramFolder(), "\\logs"}), logKind};
    window.StartRun(FindOutputBox(window), request, std::move(outputs));
    CopyToClipboard(app.lastCommand);
}

}  // namespace torvane
