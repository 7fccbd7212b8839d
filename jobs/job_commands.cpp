#include "jobs/job_commands.h"

#include "jobs/previews.h"
#include "jobs/tone_lut.h"

namespace torvane {

namespace {

constexpr std::string_view kNeedsQuotes = " \t&|<>^(),;=";

// The TS job's output: the temporary name, whose extension tells ffmpeg nothing of the format.
std::optional<Text> TsOutput(std::string_view tsPath) {
    auto output = CommandArgument({{tsPath, true}, {".part", false}});
    if (!output) return std::nullopt;
    return Join({"-f mpegts ", *output});
}

}  // namespace

std::optional<Text> CommandArgument(std::initializer_list<ArgPiece> pieces) {
    bool quote = false;
    Text arg;
    for (const ArgPiece& p : pieces) {
        if (p.fromUser) {
            if (p.text.find('"') != std::string_view::npos) return std::nullopt;
            if (p.text.empty() || p.text.find_first_of(kNeedsQuotes) != std::string_view::npos) quote = true;
        }
        arg.append(p.text);
    }
    if (!quote) return arg;
    size_t backslashes = 0;
    while (backslashes < arg.size() && arg[arg.size() - 1 - backslashes] == '\\') ++backslashes;
    return Join({"\"", arg, Text(backslashes, '\\'), "\""});
}

namespace {

// A keyframe every plan.keyframeSeconds, counted from the first frame: the same frames in every rung.
Text KeyframeArguments(const TsPlan& plan) {
    return Join({" -force_key_frames \"expr:gte(t,n_forced*", std::to_string(plan.keyframeSeconds), ")\""});
}

// A converted video's encoder and its settings; `ladder`: the rungs below it must cut where it does, so x264 puts
// no keyframe of its own at a change of scene.
Text VideoEncoder(const TsPlan& plan, bool ladder) {
    // ffmpeg turns the picture by the MP4's rotation itself before the encoder sees it.
    Text rate = std::to_string(plan.maxRateKbps) + "k";
    Text args = Join({" -vcodec libx264 -preset ", kX264Preset, " -crf ", std::to_string(kX264Crf),
                      " -profile:v high -pix_fmt yuv420p -maxrate ", rate, " -bufsize ", rate, KeyframeArguments(plan)});
    if (ladder) args += " -sc_threshold 0";
    // The tone-mapped picture is BT.709, and says so.
    if (plan.toneMap) args += " -color_primaries bt709 -color_trc bt709 -colorspace bt709";
    return args;
}

// The filters a converted video goes through before its encoder.
TextList VideoFilters(const TsPlan& plan) {
    TextList filters;
    Text even = "scale=trunc(iw/2)*2:trunc(ih/2)*2";
    if (plan.toneMap && !plan.toneLut.empty()) {
        // The table's graph takes an even picture.
        if (plan.oddSize) filters.push_back(even);
        filters.push_back(ToneMapLutGraph(plan.toneLut, plan.toneCurve));
        return filters;
    }
    if (plan.toneMap) filters.push_back(kToneMapChain);
    if (plan.oddSize) filters.push_back(even);
    return filters;
}

Text AudioArguments(const TsPlan& plan) {
    if (plan.audio == StreamAction::Copy) return " -acodec copy";
    if (plan.audio == StreamAction::Convert) return " -acodec aac -ac 2 -b:a " + std::to_string(kAacKbps) + "k";
    return "";
}

// What the plan does with the streams: the mapping, the codecs and their settings, the bitstream filter.
Text StreamArguments(const TsPlan& plan) {
    bool converts = plan.video == StreamAction::Convert || plan.audio == StreamAction::Convert;
    if (!converts && !plan.mapStreams) return " -vcodec copy -acodec copy -bsf:v h264_mp4toannexb";
    Text args;
    if (plan.mapStreams) {
        if (plan.video != StreamAction::Absent) args += " -map 0:" + std::to_string(plan.videoIndex);
        if (plan.audio != StreamAction::Absent) args += " -map 0:" + std::to_string(plan.audioIndex);
    }
    if (plan.video == StreamAction::Copy) args += " -vcodec copy";
    if (plan.video == StreamAction::Convert) {
        args += VideoEncoder(plan, false);
        TextList filters = VideoFilters(plan);
        if (!filters.empty()) args += Join({" -vf \"", JoinWith(filters, ","), "\""});
    }
    args += AudioArguments(plan);
    if (plan.video == StreamAction::Copy) args += " -bsf:v h264_mp4toannexb";
    return args;
}

// The segment muxer's outputs: "-f segment -segment_list <folder>[\<rung>]\<playlist>.m3u8 -segment_time <length>
// <folder>[\<rung>]\<video>%03d.ts"; none when refused.
std::optional<Text> SegmentOutputs(std::string_view outputFolder, std::string_view playlistName,
                                   std::string_view segmentLength, std::string_view videoName,
                                   std::string_view rung = "") {
    Text sub = rung.empty() ? Text() : Join({"\\", rung});
    auto playlist = CommandArgument({{outputFolder, true}, {sub, false}, {"\\", false}, {playlistName, true},
                                     {".m3u8", false}});
    auto length = CommandArgument({{segmentLength, true}});
    auto segments = CommandArgument({{outputFolder, true}, {sub, false}, {"\\", false}, {videoName, true},
                                     {"%03d.ts", false}});
    if (!playlist || !length || !segments) return std::nullopt;
    return Join({" -f segment -segment_list ", *playlist, " -segment_time ", *length, " ", *segments});
}

// The filter graph of the lower rungs: the picture (after `chain`, when the top rung is converted, which then takes
// the first copy as [top]) split and scaled to each rung's size as [r0], [r1] ...; with `previews`, one more copy
// makes the poster and the seek previews.
Text LadderGraph(std::string_view input, const TextList& chain, bool topFromGraph, const std::vector<Rung>& lower,
                 const std::optional<PreviewPlan>& previews = std::nullopt) {
    size_t copies = lower.size() + (topFromGraph ? 1 : 0) + (previews ? 1 : 0);
    Text graph = Join({"[", input, "]", JoinWith(chain, ",")});
    TextList scaled;
    if (copies == 1 && !lower.empty()) {
        graph += Join({chain.empty() ? "" : ",", "scale=", std::to_string(lower[0].width), ":",
                       std::to_string(lower[0].height), "[r0]"});
        return graph;
    }
    graph += Join({chain.empty() ? "" : ",", "split=", std::to_string(copies), topFromGraph ? "[top]" : "",
                   previews ? "[pv]" : ""});
    for (size_t i = 0; i < lower.size(); ++i) graph += "[s" + std::to_string(i) + "]";
    for (size_t i = 0; i < lower.size(); ++i)
        graph += Join({";[s", std::to_string(i), "]scale=", std::to_string(lower[i].width), ":",
                       std::to_string(lower[i].height), "[r", std::to_string(i), "]"});
    if (previews) graph += ";" + PreviewGraph("pv", *previews);
    return graph;
}

// A lower rung's encoders: H.264 at the rung's rate with a keyframe exactly where the top rung has one (`keyframes`),
// and AAC.
Text LowerRungArguments(const Rung& rung, std::string_view keyframes) {
    return Join({" -vcodec libx264 -preset ", kX264Preset, " -profile:v high -pix_fmt yuv420p -b:v ",
                 std::to_string(rung.videoKbps), "k -maxrate ", std::to_string(rung.videoKbps * 11 / 10), "k -bufsize ",
                 std::to_string(rung.videoKbps * 2), "k", keyframes, " -sc_threshold 0 -acodec aac -ac 2 -b:a ",
                 std::to_string(rung.audioKbps), "k"});
}

// Keyframes where the copied video has them, and nowhere else.
constexpr std::string_view kSourceKeyframes = " -g 100000 -force_key_frames source";
// Below a copied top rung, the encoded rungs take the decoded frames with their own times: made to a constant rate
// (what ffmpeg does for MPEG-TS), a frame is doubled or dropped wherever the times waver, as a phone's do, and a
// rung's keyframe lands a frame away from the copied one's.
constexpr std::string_view kSameFrames = " -vsync passthrough";
// When nothing else decodes the picture, the previews need only its keyframes: a tenth of the work or less.
constexpr std::string_view kKeyframesOnly = " -skip_frame nokey";

// The lower rungs' outputs, each from its scaled picture and `audioMap`, into its own folder.
std::optional<Text> LowerRungOutputs(const std::vector<Rung>& lower, std::string_view audioMap,
                                     std::string_view keyframes, std::string_view outputFolder,
                                     std::string_view playlistName, std::string_view segmentLength,
                                     std::string_view videoName) {
    Text args;
    for (size_t i = 0; i < lower.size(); ++i) {
        auto out = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName, lower[i].name);
        if (!out) return std::nullopt;
        args += Join({" -map [r", std::to_string(i), "]", audioMap, LowerRungArguments(lower[i], keyframes), *out});
    }
    return args;
}

}  // namespace

std::optional<Text> ComposeTsCommand(std::string_view mp4Path, std::string_view tsPath) {
    TsPlan copy;
    copy.video = copy.audio = StreamAction::Copy;
    return ComposeTsCommand(mp4Path, tsPath, copy);
}

std::optional<Text> ComposeTsCommand(std::string_view mp4Path, std::string_view tsPath, const TsPlan& plan) {
    auto input = CommandArgument({{mp4Path, true}});
    auto output = TsOutput(tsPath);
    if (!input || !output) return std::nullopt;
    return Join({"ffmpeg -y -i ", *input, StreamArguments(plan), " ", *output});
}

std::optional<Text> ComposeOnePassCommand(std::string_view mp4Path, std::string_view outputFolder,
                                          std::string_view playlistName, std::string_view segmentLength,
                                          std::string_view videoName, const TsPlan& plan,
                                          const std::optional<PreviewPlan>& previews) {
    auto input = CommandArgument({{mp4Path, true}});
    auto outputs = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName);
    if (!input || !outputs) return std::nullopt;
    if (!previews || plan.video == StreamAction::Absent)
        return Join({"ffmpeg -i ", *input, StreamArguments(plan), *outputs});
    auto pictures = PreviewOutputs(outputFolder);
    if (!pictures) return std::nullopt;
    Text video = "0:" + std::to_string(plan.videoIndex);
    if (plan.video == StreamAction::Copy)
        return Join({"ffmpeg", kKeyframesOnly, " -i ", *input, " -filter_complex \"", PreviewGraph(video, *previews),
                     "\"", StreamArguments(plan), *outputs, *pictures});
    // A converted picture is decoded whole anyway: the previews take a copy of it as the encoder gets it.
    Text audio = plan.audio == StreamAction::Absent ? Text() : " -map 0:" + std::to_string(plan.audioIndex);
    return Join({"ffmpeg -i ", *input, " -filter_complex \"", LadderGraph(video, VideoFilters(plan), true, {}, previews),
                 "\" -map [top]", audio, VideoEncoder(plan, false), AudioArguments(plan), *outputs, *pictures});
}

std::optional<RunStep> FfmpegStep(const Text& ffmpegFolder, const Text& command) {
    constexpr std::string_view kProgram = "ffmpeg ";
    if (!StartsWith(command, kProgram) || ffmpegFolder.empty()) return std::nullopt;
    Text folder = WithoutTrailingSlash(ffmpegFolder);
    RunStep step;
    step.program = Join({folder, folder.back() == '\\' ? "" : "\\", "ffmpeg.exe"});
    step.arguments = command.substr(kProgram.size());
    step.shown = Join({folder, ">", command});
    return step;
}

std::optional<Text> ComposeSegmentCommand(std::string_view tsPath, std::string_view outputFolder,
                                          std::string_view playlistName, std::string_view segmentLength,
                                          std::string_view videoName, const std::optional<PreviewPlan>& previews) {
    auto input = CommandArgument({{tsPath, true}});
    auto outputs = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName);
    if (!input || !outputs) return std::nullopt;
    if (!previews) return Join({"ffmpeg -i ", *input, " -c copy -map 0", *outputs});
    auto pictures = PreviewOutputs(outputFolder);
    if (!pictures) return std::nullopt;
    return Join({"ffmpeg", kKeyframesOnly, " -i ", *input, " -filter_complex \"", PreviewGraph("0:v:0", *previews),
                 "\" -c copy -map 0", *outputs, *pictures});
}

std::optional<Text> ComposeLadderSegmentCommand(std::string_view tsPath, std::string_view outputFolder,
                                                std::string_view playlistName, std::string_view segmentLength,
                                                std::string_view videoName, const std::vector<Rung>& rungs,
                                                const std::optional<PreviewPlan>& previews) {
    if (rungs.empty()) return std::nullopt;
    auto input = CommandArgument({{tsPath, true}});
    auto top = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName, rungs.back().name);
    std::optional<Text> pictures = previews ? PreviewOutputs(outputFolder) : Text();
    if (!input || !top || !pictures) return std::nullopt;
    std::vector<Rung> lower(rungs.begin(), rungs.end() - 1);
    Text command = Join({"ffmpeg", lower.empty() ? (previews ? kKeyframesOnly : "") : kSameFrames, " -i ", *input});
    if (!lower.empty() || previews)
        command += Join({" -filter_complex \"",
                         lower.empty() ? PreviewGraph("0:v:0", *previews) : LadderGraph("0:v:0", {}, false, lower, previews),
                         "\""});
    command += Join({" -map 0:v:0 -map 0:a:0? -c copy", *top});
    if (lower.empty()) return command + *pictures;
    auto rest = LowerRungOutputs(lower, " -map 0:a:0?", kSourceKeyframes, outputFolder, playlistName, segmentLength,
                                 videoName);
    if (!rest) return std::nullopt;
    return command + *rest + *pictures;
}

std::optional<Text> ComposeLadderOnePassCommand(std::string_view mp4Path, std::string_view outputFolder,
                                                std::string_view playlistName, std::string_view segmentLength,
                                                std::string_view videoName, const TsPlan& plan,
                                                const std::vector<Rung>& rungs,
                                                const std::optional<PreviewPlan>& previews) {
    if (rungs.empty() || plan.video == StreamAction::Absent) return std::nullopt;
    auto input = CommandArgument({{mp4Path, true}});
    auto top = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName, rungs.back().name);
    std::optional<Text> pictures = previews ? PreviewOutputs(outputFolder) : Text();
    if (!input || !top || !pictures) return std::nullopt;
    std::vector<Rung> lower(rungs.begin(), rungs.end() - 1);
    bool converts = plan.video == StreamAction::Convert;
    Text video = "0:" + std::to_string(plan.videoIndex);
    Text audioMap = plan.audio == StreamAction::Absent ? Text() : " -map 0:" + std::to_string(plan.audioIndex);
    // A copied picture with no rung below it is decoded only for the previews, and only its keyframes.
    bool keyframesOnly = previews && lower.empty() && !converts;
    Text command = Join({"ffmpeg", keyframesOnly ? kKeyframesOnly : lower.empty() || converts ? "" : kSameFrames,
                         " -i ", *input});
    TextList chain = converts ? VideoFilters(plan) : TextList{};
    // A converted top rung with no rung below it keeps its filters on its own output, as without the ladder, unless
    // the previews take a copy of its picture.
    if (!lower.empty() || (converts && previews)) {
        command += Join({" -filter_complex \"", LadderGraph(video, chain, converts, lower, previews), "\""});
        command += Join({" -map ", converts ? Text("[top]") : video, audioMap});
    } else if (keyframesOnly) {
        command += Join({" -filter_complex \"", PreviewGraph(video, *previews), "\" -map ", video, audioMap});
    } else {
        command += Join({" -map ", video, audioMap});
        if (!chain.empty()) command += Join({" -vf \"", JoinWith(chain, ","), "\""});
    }
    command += converts ? VideoEncoder(plan, !lower.empty()) : Text(" -vcodec copy");
    command += AudioArguments(plan);
    if (!converts) command += " -bsf:v h264_mp4toannexb";
    command += *top;
    if (lower.empty()) return command + *pictures;
    // A converted top rung has a keyframe every plan.keyframeSeconds, and so do the rungs below it; a copied one
    // has them where the phone put them, and the rungs below follow the decoded picture's own.
    Text keyframes = converts ? KeyframeArguments(plan) : Text(kSourceKeyframes);
    auto rest = LowerRungOutputs(lower, audioMap, keyframes, outputFolder, playlistName, segmentLength, videoName);
    if (!rest) return std::nullopt;
    return command + *rest + *pictures;
}

bool ExpandsVariable(std::string_view line, const std::function<bool(std::string_view)>& defined) {
    size_t open = line.find('%');
    while (open != std::string_view::npos) {
        size_t close = line.find('%', open + 1);
        if (close == std::string_view::npos) return false;
        std::string_view name = line.substr(open + 1, close - open - 1);
        name = name.substr(0, name.find(':'));
        if (!name.empty() && defined(name)) return true;
        open = close;
    }
    return false;
}

std::optional<Text> CommandNotice(bool ffmpegFound, const std::optional<Text>& command,
                                  const std::function<bool(std::string_view)>& defined) {
    if (!ffmpegFound) return Text("找不到ffmpeg.exe，请在第一步选择ffmpeg所在目录");
    if (!command) return Text("路径或名称中不能含有英文双引号");
    if (ExpandsVariable(*command, defined)) return Text("路径或名称中不能含有%变量%");
    return std::nullopt;
}

std::optional<Text> SubtitleOutputs(std::string_view mp4Path, int input, const std::vector<SubtitleSource>& sources) {
    Text args;
    for (const SubtitleSource& s : sources) {
        if (!s.stream) continue;
        auto path = CommandArgument({{s.path, true}});
        if (!path) return std::nullopt;
        args += Join({" -map ", std::to_string(input), ":", std::to_string(*s.stream), " -c:s srt -f srt ", *path});
    }
    if (args.empty() || mp4Path.empty()) return args;
    auto mp4 = CommandArgument({{mp4Path, true}});
    if (!mp4) return std::nullopt;
    return Join({" -i ", *mp4, args});
}

}  // namespace torvane
