/*
 * Asks, in a modal task dialog, whether to publish through GitHub anyway, returning the pressed
 * button as a CdnRulesAnswer and the 不再提示 box through dontAskAgain. Where TaskDialogIndirect
 * fails, a yes/no message box asks instead, giving only Continue or Cancel and never setting
 * dontAskAgain.
 */
#include "link/cdn_rules.h"

#include <commctrl.h>

#include "common/ui.h"

namespace torvane {

namespace {

// Button ids the dialog reports in `pressed`, apart from the standard ids such as IDCANCEL (2),
// which Esc or the close box returns.
constexpr int kContinue = 1001, kUseStorage = 1002, kCancel = 1003;

}  // namespace

CdnRulesAnswer AskAboutCdnRules(HWND owner, bool& dontAskAgain) {
    std::wstring title = Own("Torvane");
    std::wstring instruction = Own("系列视频请不要通过 jsDelivr 发布");
    std::wstring content = Own(
        "jsDelivr 的使用条款禁止把它当作媒体托管，其中明确写到“大量托管视频”。托管 .m3u8/.ts 视频的仓库曾被举报，"
        "仓库主被封禁，而封禁会波及该 GitHub 账号下的所有仓库。GitHub 也建议仓库小于 1 GB。\n\n"
        "一门课程或一个系列，请用“上传到存储桶”放在你自己的对象存储上（Cloudflare R2、Backblaze B2、七牛云、"
        "阿里云OSS、腾讯云COS、MinIO 等）。");
    std::wstring verification = Own("不再提示");
    std::wstring continueText = Own("继续"), storageText = Own("改用存储桶"), cancelText = Own("取消");
    TASKDIALOG_BUTTON buttons[] = {
        {kContinue, continueText.c_str()}, {kUseStorage, storageText.c_str()}, {kCancel, cancelText.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Cancellation is allowed so that Esc and the close box end the dialog; their IDCANCEL matches
    // no id below and reads as Cancel.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszMainInstruction = instruction.c_str();
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    // Enter chooses 改用存储桶, not 继续.
    config.nDefaultButton = kUseStorage;
    config.pszVerificationText = verification.c_str();
    int pressed = 0;
    BOOL ticked = FALSE;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, &ticked))) {
        // Without the task dialog (an old comctl32): the question without the check box.
        int answer = MessageBoxW(owner, (instruction + L"\n\n" + content + L"\n\n" + Own("仍要通过 GitHub 发布吗？")).c_str(),
                                 title.c_str(), MB_YESNO | MB_ICONWARNING | MB_TASKMODAL);
        dontAskAgain = false;
        return answer == IDYES ? CdnRulesAnswer::Continue : CdnRulesAnswer::Cancel;
    }
    // The tick counts for Continue and UseStorage alike.
    dontAskAgain = ticked != FALSE;
    if (pressed == kContinue) return CdnRulesAnswer::Continue;
    if (pressed == kUseStorage) return CdnRulesAnswer::UseStorage;
    dontAskAgain = false;  // a cancelled question is asked again
    return CdnRulesAnswer::Cancel;
}

}  // namespace torvane
