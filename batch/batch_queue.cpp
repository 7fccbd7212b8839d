/*
 * Keeps the batch list as rows reached by id, with ids handed out by a counter that only grows.
 * Add and Remove change the rows; Next picks what runs; Percent, HundredthsLeft and SecondsLeft
 * turn row durations into progress. BatchSettings, SettleForStart and SettleFolders fill in each
 * row's settings and folder before a run. WriteQueueFile and ReadQueueFile turn the queue into a
 * tab-separated text and back; the reader is a friend so it can fill rows_ and nextId_ directly.
 * The Cell functions and BatchSummary turn rows into the list's texts.
 */
#include "batch/batch_queue.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "jobs/segment_report.h"
#include "jobs/run_status.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

// The header picks the reader's field count: version 2 rows have 14 fields, version 1 rows have
// 12.
constexpr std::string_view kHeader = "TORVANE-QUEUE 2";
constexpr std::string_view kHeaderV1 = "TORVANE-QUEUE 1";
constexpr size_t kFieldsV1 = 12;
constexpr size_t kFields = 14;
// The 状态 cell's room for a reason, in characters (a CJK character counts one).
constexpr size_t kShortReasonChars = 24;
// What a row of unknown duration weighs when no row's duration is known: a minute.
constexpr long long kUnknownWeight = 6000;

// Maps each state to its word in the file. The writer falls back to "waiting" if a state is
// missing here; the reader rejects any word not listed.
struct StateName {
    RowState state;
    const char* name;
};
constexpr StateName kStates[] = {{RowState::Waiting, "waiting"}, {RowState::Running, "running"},
                                 {RowState::Done, "done"},       {RowState::Failed, "failed"},
                                 {RowState::Skipped, "skipped"}, {RowState::Stopped, "stopped"}};

struct InputName {
    InputKind kind;
    const char* name;
};
constexpr InputName kInputs[] = {{InputKind::Unknown, "unknown"},
                                 {InputKind::Direct, "direct"},
                                 {InputKind::ConvertVideo, "video"},
                                 {InputKind::ConvertAudio, "audio"},
                                 {InputKind::Unreadable, "unreadable"}};

// Empty pieces are kept, so a row whose last field is empty still has its full field count.
// "a\t\tb" gives three pieces, and "" gives one empty piece. The loop runs up to i == size so that
// the last piece is pushed.
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == separator) {
            parts.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// A whole number of at most `max`; none for anything else, a number past `max` included (a value that does not fit
// the row's field is damage, not a value to wrap around).
std::optional<unsigned long long> Number(std::string_view text, unsigned long long max = ULLONG_MAX) {
    // ULLONG_MAX has 20 digits, so a longer text cannot fit, leading zeros included.
    if (text.empty() || text.size() > 20) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Checks for overflow before multiplying. With max = INT_MAX, value 214748364 and digit 8,
        // the limit (2147483647 - 8) / 10 is 214748363, so the text is refused. Digit 7 passes and
        // gives exactly 2147483647.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool SameFile(std::string_view a, std::string_view b) { return SamePathText(a, b); }

// A field as the file can hold it: the separators it uses become spaces.
Text Field(std::string_view text) {
    Text field(text);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return field;
}

// Where the n-th UTF-8 character starts (the end when there are fewer).
size_t CharacterStart(std::string_view text, size_t n) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. In "中文abc" with n = 2,
    // '中' starts at 0 and '文' at 3, so 6 ('a') is returned.
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == n) return at;
    }
    return text.size();
}

}  // namespace

Text BatchVideoName(std::string_view mp4) {
    // An empty result when the TS file name splits into nothing.
    TextList pieces = SplitTsFileName(DeriveTsPath(mp4));
    return pieces.empty() ? Text() : pieces.front();
}

namespace {

// 保存目录 as the start of a path below it: one backslash at its end ("E:\\" as it is); empty stays empty.
Text FolderPrefix(std::string_view saveFolder) {
    // Trimming stops at three characters so that "E:\" keeps its backslash. "D:\out\\" becomes
    // "D:\out", then "D:\out\".
    Text folder(saveFolder);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace

// Example: save folder "D:\out", added "C:\v", mp4 "C:\v\a\b\x.mp4". The file's folder is
// "C:\v\a\b"; the character after "C:\v" is a separator, so "a\b\" is appended, then the video
// name.
Text BatchOutputFolder(std::string_view saveFolder, std::string_view addedFolder, std::string_view mp4) {
    Text folder = FolderPrefix(saveFolder);
    std::string_view added = addedFolder;
    while (added.size() > 3 && (added.back() == '\\' || added.back() == '/')) added.remove_suffix(1);
    // Keeps the folder part of the path without its final character, the separator before the
    // name.
    std::string_view fileFolder = mp4.substr(0, FileNameStart(mp4));
    if (!fileFolder.empty()) fileFolder.remove_suffix(1);
    // The file's folder below the added one, kept as it is.
    if (!added.empty() && fileFolder.size() > added.size() && SamePathText(fileFolder.substr(0, added.size()), added) &&
        (fileFolder[added.size()] == '\\' || fileFolder[added.size()] == '/' || added.back() == '\\'))
        folder += Join({fileFolder.substr(added.size() + (added.back() == '\\' ? 0 : 1)), "\\"});
    // The separator check stops "C:\vid" from matching "C:\video\...". For an added "C:\", which
    // ends in a backslash, no character is skipped.
    return folder + BatchVideoName(mp4);
}

bool IsFullFolder(std::string_view folder) {
    // A drive letter and colon, or a UNC prefix. Relative folders wait for SettleFolders.
    return (folder.size() >= 2 && folder[1] == ':') || StartsWith(folder, "\\\\");
}

bool IsMp4Name(std::string_view path) {
    std::string_view name = path.substr(FileNameStart(path));
    // Needs more than four characters, so a file named only ".mp4" is refused.
    return name.size() > 4 && SamePathText(name.substr(name.size() - 4), ".mp4");
}

BatchRow* BatchQueue::Find(int id) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const BatchRow& r) { return r.id == id; });
    return it == rows_.end() ? nullptr : &*it;
}

// Shares the lookup with the non-const overload.
const BatchRow* BatchQueue::Find(int id) const { return const_cast<BatchQueue*>(this)->Find(id); }

AddResult BatchQueue::Add(const Text& mp4, const Text& outputFolder, const Text& videoName, int* id) {
    // Both checks run against every row, and the first match decides. Paths are compared with
    // SamePathText.
    for (const BatchRow& r : rows_) {
        if (SameFile(r.mp4, mp4)) return AddResult::AlreadyQueued;
        if (SameFile(r.outputFolder, outputFolder)) return AddResult::SameOutput;
    }
    BatchRow row;
    row.id = nextId_++;
    row.mp4 = mp4;
    row.outputFolder = outputFolder;
    row.videoName = videoName;
    rows_.push_back(row);
    if (id) *id = row.id;
    return AddResult::Added;
}

size_t BatchQueue::Remove(const std::vector<int>& ids) {
    size_t before = rows_.size();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const BatchRow& r) {
                                   // A running row stays even when its id is listed, and it is not
                                   // counted in the result.
                                   return r.state != RowState::Running &&
                                          std::find(ids.begin(), ids.end(), r.id) != ids.end();
                               }),
                rows_.end());
    return before - rows_.size();
}

size_t BatchQueue::ClearDone() {
    size_t before = rows_.size();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const BatchRow& r) { return r.state == RowState::Done; }),
                rows_.end());
    return before - rows_.size();
}

std::optional<int> BatchQueue::Next() const {
    // List order decides, so rows run in the order they were added.
    for (const BatchRow& r : rows_)
        if (r.state == RowState::Waiting) return r.id;
    return std::nullopt;
}

bool BatchQueue::Running() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const BatchRow& r) { return r.state == RowState::Running; });
}

namespace {

// Each row's weight: its duration, or the mean of the known ones.
long long Weight(const std::vector<BatchRow>& rows, const BatchRow& row) {
    // Only positive durations count. With known durations 6000 and 12000, a row without one weighs
    // 9000. The mean is an integer division, and it is recomputed over all rows on every call.
    if (row.duration && *row.duration > 0) return *row.duration;
    long long sum = 0, known = 0;
    for (const BatchRow& r : rows)
        if (r.duration && *r.duration > 0) sum += *r.duration, ++known;
    return known ? sum / known : kUnknownWeight;
}

bool Counts(const BatchRow& r) {
    // Failed, skipped and stopped rows are left out of both the total and the part done.
    return r.state == RowState::Done || r.state == RowState::Running || r.state == RowState::Waiting;
}

}  // namespace

std::optional<int> BatchQueue::Percent(std::optional<int> currentPercent) const {
    long long total = 0;
    double done = 0;
    for (const BatchRow& r : rows_) {
        if (!Counts(r)) continue;
        long long w = Weight(rows_, r);
        total += w;
        if (r.state == RowState::Done) done += static_cast<double>(w);
        // The running row adds its share of currentPercent, clamped to 0 to 100; no percent counts
        // as 0.
        if (r.state == RowState::Running) done += static_cast<double>(w) * std::clamp(currentPercent.value_or(0), 0, 100) / 100;
    }
    if (total == 0) return std::nullopt;
    // Example: a done row of 6000, a running row of 6000 at 50 and a waiting row of 12000. The
    // total is 24000 and the part done is 9000, so the result is 37.
    return static_cast<int>(done * 100 / static_cast<double>(total));
}

long long BatchQueue::HundredthsLeft(std::optional<int> currentPercent) const {
    long long left = 0;
    for (const BatchRow& r : rows_) {
        long long w = Weight(rows_, r);
        if (r.state == RowState::Waiting) left += w;
        // A running row of 6000 at 25 percent adds 4500.
        if (r.state == RowState::Running) left += w * (100 - std::clamp(currentPercent.value_or(0), 0, 100)) / 100;
    }
    return left;
}

std::optional<long long> BatchQueue::SecondsLeft(double elapsedSeconds, long long doneHundredths,
                                                 long long leftHundredths) {
    // Example: 120 s spent on 60000 hundredths with 30000 left gives 60 s; the + 0.5 rounds to the
    // nearest second.
    if (doneHundredths <= 0 || elapsedSeconds <= 0) return std::nullopt;
    return static_cast<long long>(elapsedSeconds * static_cast<double>(leftHundredths) /
                                  static_cast<double>(doneHundredths) + 0.5);
}

void BatchQueue::ResetRunning() {
    for (BatchRow& r : rows_)
        if (r.state == RowState::Running) r.state = RowState::Waiting;
}

namespace {

bool Begun(const BatchRow& r) {
    // A nonzero start time marks a row cut off mid-run, which has begun even though it is no
    // longer running.
    return r.settings.Settled() && (r.state == RowState::Done || r.state == RowState::Running || r.started != 0);
}

bool ToRun(const BatchRow& r) { return r.state == RowState::Waiting || r.state == RowState::Stopped; }

}  // namespace

std::optional<RowSettings> BatchQueue::BatchSettings() const {
    // The first row in list order decides, so a later row with other settings does not change the
    // batch's.
    for (const BatchRow& r : rows_)
        if (Begun(r)) return r.settings;
    return std::nullopt;
}

int BatchQueue::UnsettledFolders() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const BatchRow& r) {
        // Only rows still to run are counted, though SettleFolders changes every relative folder.
        return ToRun(r) && !IsFullFolder(r.outputFolder);
    }));
}

int BatchQueue::SettleFolders(std::string_view saveFolder) {
    // Changes nothing when the save folder is not itself a full path.
    if (!IsFullFolder(saveFolder)) return 0;
    int settled = 0;
    for (BatchRow& r : rows_) {
        if (IsFullFolder(r.outputFolder)) continue;
        r.outputFolder = FolderPrefix(saveFolder) + r.outputFolder;
        ++settled;
    }
    return settled;
}

void BatchQueue::SettleForStart(const RowSettings& boxes) {
    std::optional<RowSettings> batch = BatchSettings();
    for (BatchRow& r : rows_) {
        if (!ToRun(r)) continue;
        // A fresh batch overwrites the settings of every row to run. A batch under way fills only
        // the unsettled rows, so a row given settings when it was added keeps them.
        if (!batch)
            r.settings = boxes;
        else if (!r.settings.Settled())
            r.settings = *batch;
    }
}

void BatchQueue::SettleUnsettled(const RowSettings& boxes) {
    for (BatchRow& r : rows_)
        if (!r.settings.Settled()) r.settings = boxes;
}

bool BatchQueue::MixedSettings() const {
    const RowSettings* first = nullptr;
    for (const BatchRow& r : rows_) {
        // Unsettled rows are ignored; each settled row is compared with the first settled one.
        if (!r.settings.Settled()) continue;
        if (first && *first != r.settings) return true;
        if (!first) first = &r.settings;
    }
    return false;
}

Text WriteQueueFile(const BatchQueue& queue) {
    Text out = Join({kHeader, "\r\n"});
    for (const BatchRow& r : queue.rows()) {
        const char* state = "waiting";
        for (const StateName& s : kStates)
            if (s.state == r.state) state = s.name;
        const char* input = "unknown";
        for (const InputName& i : kInputs)
            if (i.kind == r.input) input = i.name;
        // The field order must match the indexes ReadQueueFile reads; an unknown duration is
        // written as "-".
        TextList fields = {state,
                           r.mp4,
                           r.outputFolder,
                           r.videoName,
                           input,
                           r.duration ? std::to_string(*r.duration) : Text("-"),
                           std::to_string(r.segments),
                           std::to_string(r.largest),
                           std::to_string(r.started),
                           r.published ? "1" : "0",
                           Field(r.reason),
                           Field(r.link),
                           Field(r.settings.playlist),
                           Field(r.settings.interval)};
        out += JoinWith(fields, "\t") + "\r\n";
    }
    // The END count lets the reader spot a truncated file.
    return Join({out, "END ", std::to_string(queue.rows().size()), "\r\n"});
}

std::optional<BatchQueue> ReadQueueFile(std::string_view text) {
    BatchQueue queue;
    std::vector<std::string_view> lines = SplitLines(text);
    // An empty text gives an empty queue, not none.
    if (lines.empty()) return queue;
    if (lines[0] != kHeader && lines[0] != kHeaderV1) return std::nullopt;
    size_t fields = lines[0] == kHeader ? kFields : kFieldsV1;
    // The last line counts the rows: a file cut anywhere, even inside a reason, is known for one.
    size_t last = lines.size() - 1;
    while (last > 0 && lines[last].empty()) --last;
    // Trailing empty lines are skipped first. A header with nothing after it, or a last line
    // without "END ", is refused.
    if (last == 0 || !StartsWith(lines[last], "END ")) return std::nullopt;
    auto count = Number(lines[last].substr(4));
    // Example: a header, two rows and "END 2" give last = 3, and the count must equal 3 − 1. An
    // empty line between rows still counts as a row, then fails the field check.
    if (!count || *count != last - 1) return std::nullopt;
    for (size_t i = 1; i < last; ++i) {
        std::vector<std::string_view> f = Split(lines[i], '\t');
        if (f.size() != fields) return std::nullopt;
        BatchRow row;
        auto state = std::find_if(std::begin(kStates), std::end(kStates), [&](const StateName& s) { return f[0] == s.name; });
        auto input = std::find_if(std::begin(kInputs), std::end(kInputs), [&](const InputName& k) { return f[4] == k.name; });
        // Segments are capped at INT_MAX because they are stored as int.
        auto segments = Number(f[6], INT_MAX), largest = Number(f[7]), started = Number(f[8]);
        std::optional<unsigned long long> duration =
            f[5] == "-" ? std::optional<unsigned long long>(0) : Number(f[5], LLONG_MAX);
        // The mp4 and output folder must not be empty, and "published" must be exactly "0" or "1".
        // The video name, reason and link may be empty.
        if (state == std::end(kStates) || input == std::end(kInputs) || !segments || !largest || !started || !duration ||
            f[1].empty() || f[2].empty() || (f[9] != "0" && f[9] != "1"))
            return std::nullopt;
        // Ids are numbered from 1 again on each read, so they do not carry over between sessions.
        row.id = queue.nextId_++;
        row.state = state->state;
        row.mp4 = Text(f[1]);
        row.outputFolder = Text(f[2]);
        row.videoName = Text(f[3]);
        row.input = input->kind;
        if (f[5] != "-") row.duration = static_cast<long long>(*duration);
        row.segments = static_cast<int>(*segments);
        row.largest = *largest;
        row.started = *started;
        row.published = f[9] == "1";
        row.reason = Text(f[10]);
        row.link = Text(f[11]);
        // Version 1 rows keep empty settings, which count as unsettled.
        if (fields == kFields) row.settings = {Text(f[12]), Text(f[13])};
        queue.rows_.push_back(row);
    }
    return queue;
}

Text InputCell(InputKind kind) {
    switch (kind) {
    case InputKind::Unknown: return u8"读取中…";
    case InputKind::Direct: return u8"直接切片";
    case InputKind::ConvertVideo: return u8"转码视频";
    case InputKind::ConvertAudio: return u8"转码声音";
    case InputKind::Unreadable: return u8"无法读取";
    }
    return "";
}

Text DurationCell(std::optional<long long> hundredths) { return hundredths ? ClockText(*hundredths) : Text(); }

Text StateCell(const BatchRow& row, std::optional<int> percent, bool publishing) {
    switch (row.state) {
    case RowState::Waiting: return u8"等待";
    case RowState::Running: return percent ? Join({u8"运行中 ", std::to_string(*percent), "%"}) : Text(u8"运行中");
    case RowState::Done:
        // A done row shows plain "完成" when it was published, or when the batch does not publish
        // and there is no reason. Publishing with no reason gives "完成（未发布）".
        if (row.published || (!publishing && row.reason.empty())) return u8"完成";
        return row.reason.empty() ? Text(u8"完成（未发布）") : Join({u8"完成（未发布）：", ShortReason(row.reason)});
    case RowState::Failed: return Join({u8"失败：", row.reason});
    case RowState::Skipped: return u8"已跳过";
    case RowState::Stopped: return u8"已停止";
    }
    return "";
}

Text SegmentsCell(const BatchRow& row) {
    if (row.state != RowState::Done) return "";
    // The size advice of "2.切片", in the row: an unattended batch shows no notice per video.
    Text over = row.largest > kCdnFileLimit ? Text(u8"（超过 20 MB，jsDelivr 不分发，请缩短切片间隔或转码）") : Text();
    return Join({std::to_string(row.segments), u8" 个，最大 ", MegaBytes(row.largest), " MB", over});
}

Text SubtitlesCell(const BatchRow& row) {
    return row.state == RowState::Done ? row.subtitles : Text();
}

Text OutputCell(const BatchRow& row, bool mixed) {
    // Settings are appended only when rows differ and this row is settled.
    if (!mixed || !row.settings.Settled()) return row.outputFolder;
    return Join({row.outputFolder, u8"（", row.settings.playlist, u8".m3u8，", row.settings.interval, u8" 秒）"});
}

Text ShortReason(std::string_view reason) {
    std::string_view what = reason;
    size_t ask = what.find(u8"，请");
    // Keeps "请" by dropping only the "，". For example, "推送失败，请登录：运行 x" becomes "请登录：运行 x", which
    // the next step cuts to "请登录".
    if (ask != std::string_view::npos) what.remove_prefix(ask + std::string_view(u8"，").size());
    size_t how = what.find(u8"：");
    if (StartsWith(what, u8"请") && how != std::string_view::npos) what = what.substr(0, how);
    size_t cut = CharacterStart(what, kShortReasonChars);
    // Longer texts are cut at 24 characters, not bytes, and end in "…".
    return cut < what.size() ? Join({what.substr(0, cut), u8"…"}) : Text(what);
}

Text RowDetails(const BatchRow& row) {
    // Matches the rows whose 状态 cell can carry a reason, so the tooltip gives the whole text.
    if (row.state == RowState::Failed || (row.state == RowState::Done && !row.published)) return row.reason;
    return "";
}

Text BatchSummary(const BatchQueue& queue) {
    int done = 0, failed = 0, skipped = 0;
    Text failures;
    for (const BatchRow& r : queue.rows()) {
        if (r.state == RowState::Done) ++done;
        if (r.state == RowState::Skipped) ++skipped;
        if (r.state == RowState::Failed) {
            ++failed;
            // Each failure goes on its own line, with just the file name and the whole reason.
            failures += Join({"\r\n", std::string_view(r.mp4).substr(FileNameStart(r.mp4)), u8"：", r.reason});
        }
    }
    return Join({u8"批量完成：成功 ", std::to_string(done), u8" 个，失败 ", std::to_string(failed), u8" 个，跳过 ",
                 std::to_string(skipped), u8" 个", failures});
}

}  // namespace torvane
