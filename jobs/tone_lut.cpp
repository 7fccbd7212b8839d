#include "jobs/tone_lut.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jobs/ts_plan.h"

namespace torvane {

namespace {

constexpr int kSide = kToneLutLevel * kToneLutLevel;
constexpr size_t kPoints = static_cast<size_t>(kSide) * kSide * kSide;

const char* KindName(HdrKind kind) { return kind == HdrKind::Pq ? "pq" : "hlg"; }

// The chain of kToneMapChain for an RGB picture that carries no tags: what the video's tags say is given here.
const char* TransferOf(HdrKind kind) { return kind == HdrKind::Pq ? "smpte2084" : "arib-std-b67"; }

// "planes": the lines are the planes of the graph (ToneMapLutGraph), not the chain's RGB; a table of the kind
// written before says otherwise and is made again.
Text Header(HdrKind kind) {
    return Join({"# Torvane tone map ", KindName(kind), " level ", std::to_string(kToneLutLevel), " planes\n"});
}

constexpr const char* kGreyTag = "# grey";

// An 8-bit code value as lut3d takes it from a table: it truncates what it interpolates, so half a code is added
// to round instead.
double Code(double value) {
    double out = (value + 0.5) / 255;
    return out < 0 ? 0 : out > 1 ? 1 : out;
}

// FNV-1a over the lines before the check.
unsigned long long Check(std::string_view text) {
    unsigned long long hash = 1469598103934665603ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

Text CheckLine(std::string_view body) {
    char line[40];
    std::snprintf(line, sizeof line, "# check %016llx\n", Check(body));
    return line;
}

}  // namespace

Text ToneLutGeneratorArguments(HdrKind kind) {
    return Join({"-hide_banner -v error -f lavfi -i haldclutsrc=level=", std::to_string(kToneLutLevel),
                 " -vf \"format=gbrp16le,zscale=tin=", TransferOf(kind),
                 ":pin=bt2020:rin=full:t=linear:p=bt2020:npl=100,format=gbrpf32le,zscale=p=bt709,"
                 "tonemap=tonemap=mobius:desat=0,zscale=t=bt709:r=full,format=rgb48le\""
                 " -frames:v 1 -f rawvideo -pix_fmt rgb48le -"});
}

std::optional<Text> CubeFromHald(std::string_view raw, HdrKind kind) {
    if (kind == HdrKind::None || raw.size() != kPoints * 6) return std::nullopt;
    // The Hald image's pixels run red fastest, then green, then blue, as a .cube file's lines do.
    auto channel = [&](size_t point, int c) {
        size_t at = point * 6 + static_cast<size_t>(c) * 2;
        return (static_cast<unsigned char>(raw[at]) | static_cast<unsigned char>(raw[at + 1]) << 8) / 65535.0;
    };
    auto luma = [&](size_t point) {
        return 0.2126 * channel(point, 0) + 0.7152 * channel(point, 1) + 0.0722 * channel(point, 2);
    };
    // The chain's luma for the greys: the curve the full-size luma goes through.
    std::vector<double> grey;
    for (size_t i = 0; i < static_cast<size_t>(kSide); ++i) grey.push_back(luma(i * (1 + kSide + kSide * kSide)));
    auto curve = [&](double x) {
        double at = x * (kSide - 1);
        size_t k = at >= kSide - 1 ? kSide - 2 : static_cast<size_t>(at);
        return grey[k] + (grey[k + 1] - grey[k]) * (at - k);
    };

    Text body = Header(kind) + kGreyTag;
    char line[48];
    for (double g : grey) {
        std::snprintf(line, sizeof line, " %.5f", g);
        body += line;
    }
    body += Join({"\nLUT_3D_SIZE ", std::to_string(kSide), "\n"});
    body.reserve(body.size() + kPoints * 22);
    for (size_t i = 0; i < kPoints; ++i) {
        double r = channel(i, 0), b = channel(i, 2), y = luma(i);
        // The point's own colour, in BT.2020's luma weights (HDR video's matrix): where the curve puts its luma.
        double x = (0.2627 * static_cast<double>(i % kSide) + 0.6780 * static_cast<double>(i / kSide % kSide) +
                    0.0593 * static_cast<double>(i / kSide / kSide)) / (kSide - 1);
        // Red: Cr; green: what the chain makes of the luma beyond the curve, around 128; blue: Cb. All as 8-bit
        // limited-range code values of BT.709.
        double cr = 128 + 224 * (r - y) / 1.5748, beyond = 128 + 219 * (y - curve(x)),
               cb = 128 + 224 * (b - y) / 1.8556;
        std::snprintf(line, sizeof line, "%.5f %.5f %.5f\n", Code(cr), Code(beyond), Code(cb));
        body += line;
    }
    return body + CheckLine(body);
}

bool CubeIntact(std::string_view cube, HdrKind kind) {
    Text header = Header(kind);
    if (kind == HdrKind::None || !StartsWith(cube, header) || cube.size() < 2 || cube.back() != '\n') return false;
    size_t last = cube.rfind('\n', cube.size() - 2);
    if (last == std::string_view::npos) return false;
    std::string_view body = cube.substr(0, last + 1), check = cube.substr(last + 1);
    if (check != CheckLine(body)) return false;
    // The check holds for what the lines say; their count says the table is whole.
    size_t lines = 0;
    for (char c : body) lines += c == '\n';
    return lines == kPoints + 3;
}

std::optional<Text> FilterGraphPath(std::string_view windowsPath) {
    if (windowsPath.empty()) return std::nullopt;
    Text path;
    for (char c : windowsPath) {
        // ffmpeg 4.1's lut3d opens its file with the ANSI fopen: a name beyond ASCII would not be found.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 128 || c == '%' || c == '"')
            return std::nullopt;
        path += c == '\\' ? '/' : c;
    }
    // First for the option parser (key=value:key=value), then for the graph parser (filters and their labels).
    auto escape = [](std::string_view text, std::string_view special) {
        Text out;
        for (char c : text) {
            if (special.find(c) != std::string_view::npos) out += '\\';
            out += c;
        }
        return out;
    };
    return escape(escape(path, "\\':"), "\\'[],;");
}

std::optional<Text> LumaCurve(std::string_view cube) {
    if (cube.size() < 2 || cube.back() != '\n') return std::nullopt;
    size_t lines = 0;
    for (char c : cube) lines += c == '\n';
    if (lines != kPoints + 4) return std::nullopt;
    std::vector<double> grey;
    for (std::string_view line : SplitLines(cube)) {
        if (!StartsWith(line, kGreyTag)) continue;
        Text values(line.substr(std::string_view(kGreyTag).size()));
        const char* p = values.c_str();
        char* end = nullptr;
        for (double g = std::strtod(p, &end); end != p; g = std::strtod(p, &end)) {
            grey.push_back(g);
            p = end;
        }
        break;
    }
    if (grey.size() != static_cast<size_t>(kSide)) return std::nullopt;
    // x is the luma's place between black and white (limited range, any depth); the line through the grey points is
    // its first slope plus a hinge at each point where the slope changes.
    char term[64];
    std::snprintf(term, sizeof term, "%.5f+%.5f*ld(0)", grey[0], (grey[1] - grey[0]) * (kSide - 1));
    Text body = term;
    for (int k = 1; k + 1 < kSide; ++k) {
        double change = (grey[k + 1] - 2 * grey[k] + grey[k - 1]) * (kSide - 1);
        if (change > -1e-5 && change < 1e-5) continue;
        std::snprintf(term, sizeof term, "%+.5f*max(ld(0)-%.5f,0)", change, static_cast<double>(k) / (kSide - 1));
        body += term;
    }
    return Join({"st(0,clip((val-minval)/(maxval-minval),0,1));minval+(maxval-minval)*(", body, ")"});
}

Text ToneMapLutGraph(std::string_view graphPath, std::string_view lumaCurve) {
    return Join({
        "split[tmfull][tmhalf];",
        // The curve on the video's own depth; only the luma is taken down to 8 bits.
        "[tmfull]lutyuv=y='", lumaCurve, "',extractplanes=y,format=gray[tmy];",
        // Half the size, in 16 bits whatever the depth, as zimg takes any size then; the table's planes come out as
        // red, green and blue.
        "[tmhalf]scale=iw/2:ih/2,format=yuv444p16le,zscale=r=full,format=gbrp,lut3d=file=", graphPath,
        ":interp=tetrahedral,extractplanes=r+g+b[tmv][tmd][tmu];",
        // The plane comes out of an RGB picture, marked full range: the same range in and out, or the scaler
        // would stretch it.
        "[tmd]scale=iw*2:ih*2:flags=bilinear:in_range=pc:out_range=pc[tmdiff];",
        "[tmy][tmdiff]blend=all_mode=grainmerge[tmluma];",
        "[tmluma][tmu][tmv]mergeplanes=0x001020:yuv420p",
    });
}

}  // namespace torvane
