#include "jobs/previews.h"

#include <gtest/gtest.h>

#include "jobs/job_commands.h"

using namespace torvane;

// The interval keeps a video at about 200 tiles or fewer; tiles keep the picture's shape, even; the poster is at
// most 1280 wide, even.
TEST(Previews, IntervalAndSizes) {
    struct Case {
        int width, height;
        std::optional<long long> hundredths;
        int every, tileHeight, posterWidth, posterHeight;
        long long posterFrom;
    } cases[] = {
        {1920, 1080, 6000, 1, 90, 1280, 720, 600},       // a minute: a tile a second
        {1920, 1080, 20000, 1, 90, 1280, 720, 2000},     // 200 s: still one a second
        {1920, 1080, 20001, 2, 90, 1280, 720, 2000},     // a hundredth more: two
        {1280, 720, 360000, 18, 90, 1280, 720, 36000},   // an hour: 200 tiles of 18 s
        {1080, 1920, 50, 1, 284, 1080, 1920, 5},         // portrait, half a second: one tile
        {720, 720, 1000, 1, 160, 720, 720, 100},         // square
        {853, 480, 1000, 1, 90, 852, 480, 100},          // odd width
        {3840, 2160, std::nullopt, 10, 90, 1280, 720, 0},  // no duration: one every 10 s
        {4000, 10, 1000, 1, 2, 1280, 4, 100},            // a sliver: at least 2 high
    };
    for (const Case& c : cases) {
        auto plan = PlanPreviews(c.width, c.height, c.hundredths);
        ASSERT_TRUE(plan) << c.width << "x" << c.height;
        EXPECT_EQ(plan->every, c.every) << c.width << "x" << c.height;
        EXPECT_EQ(plan->tileWidth, 160);
        EXPECT_EQ(plan->tileHeight, c.tileHeight) << c.width << "x" << c.height;
        EXPECT_EQ(plan->posterWidth, c.posterWidth) << c.width << "x" << c.height;
        EXPECT_EQ(plan->posterHeight, c.posterHeight) << c.width << "x" << c.height;
        EXPECT_EQ(plan->posterFrom, c.posterFrom);
    }
    EXPECT_FALSE(PlanPreviews(0, 0, 1000));  // sound alone
}

// Cues run from 0 to the end with no gap, a tile each, each inside its sheet's 10 x 10 grid; tiles the duration does
// not reach are not named, and when ffmpeg made fewer the last one reaches the end.
TEST(Previews, ThumbsVtt) {
    PreviewPlan plan;
    plan.every = 4;
    plan.tileHeight = 90;
    EXPECT_EQ(ThumbsVtt(plan, 4, 1350),
              "WEBVTT\n"
              "\n00:00:00.000 --> 00:00:04.000\nthumbs001.jpg#xywh=0,0,160,90\n"
              "\n00:00:04.000 --> 00:00:08.000\nthumbs001.jpg#xywh=160,0,160,90\n"
              "\n00:00:08.000 --> 00:00:12.000\nthumbs001.jpg#xywh=320,0,160,90\n"
              "\n00:00:12.000 --> 00:00:13.500\nthumbs001.jpg#xywh=480,0,160,90\n");
    EXPECT_EQ(ThumbsVtt(plan, 9, 750),  // more tiles than the duration reaches
              "WEBVTT\n"
              "\n00:00:00.000 --> 00:00:04.000\nthumbs001.jpg#xywh=0,0,160,90\n"
              "\n00:00:04.000 --> 00:00:07.500\nthumbs001.jpg#xywh=160,0,160,90\n");
    EXPECT_EQ(ThumbsVtt(plan, 2, 1350),  // fewer: the last tile to the end
              "WEBVTT\n"
              "\n00:00:00.000 --> 00:00:04.000\nthumbs001.jpg#xywh=0,0,160,90\n"
              "\n00:00:04.000 --> 00:00:13.500\nthumbs001.jpg#xywh=160,0,160,90\n");
    EXPECT_EQ(ThumbsVtt(plan, 0, 1350), "");
    EXPECT_EQ(ThumbsVtt(plan, 3, 0), "");
    // The 101st tile starts the second sheet; the 100th is the first sheet's last corner.
    plan.every = 1;
    Text vtt = ThumbsVtt(plan, 150, 15000);
    EXPECT_NE(vtt.find("00:01:39.000 --> 00:01:40.000\nthumbs001.jpg#xywh=1440,810,160,90\n"), Text::npos);
    EXPECT_NE(vtt.find("00:01:40.000 --> 00:01:41.000\nthumbs002.jpg#xywh=0,0,160,90\n"), Text::npos);
    EXPECT_NE(vtt.find("00:02:29.000 --> 00:02:30.000\nthumbs002.jpg#xywh=1440,360,160,90\n"), Text::npos);
    EXPECT_EQ(VttTime(3723004), "01:02:03.004");
    EXPECT_EQ(VttTime(360000000), "100:00:00.000");
}

TEST(Previews, TileList) {
    EXPECT_EQ(CountTiles("#format: frame checksums\n#version: 2\n#tb 0: 1/1\n#media_type 0: video\n"
                         "0,          0,          0,        1,    43200, 0x1\n"
                         "0,          1,          1,        1,    43200, 0x2\r\n"),
              2);
    EXPECT_EQ(CountTiles(""), 0);
}

// Where the previews ride: the keyframes alone under a copy; a copy of the decoded picture under the ladder or a
// conversion; nothing more without a plan.
TEST(Previews, InTheCommands) {
    auto plan = PlanPreviews(1920, 1080, 6000);
    Text plain = *ComposeSegmentCommand("D:\\v\\a.ts", "D:\\out", "playlist", "10", "a", plan);
    EXPECT_EQ(plain,
              "ffmpeg -skip_frame nokey -i D:\\v\\a.ts -filter_complex \"[0:v:0]setpts=PTS-STARTPTS,split=2[pvt][pvp];"
              "[pvt]fps=1/1,scale=160:90,split=2[pvs][tiles];[pvs]tile=10x10[thumbs];"
              "[pvp]select='eq(n,0)+between(t,6.00,16.00)*eq(pict_type,I)',thumbnail=4,scale=1280:720[poster]\""
              " -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8 -segment_time 10 D:\\out\\a%03d.ts"
              " -map [thumbs] -q:v 5 D:\\out\\thumbs%03d.jpg -map [tiles] -f framecrc D:\\out\\thumbs.frames"
              " -map [poster] -frames:v 1 -q:v 5 D:\\out\\poster.jpg");
    EXPECT_EQ(*ComposeSegmentCommand("D:\\v\\a.ts", "D:\\out", "playlist", "10", "a"),
              "ffmpeg -i D:\\v\\a.ts -c copy -map 0 -f segment -segment_list D:\\out\\playlist.m3u8 -segment_time 10 "
              "D:\\out\\a%03d.ts");
    // A folder with a blank is quoted in the pictures' names too.
    Text spaced = *ComposeSegmentCommand("D:\\v\\a.ts", "D:\\my out", "playlist", "10", "a", plan);
    EXPECT_NE(spaced.find(" \"D:\\my out\\thumbs%03d.jpg\""), Text::npos);
    EXPECT_NE(spaced.find(" \"D:\\my out\\poster.jpg\""), Text::npos);

    std::vector<Rung> rungs = ChooseLadder(1920, 1080, 8000);
    Text ladder = *ComposeLadderSegmentCommand("D:\\v\\a.ts", "D:\\out", "playlist", "10", "a", rungs, plan);
    EXPECT_EQ(ladder.find("-skip_frame"), Text::npos);
    EXPECT_NE(ladder.find("\"[0:v:0]split=4[pv][s0][s1][s2];"), Text::npos);
    EXPECT_NE(ladder.find(";[pv]setpts=PTS-STARTPTS,split=2[pvt][pvp];"), Text::npos);
    EXPECT_EQ(ladder.rfind(" -map [poster] -frames:v 1 -q:v 5 D:\\out\\poster.jpg"),
              ladder.size() - std::string_view(" -map [poster] -frames:v 1 -q:v 5 D:\\out\\poster.jpg").size());

    TsPlan copy;
    copy.video = copy.audio = StreamAction::Copy;
    Text onePass = *ComposeOnePassCommand("D:\\v\\a.mp4", "D:\\out", "playlist", "10", "a", copy, plan);
    EXPECT_EQ(onePass.find("ffmpeg -skip_frame nokey -i D:\\v\\a.mp4 -filter_complex \"[0:0]setpts="), 0u);
    TsPlan convert = copy;
    convert.video = StreamAction::Convert;
    convert.audioIndex = 1;
    Text converted = *ComposeOnePassCommand("D:\\v\\a.mp4", "D:\\out", "playlist", "10", "a", convert, plan);
    EXPECT_EQ(converted.find("-skip_frame"), Text::npos);
    EXPECT_NE(converted.find("-filter_complex \"[0:0]split=2[top][pv];[pv]setpts="), Text::npos);
    EXPECT_NE(converted.find("\" -map [top] -map 0:1 -vcodec libx264"), Text::npos);
    EXPECT_EQ(converted.find("-vf"), Text::npos);
    TsPlan soundOnly;
    soundOnly.video = StreamAction::Absent;
    soundOnly.audio = StreamAction::Copy;
    EXPECT_EQ(ComposeOnePassCommand("D:\\v\\a.mp4", "D:\\out", "playlist", "10", "a", soundOnly, plan),
              ComposeOnePassCommand("D:\\v\\a.mp4", "D:\\out", "playlist", "10", "a", soundOnly));
}
