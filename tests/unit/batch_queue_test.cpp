#include "batch/batch_queue.h"

#include <gtest/gtest.h>

#include "jobs/job_commands.h"

using namespace torvane;

// Where each video goes: the save folder and the video name, and for a folder added, the file's folder below it.
TEST(BatchOutputFolder, MirrorsTheFoldersBelowTheAddedOne) {
    struct Case {
        const char *save, *added, *mp4, *folder;
    } cases[] = {
        {"E:\\out", "", "D:\\v\\lesson 1.mp4", "E:\\out\\lesson 1"},
        {"E:\\out\\", "", "D:\\v\\lesson 1.mp4", "E:\\out\\lesson 1"},
        {"E:\\", "", "D:\\v\\a.b.MP4", "E:\\a"},
        {"E:\\out", "D:\\course", "D:\\course\\a.mp4", "E:\\out\\a"},
        {"E:\\out", "D:\\course", "D:\\course\\week 1\\a.mp4", "E:\\out\\week 1\\a"},
        {"E:\\out", "D:\\course\\", "D:\\course\\week 1\\day 2\\a.mp4", "E:\\out\\week 1\\day 2\\a"},
        {"E:\\out", "d:\\COURSE", "D:\\course\\week 1\\a.mp4", "E:\\out\\week 1\\a"},
        {"E:\\out", "D:\\", "D:\\week 1\\a.mp4", "E:\\out\\week 1\\a"},
        {"E:\\out", "D:\\course", "D:\\course2\\a.mp4", "E:\\out\\a"},  // not below it
        {u8"E:\\输出🎞", u8"D:\\下载🎬", u8"D:\\下载🎬\\第1周\\旅行🎉 vlog.mp4", u8"E:\\输出🎞\\第1周\\旅行🎉 vlog"},
    };
    for (const Case& c : cases) EXPECT_EQ(BatchOutputFolder(c.save, c.added, c.mp4), c.folder) << c.mp4;
    EXPECT_TRUE(IsMp4Name("D:\\v\\a.MP4"));
    // Before any 保存目录: the folder below it, to be put under it later.
    EXPECT_EQ(BatchOutputFolder("", "D:\\course", "D:\\course\\week 1\\a.b.mp4"), "week 1\\a");
    EXPECT_EQ(BatchOutputFolder("", "", "D:\\v\\a.mp4"), "a");
    EXPECT_FALSE(IsMp4Name("D:\\v\\a.mp4.txt"));
    EXPECT_FALSE(IsMp4Name("D:\\v.mp4\\notes"));
}

// A file is queued once; two rows never write one folder; a running row stays.
TEST(BatchQueue, AddRemoveAndWhatRunsNext) {
    BatchQueue q;
    int a = 0, b = 0;
    EXPECT_EQ(q.Add("D:\\v\\a.mp4", "E:\\out\\a", "a", &a), AddResult::Added);
    EXPECT_EQ(q.Add("d:\\V\\A.MP4", "E:\\out\\a2", "a"), AddResult::AlreadyQueued);
    EXPECT_EQ(q.Add("D:\\w\\a.mp4", "E:\\OUT\\a", "a"), AddResult::SameOutput);
    EXPECT_EQ(q.Add("D:\\v\\b.mp4", "E:\\out\\b", "b", &b), AddResult::Added);
    EXPECT_EQ(q.Next(), std::optional<int>(a));
    q.Find(a)->state = RowState::Running;
    EXPECT_EQ(q.Next(), std::optional<int>(b));
    EXPECT_EQ(q.Remove({a, b}), 1u);  // not the running one
    EXPECT_EQ(q.rows().size(), 1u);
    q.Find(a)->state = RowState::Done;
    EXPECT_EQ(q.Next(), std::nullopt);
    EXPECT_EQ(q.ClearDone(), 1u);
    EXPECT_TRUE(q.rows().empty());
}

// The batch's percent is weighted by duration; the time left comes from how long the done part took.
TEST(BatchQueue, PercentAndTimeLeft) {
    BatchQueue q;
    int ids[3];
    const long long durations[3] = {6000, 3000, 1000};  // a minute, 30 s, 10 s
    for (int i = 0; i < 3; ++i) {
        q.Add("D:\\v\\" + std::to_string(i) + ".mp4", "E:\\o\\" + std::to_string(i), std::to_string(i), &ids[i]);
        q.Find(ids[i])->duration = durations[i];
    }
    EXPECT_EQ(q.Percent(std::nullopt), std::optional<int>(0));
    q.Find(ids[0])->state = RowState::Done;
    q.Find(ids[1])->state = RowState::Running;
    EXPECT_EQ(q.Percent(50), std::optional<int>(75));  // (6000 + 1500) / 10000
    EXPECT_EQ(q.HundredthsLeft(50), 2500);
    EXPECT_EQ(BatchQueue::SecondsLeft(120, 6000, 2500), std::optional<long long>(50));
    EXPECT_EQ(BatchQueue::SecondsLeft(0, 0, 2500), std::nullopt);
    // Failed and skipped rows are out of the sum; a row of unknown duration weighs as the mean of the others.
    q.Find(ids[2])->state = RowState::Failed;
    EXPECT_EQ(q.Percent(0), std::optional<int>(66));
    q.Find(ids[2])->state = RowState::Waiting;
    q.Find(ids[2])->duration.reset();
    EXPECT_EQ(q.Percent(0), std::optional<int>(6000 * 100 / (6000 + 3000 + 4500)));
}

// The queue file: what is written reads back; damaged text is no queue.
TEST(QueueFile, WrittenWholeAndDamageRefused) {
    BatchQueue q;
    int a = 0, b = 0;
    q.Add(u8"D:\\下载🎬\\旅行🎉 vlog.mp4", u8"E:\\out\\旅行🎉 vlog", u8"旅行🎉 vlog", &a);
    q.Add("D:\\v\\b.mp4", "E:\\out\\b", "b", &b);
    BatchRow& done = *q.Find(a);
    done.state = RowState::Done;
    done.input = InputKind::ConvertVideo;
    done.duration = 123456;
    done.segments = 31;
    done.largest = 5 * 1048576;
    q.Find(b)->state = RowState::Failed;
    q.Find(b)->reason = u8"ffmpeg 退出码 1";
    q.Find(b)->started = 133000000000000000ULL;
    done.published = true;
    done.link = "https://cdn.jsdelivr.net/gh/u/r@0123/v/playlist.m3u8";
    done.settings = {u8"索引 index", "4"};
    Text file = WriteQueueFile(q);
    EXPECT_EQ(file.rfind("TORVANE-QUEUE 2\r\n", 0), 0u);
    auto read = ReadQueueFile(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->rows().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const BatchRow &x = q.rows()[i], &y = read->rows()[i];
        EXPECT_EQ(y.mp4, x.mp4);
        EXPECT_EQ(y.outputFolder, x.outputFolder);
        EXPECT_EQ(y.videoName, x.videoName);
        EXPECT_EQ(y.state, x.state);
        EXPECT_EQ(y.input, x.input);
        EXPECT_EQ(y.duration, x.duration);
        EXPECT_EQ(y.segments, x.segments);
        EXPECT_EQ(y.largest, x.largest);
        EXPECT_EQ(y.started, x.started);
        EXPECT_EQ(y.reason, x.reason);
        EXPECT_EQ(y.published, x.published);
        EXPECT_EQ(y.link, x.link);
        EXPECT_EQ(y.settings, x.settings);
    }
    EXPECT_EQ(WriteQueueFile(*read), file);

    // A tab or a line break in a reason (a note of ffmpeg's) would split the row: it is kept as a space.
    q.Find(b)->reason = u8"结果不完整；a\tb\r\nc";
    read = ReadQueueFile(WriteQueueFile(q));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows()[1].reason, u8"结果不完整；a b  c");

    struct Damaged {
        const char* name;
        Text text;
    } damaged[] = {
        {"another file", "[PEIZHI]\r\n"},
        {"cut in a line", file.substr(0, file.size() - 12)},
        {"no count of its rows", "TORVANE-QUEUE 1\r\nwaiting\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\r\n"},
        {"a row too few", "TORVANE-QUEUE 1\r\nwaiting\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\r\nEND 2\r\n"},
        {"an unknown state", "TORVANE-QUEUE 1\r\nsleeping\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"a number that is none", "TORVANE-QUEUE 1\r\ndone\tD:\\a.mp4\tE:\\a\ta\tdirect\tx\t0\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"no file", "TORVANE-QUEUE 1\r\nwaiting\t\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"a version 1 row in a version 2 file",
         "TORVANE-QUEUE 2\r\nwaiting\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"a version 2 row in a version 1 file",
         "TORVANE-QUEUE 1\r\nwaiting\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t0\t0\t0\t\t\tindex\t4\r\nEND 1\r\n"},
        {"a version to come", "TORVANE-QUEUE 3\r\nEND 0\r\n"},
        // Found by fuzzing: numbers past their field's range were cut down (a count of segments to an int, a
        // duration to a negative one, 20 digits past 64 bits) and written back as other numbers.
        {"segments past an int", "TORVANE-QUEUE 1\r\ndone\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t9000748898422\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"a duration past a long long",
         "TORVANE-QUEUE 1\r\ndone\tD:\\a.mp4\tE:\\a\ta\tdirect\t9300000000000000000\t0\t0\t0\t0\t\t\r\nEND 1\r\n"},
        {"20 digits past 64 bits",
         "TORVANE-QUEUE 1\r\ndone\tD:\\a.mp4\tE:\\a\ta\tdirect\t-\t0\t99999999999999999999\t0\t0\t\t\r\nEND 1\r\n"},
    };
    for (const Damaged& d : damaged) EXPECT_EQ(ReadQueueFile(d.text), std::nullopt) << d.name;
    auto empty = ReadQueueFile("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->rows().empty());

    read->Find(read->rows()[1].id)->state = RowState::Running;
    read->ResetRunning();
    EXPECT_EQ(read->rows()[1].state, RowState::Waiting);
}

// A file of the version before keeps being read: its rows come back as they were, without settings, and take
// the boxes' values as they always did.
TEST(QueueFile, AnOlderFileIsStillRead) {
    auto q = ReadQueueFile("TORVANE-QUEUE 1\r\n"
                           "done\tD:\\v\\a.mp4\tE:\\o\\a\ta\tdirect\t1500\t2\t900\t0\t1\t\thttps://x/a/playlist.m3u8\r\n"
                           "running\tD:\\v\\b.mp4\tE:\\o\\b\tb\tvideo\t-\t0\t0\t7\t0\t\t\r\n"
                           "END 2\r\n");
    ASSERT_TRUE(q);
    ASSERT_EQ(q->rows().size(), 2u);
    EXPECT_EQ(q->rows()[0].state, RowState::Done);
    EXPECT_TRUE(q->rows()[0].published);
    EXPECT_EQ(q->rows()[1].started, 7u);
    EXPECT_FALSE(q->rows()[0].settings.Settled());
    q->SettleUnsettled({"playlist", "10"});
    for (const BatchRow& r : q->rows()) EXPECT_EQ(r.settings, (RowSettings{"playlist", "10"})) << r.mp4;
    EXPECT_EQ(ReadQueueFile(WriteQueueFile(*q))->rows()[1].settings, (RowSettings{"playlist", "10"}));
}

// Which settings the rows to run take at 开始, and the rows added to a batch under way.
TEST(BatchQueue, RowsKeepTheSettingsOfTheirBatch) {
    const RowSettings boxes{"playlist", "10"}, first{"index", "4"};
    struct Case {
        const char* name;
        RowState aState;      // the first row, settled with `first`
        uint64_t aStarted;
        bool fresh;           // whether a 开始 now takes the boxes
    } cases[] = {
        {"nothing begun", RowState::Waiting, 0, true},
        {"one done", RowState::Done, 0, false},
        {"one running", RowState::Running, 5, false},
        {"cut off by a crash, waiting again", RowState::Waiting, 5, false},
        {"failed while it ran", RowState::Failed, 5, false},
        {"failed before it ran", RowState::Failed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchQueue q;
        int a = 0, b = 0, d = 0;
        q.Add("D:\\v\\a.mp4", "E:\\a", "a", &a);
        q.Add("D:\\v\\b.mp4", "E:\\b", "b", &b);
        q.Find(a)->state = c.aState;
        q.Find(a)->started = c.aStarted;
        q.Find(a)->settings = first;
        q.Find(b)->settings = first;
        EXPECT_EQ(q.BatchSettings().has_value(), !c.fresh);
        // Added meanwhile, as the window adds: with the batch's settings when there is one.
        q.Add("D:\\v\\d.mp4", "E:\\d", "d", &d);
        if (auto batch = q.BatchSettings()) q.Find(d)->settings = *batch;
        q.SettleForStart(boxes);
        EXPECT_EQ(q.Find(b)->settings, c.fresh ? boxes : first);
        EXPECT_EQ(q.Find(d)->settings, c.fresh ? boxes : first);
        EXPECT_EQ(q.Find(a)->settings, c.aState == RowState::Waiting && c.fresh ? boxes : first);
        EXPECT_FALSE(q.MixedSettings() && c.aState == RowState::Waiting);
    }
    // A row with settings of its own keeps them in a batch under way; the list then says so.
    BatchQueue q;
    int a = 0, b = 0, d = 0;
    q.Add("D:\\v\\a.mp4", "E:\\a", "a", &a);
    q.Add("D:\\v\\b.mp4", "E:\\b", "b", &b);
    q.Add("D:\\v\\d.mp4", "E:\\d", "d", &d);
    q.Find(a)->state = RowState::Done;
    q.Find(a)->settings = first;
    q.Find(b)->settings = boxes;
    q.SettleForStart(RowSettings{"other", "6"});
    EXPECT_EQ(q.Find(b)->settings, boxes);
    EXPECT_EQ(q.Find(d)->settings, first);
    EXPECT_TRUE(q.MixedSettings());
    EXPECT_EQ(OutputCell(*q.Find(a), true), u8"E:\\a（index.m3u8，4 秒）");
    EXPECT_EQ(OutputCell(*q.Find(a), false), "E:\\a");
}

// A row done but not published says why in 状态, in a few words; its tooltip holds the whole advice.
TEST(BatchCells, WhyARowWasNotPublished) {
    struct Case {
        const char *reason, *cell;
    } cases[] = {
        {u8"远程仓库有本地没有的提交，请先拉取(git pull)再发布", u8"完成（未发布）：请先拉取(git pull)再发布"},
        {u8"请先设置Git用户名和邮箱：git config --global user.name/user.email", u8"完成（未发布）：请先设置Git用户名和邮箱"},
        {u8"请先登录GitHub：用 Git Credential Manager 或 GitHub Desktop 登录一次", u8"完成（未发布）：请先登录GitHub"},
        {u8"有切片超过100 MB，GitHub会拒绝推送", u8"完成（未发布）：有切片超过100 MB，GitHub会拒绝推送"},
        {u8"fatal: unable to access 'https://github.com/u/r.git/': Could not resolve host",
         u8"完成（未发布）：fatal: unable to access …"},
    };
    for (const Case& c : cases) {
        BatchRow row;
        row.state = RowState::Done;
        row.reason = c.reason;
        EXPECT_EQ(StateCell(row, std::nullopt, true), c.cell) << c.reason;
        EXPECT_EQ(StateCell(row, std::nullopt, false), c.cell) << "said also once publishing is unchecked";
        EXPECT_EQ(RowDetails(row), c.reason);
        row.published = true;
        EXPECT_EQ(StateCell(row, std::nullopt, true), u8"完成");
        EXPECT_EQ(RowDetails(row), "");
    }
}

TEST(BatchCells, WhatTheListShows) {
    BatchRow row;
    EXPECT_EQ(StateCell(row, std::nullopt), u8"等待");
    row.state = RowState::Running;
    EXPECT_EQ(StateCell(row, 45), u8"运行中 45%");
    row.state = RowState::Failed;
    row.reason = u8"输入文件不完整";
    EXPECT_EQ(StateCell(row, std::nullopt), u8"失败：输入文件不完整");
    row.state = RowState::Done;
    row.reason.clear();
    row.segments = 12;
    row.largest = 3 * 1048576 / 2;
    EXPECT_EQ(SegmentsCell(row), u8"12 个，最大 1.5 MB");
    BatchRow big = row;
    big.largest = 30 * 1048576;
    EXPECT_EQ(SegmentsCell(big), u8"12 个，最大 30.0 MB（超过 20 MB，jsDelivr 不分发，请缩短切片间隔或转码）");
    BatchRow subtitled = row;
    subtitled.subtitles = u8"简体中文、English";
    EXPECT_EQ(SegmentsCell(subtitled), u8"12 个，最大 1.5 MB");
    EXPECT_EQ(SubtitlesCell(subtitled), u8"简体中文、English");
    subtitled.state = RowState::Running;
    EXPECT_EQ(SubtitlesCell(subtitled), "");
    EXPECT_EQ(StateCell(row, std::nullopt, true), u8"完成（未发布）");
    row.published = true;
    EXPECT_EQ(StateCell(row, std::nullopt, true), u8"完成");
    EXPECT_EQ(DurationCell(366000), "1:01:00");
    EXPECT_EQ(InputCell(InputKind::ConvertAudio), u8"转码声音");

    BatchQueue q;
    int a = 0, b = 0, c = 0;
    q.Add("D:\\v\\a.mp4", "E:\\a", "a", &a);
    q.Add("D:\\v\\b.mp4", "E:\\b", "b", &b);
    q.Add("D:\\v\\c.mp4", "E:\\c", "c", &c);
    q.Find(a)->state = RowState::Done;
    q.Find(b)->state = RowState::Failed;
    q.Find(b)->reason = u8"无法读取视频";
    q.Find(c)->state = RowState::Skipped;
    EXPECT_EQ(BatchSummary(q), u8"批量完成：成功 1 个，失败 1 个，跳过 1 个\r\nb.mp4：无法读取视频");
}

// One pass from the MP4 to the segments: the streams as "1.TS" plans them, the outputs as "2.切片" has them.
TEST(ComposeOnePassCommand, ForEachPlan) {
    TsPlan copy;
    copy.video = copy.audio = StreamAction::Copy;
    TsPlan convert = copy;
    convert.video = StreamAction::Convert;
    convert.keyframeSeconds = 4;
    convert.maxRateKbps = 30051;
    TsPlan mapped = copy;
    mapped.mapStreams = true;
    mapped.videoIndex = 1;
    mapped.audioIndex = 2;
    const Text x264 = "-vcodec libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt yuv420p -maxrate 30051k "
                      "-bufsize 30051k -force_key_frames \"expr:gte(t,n_forced*4)\"";
    const Text outputs = " -f segment -segment_list \"E:\\my out\\a\\playlist.m3u8\" -segment_time 4 "
                         "\"E:\\my out\\a\\a%03d.ts\"";
    struct Case {
        const char* name;
        TsPlan plan;
        std::optional<Text> command;
    } cases[] = {
        {"copied", copy, "ffmpeg -i D:\\v\\a.mp4 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb" + outputs},
        {"converted", convert, "ffmpeg -i D:\\v\\a.mp4 " + x264 + " -acodec copy" + outputs},
        {"cover art left out", mapped,
         "ffmpeg -i D:\\v\\a.mp4 -map 0:1 -map 0:2 -vcodec copy -acodec copy -bsf:v h264_mp4toannexb" + outputs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeOnePassCommand("D:\\v\\a.mp4", "E:\\my out\\a", "playlist", "4", "a", c.plan), c.command)
            << c.name;
    EXPECT_EQ(ComposeOnePassCommand("D:\\v\\a\"b.mp4", "E:\\o", "playlist", "4", "a", copy), std::nullopt);
    auto variable = ComposeOnePassCommand("D:\\v\\%PATH%.mp4", "E:\\o", "playlist", "4", "%PATH%", copy);
    ASSERT_TRUE(variable);
    EXPECT_TRUE(ExpandsVariable(*variable, [](std::string_view n) { return n == "PATH"; }));
}

// The arguments as a program built with the Microsoft C library splits them (ffmpeg for Windows is one): runs of
// backslashes before a quote are halved, quotes toggle, blanks outside quotes separate.
std::vector<Text> SplitLikeTheCLibrary(std::string_view line) {
    std::vector<Text> args;
    Text arg;
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == '\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == '\\') ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(n / 2, '\\');
                if (n % 2) arg += '"', ++i;
            } else {
                arg.append(n, '\\');
            }
            any = true;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) args.push_back(arg);
            arg.clear();
            any = false;
        } else {
            arg += c;
            any = true;
        }
        ++i;
    }
    if (any) args.push_back(arg);
    return args;
}

// A batch video runs ffmpeg.exe itself: the one-pass command's arguments reach it as cmd.exe would pass them,
// whatever the names hold.
TEST(FfmpegStep, RunsTheCommandWithoutAnInterpreter) {
    TsPlan copy;
    copy.video = copy.audio = StreamAction::Copy;
    auto command = ComposeOnePassCommand("D:\\v\\a&b ^c (1).mp4", "E:\\my out\\x;y", "play list", "4", "a&b ^c (1)",
                                         copy);
    ASSERT_TRUE(command);
    auto step = FfmpegStep("C:\\ffmpeg\\bin\\", *command);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->program, "C:\\ffmpeg\\bin\\ffmpeg.exe");
    EXPECT_EQ(step->shown, "C:\\ffmpeg\\bin>" + *command);
    EXPECT_EQ(SplitLikeTheCLibrary(step->arguments),
              (std::vector<Text>{"-i", "D:\\v\\a&b ^c (1).mp4", "-vcodec", "copy", "-acodec", "copy", "-bsf:v",
                                 "h264_mp4toannexb", "-f", "segment", "-segment_list",
                                 "E:\\my out\\x;y\\play list.m3u8", "-segment_time", "4",
                                 "E:\\my out\\x;y\\a&b ^c (1)%03d.ts"}));

    struct Case {
        const char *folder, *command, *program, *shown;
    } cases[] = {
        {"D:\\", "ffmpeg -i a.mp4", "D:\\ffmpeg.exe", "D:\\>ffmpeg -i a.mp4"},
        {"D:\\tools", "ffmpeg -i a.mp4", "D:\\tools\\ffmpeg.exe", "D:\\tools>ffmpeg -i a.mp4"},
    };
    for (const Case& c : cases) {
        auto s = FfmpegStep(c.folder, c.command);
        ASSERT_TRUE(s) << c.folder;
        EXPECT_EQ(s->program, c.program);
        EXPECT_EQ(s->arguments, "-i a.mp4");
        EXPECT_EQ(s->shown, c.shown);
    }
    EXPECT_FALSE(FfmpegStep("D:\\tools", "git push"));
    EXPECT_FALSE(FfmpegStep("", "ffmpeg -i a.mp4"));
}

// Videos handed over before any 保存目录 are queued, their folders waiting for one; a 保存目录 settles them, and a
// queue file keeps them waiting.
TEST(BatchQueue, FoldersWaitingForTheSaveFolder) {
    struct Case {
        const char* folder;
        bool full;
    } cases[] = {
        {"E:\\out\\a", true}, {"e:a", true}, {"\\\\nas\\share\\a", true},
        {"a", false}, {"week 1\\a.b", false}, {"\\a", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFullFolder(c.folder), c.full) << c.folder;

    BatchQueue q;
    int a = 0, b = 0, c = 0, done = 0;
    q.Add("D:\\course\\week 1\\a.mp4", BatchOutputFolder("", "D:\\course", "D:\\course\\week 1\\a.mp4"), "a", &a);
    q.Add("D:\\v\\b.mp4", BatchOutputFolder("", "", "D:\\v\\b.mp4"), "b", &b);
    q.Add("D:\\v\\c.mp4", "F:\\earlier\\c", "c", &c);
    q.Add("D:\\v\\d.mp4", "d", "d", &done);
    q.Find(done)->state = RowState::Done;
    EXPECT_EQ(q.UnsettledFolders(), 2) << "a done row waits for nothing";
    EXPECT_EQ(q.SettleFolders(""), 0) << "no 保存目录 yet";
    auto kept = ReadQueueFile(WriteQueueFile(q));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->UnsettledFolders(), 2);
    EXPECT_EQ(q.SettleFolders("E:\\out\\"), 3);
    EXPECT_EQ(q.Find(a)->outputFolder, "E:\\out\\week 1\\a");
    EXPECT_EQ(q.Find(b)->outputFolder, "E:\\out\\b");
    EXPECT_EQ(q.Find(c)->outputFolder, "F:\\earlier\\c");
    EXPECT_EQ(q.Find(done)->outputFolder, "E:\\out\\d");
    EXPECT_EQ(q.UnsettledFolders(), 0);
    EXPECT_EQ(q.SettleFolders("E:\\"), 0);
}
