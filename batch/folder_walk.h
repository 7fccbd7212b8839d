// The MP4s of a folder added to the batch, its subfolders too.
#pragma once

#include "common/text.h"

namespace torvane {

// Every MP4 in `folder` and its subfolders, in name order folder by folder; a junction or a symbolic link is not
// followed, so a link that loops back ends nowhere. `others` counts the other files met.
void FindMp4s(const Text& folder, TextList& mp4s, int& others);

}  // namespace torvane
