/*
 * Saves and loads the batch queue file, guarding against a file changed elsewhere and against
 * content that is too large or unreadable. A QueueStamp (existence, last write time, size) is
 * taken when the file is loaded and after each save. SaveQueue compares it with the file on disk
 * and moves a differing file aside to ".changed" before writing. LoadQueue moves a file that is
 * too large or fails to parse aside to ".damaged". QueueHasWork only reads.
 */
#include "batch/queue_store.h"

#include <windows.h>

#include <algorithm>

#include "common/encoding.h"
#include "common/handle.h"
#include "common/ui.h"
#include "jobs/selection.h"

namespace torvane {

namespace {

// The file up to kQueueFileLimit and one byte more, which tells that it is larger.
Text ReadBoundedFile(const Text& path, bool& found) {
    UniqueHandle h(
        CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    found = static_cast<bool>(h);
    Text text;
    if (!found) return text;
    char buffer[65536];
    DWORD got = 0;
    // Stops once the text exceeds the limit, and each append is trimmed so the text never exceeds
    // the limit by more than one byte. With a limit of 100 and 90 bytes held, a 65536-byte read
    // appends 11 bytes and the loop ends.
    while (text.size() <= kQueueFileLimit && ReadFile(h.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, std::min<size_t>(got, kQueueFileLimit + 1 - text.size()));
    return text;
}

QueueStamp StampOf(const Text& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    QueueStamp stamp;
    // A missing file yields a stamp with exists false.
    if (!GetFileAttributesExW(WidePath(file).c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

}  // namespace

bool SaveQueue(const Text& file, const BatchQueue& queue, QueueStamp& stamp, Text& aside) {
    aside.clear();
    // The file is moved aside only if it changed since our last stamp and is still there.
    if (!(StampOf(file) == stamp) && EntryExists(file)) {
        aside = Join({file, ".changed"});
        if (!MoveFileExW(WidePath(file).c_str(), WidePath(aside).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            // Kept where it is, unwritten: the next save tries again.
            aside.clear();
            return false;
        }
    }
    if (WriteWholeFile(file, WriteQueueFile(queue))) {
        // Restamped so that the next save sees this write as our own.
        stamp = StampOf(file);
        return true;
    }
    return false;
}

StoredQueue LoadQueue(const Text& file) {
    StoredQueue stored;
    stored.stamp = StampOf(file);
    Text text = ReadBoundedFile(file, stored.found);
    if (!stored.found) return stored;
    stored.tooLarge = text.size() > kQueueFileLimit;
    if (auto queue = stored.tooLarge ? std::nullopt : ReadQueueFile(text)) {
        stored.queue = std::move(*queue);
        return stored;
    }
    stored.damagedAside = Join({file, ".damaged"});
    MoveFileExW(WidePath(file).c_str(), WidePath(stored.damagedAside).c_str(), MOVEFILE_REPLACE_EXISTING);
    // After the move the file is normally gone, so the next save finds no file to set aside and
    // simply writes.
    stored.stamp = StampOf(file);
    return stored;
}

bool QueueHasWork(const Text& file) {
    bool found = false;
    Text text = ReadBoundedFile(file, found);
    // A file over the limit or unreadable counts as having no work.
    auto queue = found && text.size() <= kQueueFileLimit ? ReadQueueFile(text) : std::nullopt;
    if (!queue) return false;
    return std::any_of(queue->rows().begin(), queue->rows().end(), [](const BatchRow& r) {
        return r.state == RowState::Waiting || r.state == RowState::Running || r.state == RowState::Stopped;
    });
}

}  // namespace torvane
