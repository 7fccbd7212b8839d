// Identities of the link window and its components; shared with the end-to-end test driver.
#pragma once

namespace torvane {

inline constexpr const char* kLinkWindowClass = "TorvaneLink";
inline constexpr const char* kLinkWindowTitle = "生成JSD链接";

enum class LinkPart : int {
    透明标签1 = 301,
    编辑框1,    // GitHub user
    透明标签2,
    编辑框2,    // repository
    透明标签3,
    编辑框3,    // directory in the repository
    按钮1,      // "生成并复制"
    透明标签4,  // the status line
    透明标签5,
    编辑框4,    // version: a commit, tag or branch the link is pinned to
    透明标签6,
    组合框1,    // the CDN's host, or a base typed in
    按钮2,      // "检查链接"
    按钮3,      // "复制播放代码"
};

inline constexpr int kFirstLinkPart = static_cast<int>(LinkPart::透明标签1);
inline constexpr int kLinkPartCount = static_cast<int>(LinkPart::按钮3) - kFirstLinkPart + 1;

}  // namespace torvane
