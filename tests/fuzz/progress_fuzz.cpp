// ffmpeg's progress (Duration:, time=) and rclone's JSON statistics, line by line as the run box's reader cuts
// them from the pipe.
#include <vector>

#include "console/console_lines.h"
#include "console/run_progress.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view output = fuzz::Bytes(data, size);
    (void)ParseFfmpegTime(output);
    (void)ReadRcloneStats(output);
    ProgressTracker tracker;
    OemCodePage ascii{[](unsigned char) { return false; },
                      [](std::string_view bytes) { return std::u16string(bytes.begin(), bytes.end()); }};
    LineSplitter splitter(ascii, 1 << 20);
    std::vector<ConsoleLine> lines;
    splitter.Feed(output, lines, [&](std::string_view line) {
        if (line.size() > LineSplitter::kMaxLineBytes) __builtin_trap();  // a line handed on is bounded
        tracker.OnLine(line);
    });
    splitter.Finish(lines);
    if (auto percent = tracker.Percent(); percent && (*percent < 0 || *percent > 100)) __builtin_trap();
    return 0;
}
