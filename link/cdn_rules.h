// What the CDN's terms say about video, said before a series goes out through GitHub: the CDN forbids being used
// as a media host, a block covers the whole account, and storage the user owns is the way for a series.
#pragma once

#include <windows.h>

namespace torvane {

// Set in pz.ini ("1") once the user has ticked 不再提示.
inline constexpr const char* kCdnRulesKey = "CDN规则不再提示";

enum class CdnRulesAnswer { Continue, UseStorage, Cancel };

// The notice, modal to `owner`, with 继续 / 改用存储桶 / 取消 and the check box 不再提示 (`dontAskAgain`).
CdnRulesAnswer AskAboutCdnRules(HWND owner, bool& dontAskAgain);

}  // namespace torvane
