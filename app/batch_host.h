// The main window as the batch window's host: its boxes, its run box, pz.ini and the queue file beside the
// program. app/ opens the batch window and hands it drops; the batch window itself lives in batch/.
#pragma once

#include "common/text.h"

namespace torvane {

class MainWindow;

// Opens the batch window with these paths (MP4s and folders; none: as it is).
void OpenBatch(MainWindow& window, const TextList& paths);
// At start: opens the batch window when its queue has videos still to run.
void OpenBatchIfQueued(MainWindow& window);

}  // namespace torvane
