// What ffmpeg and ffprobe print of a video (its names, titles and tags are the video maker's text), and the plans
// made from it.
#include "jobs/ffmpeg_advice.h"
#include "jobs/ladder.h"
#include "jobs/media_probe.h"
#include "jobs/ts_plan.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view output = fuzz::Bytes(data, size);
    MediaInfo media = ParseProbe(output);
    (void)Readable(media);
    (void)HasToneMapFilters(output);
    (void)FfmpegAdvice(output, false);
    if (media.video) (void)HdrOf(*media.video);
    (void)ChannelCount(output);
    for (bool convert : {false, true}) {
        TsPlan plan = PlanTs(media, convert, "10");
        (void)DescribeInput(media, plan);
        (void)ConversionQuestion(plan);
        (void)PlanLadder(media, plan);
    }
    (void)LadderSourceOfTs(media);
    (void)LadderSourceOfMp4(media, size * 1000);
    return 0;
}
