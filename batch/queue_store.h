// The queue kept in its file beside the program (batch.queue): written whole and put in place, read back at
// start. The file's format is batch_queue's; this is where it meets the disk.
#pragma once

#include <cstdint>
#include <optional>

#include "batch/batch_queue.h"

namespace torvane {

// The file as this program last read or wrote it, so that a file someone else wrote since is noticed.
struct QueueStamp {
    bool exists = false;
    uint64_t written = 0;  // its last write time (a FILETIME)
    uint64_t size = 0;
    bool operator==(const QueueStamp& o) const { return exists == o.exists && written == o.written && size == o.size; }
};

// Written whole beside the file, then put in its place: a crash never leaves half a queue. False when it could
// not be written (the file keeps its last good content). A file that is no longer as `stamp` says was written
// by someone else: it is moved to `aside` (<file>.changed) first, never overwritten unseen. `stamp` then holds
// the file as written.
bool SaveQueue(const Text& file, const BatchQueue& queue, QueueStamp& stamp, Text& aside);

// A queue of thousands of rows takes a megabyte; a file past this bound is set aside unread, as a damaged one is.
inline constexpr size_t kQueueFileLimit = 16 * 1048576;

struct StoredQueue {
    bool found = false;  // there was a file
    Text damagedAside;   // it did not read as a queue, and was moved here (empty: it read, or was not there)
    bool tooLarge = false;  // it was set aside for its size, past kQueueFileLimit
    BatchQueue queue;    // what it held; empty when not found or damaged
    QueueStamp stamp;    // the file as it was read
};
// The queue of the last session. A damaged file is moved aside, so that the next save does not lose it.
StoredQueue LoadQueue(const Text& file);

// Whether the queue file holds rows still to run: the window then opens at start.
bool QueueHasWork(const Text& file);

}  // namespace torvane
