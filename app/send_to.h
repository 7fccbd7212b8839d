// Torvane in Explorer's 发送到 (Send To) menu: a shortcut to this torvane.exe in the user's SendTo folder, which
// Explorer starts with the selected files on its command line.
#pragma once

namespace torvane {

// Whether the SendTo folder holds Torvane's shortcut, pointing at this torvane.exe.
bool SendToHasTorvane();
// Adds the shortcut (or points it at this torvane.exe again), or removes it; a notice when it cannot.
void SetSendTo(bool add);

}  // namespace torvane
