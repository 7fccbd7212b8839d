// The batch queue file, which someone may edit, an older copy may have written, or a crash may have cut short.
// What reads as a queue must write back and read again as the same file.
#include "batch/batch_queue.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto queue = ReadQueueFile(fuzz::Bytes(data, size));
    if (!queue) return 0;
    Text written = WriteQueueFile(*queue);
    auto again = ReadQueueFile(written);
    if (!again || WriteQueueFile(*again) != written) __builtin_trap();
    for (const BatchRow& row : queue->rows()) {
        (void)StateCell(row, 50);
        (void)SegmentsCell(row);
        (void)OutputCell(row, true);
        (void)RowDetails(row);
        (void)DurationCell(row.duration);
        (void)ShortReason(row.reason);
    }
    (void)BatchSummary(*queue);
    (void)queue->Percent(50);
    (void)queue->HundredthsLeft(50);
    return 0;
}
