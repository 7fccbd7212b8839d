// The right-click menu's "生成jsd" and "发布到GitHub": the link window, and publishing the segments with the
// user's own Git, after which the link window opens filled with the pushed commit.
#pragma once

namespace torvane {

class MainWindow;

// "生成jsd": the link window with the user, repository and CDN last used and the output folder's name; what it
// composed is remembered in pz.ini.
void OpenLinkFromMenu(MainWindow& window);

// "发布到GitHub".
void OnPublishClicked(MainWindow& window);

}  // namespace torvane
