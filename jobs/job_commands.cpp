#include "jobs/job_commands.h"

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
        // ffmpeg turns the picture by the MP4's rotation itself before the encoder sees it.
        Text rate = std::to_string(plan.maxRateKbps) + "k";
        args += Join({" -vcodec libx264 -preset ", kX264Preset, " -crf ", std::to_string(kX264Crf),
                      " -profile:v high -pix_fmt yuv420p -maxrate ", rate, " -bufsize ", rate,
                      " -force_key_frames \"expr:gte(t,n_forced*", std::to_string(plan.keyframeSeconds), ")\""});
        // The tone-mapped picture is BT.709, and says so.
        if (plan.toneMap) args += " -color_primaries bt709 -color_trc bt709 -colorspace bt709";
        TextList filters;
        if (plan.toneMap) filters.push_back(plan.toneLut.empty() ? Text(kToneMapChain) : ToneMapLutChain(plan.toneLut));
        if (plan.oddSize) filters.push_back("scale=trunc(iw/2)*2:trunc(ih/2)*2");
        if (!filters.empty()) args += Join({" -vf \"", JoinWith(filters, ","), "\""});
    }
    if (plan.audio == StreamAction::Copy) args += " -acodec copy";
    if (plan.audio == StreamAction::Convert) args += " -acodec aac -ac 2 -b:a " + std::to_string(kAacKbps) + "k";
    if (plan.video == StreamAction::Copy) args += " -bsf:v h264_mp4toannexb";
    return args;
}

// The segment muxer's outputs: "-f segment -segment_list <folder>\<playlist>.m3u8 -segment_time <length>
// <folder>\<video>%03d.ts"; none when refused.
std::optional<Text> SegmentOutputs(std::string_view outputFolder, std::string_view playlistName,
                                   std::string_view segmentLength, std::string_view videoName) {
    auto playlist = CommandArgument({{outputFolder, true}, {"\\", false}, {playlistName, true}, {".m3u8", false}});
    auto length = CommandArgument({{segmentLength, true}});
    auto segments = CommandArgument({{outputFolder, true}, {"\\", false}, {videoName, true}, {"%03d.ts", false}});
    if (!playlist || !length || !segments) return std::nullopt;
    return Join({" -f segment -segment_list ", *playlist, " -segment_time ", *length, " ", *segments});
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
                                          std::string_view videoName, const TsPlan& plan) {
    auto input = CommandArgument({{mp4Path, true}});
    auto outputs = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName);
    if (!input || !outputs) return std::nullopt;
    return Join({"ffmpeg -i ", *input, StreamArguments(plan), *outputs});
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
                                          std::string_view videoName) {
    auto input = CommandArgument({{tsPath, true}});
    auto outputs = SegmentOutputs(outputFolder, playlistName, segmentLength, videoName);
    if (!input || !outputs) return std::nullopt;
    return Join({"ffmpeg -i ", *input, " -c copy -map 0", *outputs});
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

}  // namespace torvane
