// The buttons of step 4, "1.TS" and "2.切片": the checks a user's boxes must pass, the look at the MP4 and the
// question before a slow conversion; then the main window runs the job that jobs/ describes.
#pragma once

namespace torvane {

class MainWindow;

void OnTsClicked(MainWindow& window);
void OnSegmentClicked(MainWindow& window);

}  // namespace torvane
