// Publishing to GitHub, as the batch does it: the checks on 保存目录 (git, a clone, a GitHub origin, a branch),
// the repository's size asked about before a batch, and per video a commit of exactly its playlist and segments,
// pushed, its link pinned to that commit and served by the CDN.
#pragma once

#include <windows.h>

#include <memory>

#include "batch/host.h"
#include "batch/publisher.h"

namespace torvane {

// `window` owns its questions and gets its looks' WM_APP_CAPTURE_ENDED.
std::unique_ptr<Publisher> MakeGitHubPublisher(BatchHost& host, HWND window);

}  // namespace torvane
