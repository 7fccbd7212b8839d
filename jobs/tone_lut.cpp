#include "jobs/tone_lut.h"

#include <cstdio>
#include <vector>

#include "jobs/ts_plan.h"

namespace torvane {

namespace {

constexpr int kSide = kToneLutLevel * kToneLutLevel;
constexpr size_t kPoints = static_cast<size_t>(kSide) * kSide * kSide;

const char* KindName(HdrKind kind) { return kind == HdrKind::Pq ? "pq" : "hlg"; }

// The chain of kToneMapChain for an RGB picture that carries no tags: what the video's tags say is given here.
const char* TransferOf(HdrKind kind) { return kind == HdrKind::Pq ? "smpte2084" : "arib-std-b67"; }

Text Header(HdrKind kind) {
    return Join({"# Torvane tone map ", KindName(kind), " level ", std::to_string(kToneLutLevel), "\n"});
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
    Text body = Join({Header(kind), "LUT_3D_SIZE ", std::to_string(kSide), "\n"});
    body.reserve(body.size() + kPoints * 22);
    // The Hald image's pixels run red fastest, then green, then blue, as a .cube file's lines do.
    char line[48];
    for (size_t i = 0; i < kPoints; ++i) {
        double rgb[3];
        for (int c = 0; c < 3; ++c) {
            size_t at = i * 6 + static_cast<size_t>(c) * 2;
            unsigned value = static_cast<unsigned char>(raw[at]) | static_cast<unsigned char>(raw[at + 1]) << 8;
            rgb[c] = value / 65535.0;
        }
        std::snprintf(line, sizeof line, "%.5f %.5f %.5f\n", rgb[0], rgb[1], rgb[2]);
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
    return lines == kPoints + 2;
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
    // The data lines, after the two of the header.
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitLines(cube))
        if (!line.empty() && line[0] != '#' && !StartsWith(line, "LUT_3D_SIZE")) lines.push_back(line);
    if (lines.size() != kPoints) return std::nullopt;
    // Red runs fastest: grey point i is line i + i·side + i·side².
    std::vector<double> grey;
    for (int i = 0; i < kSide; ++i) {
        Text line(lines[static_cast<size_t>(i) * (1 + kSide + kSide * kSide)]);
        double r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &r, &g, &b) != 3) return std::nullopt;
        grey.push_back(0.2126 * r + 0.7152 * g + 0.0722 * b);
    }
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
    Text curve = Join({"lutyuv=y='", lumaCurve, "',format=yuv420p,extractplanes=y"});
    return Join({
        "split[tmfull][tmhalf];",
        "[tmfull]", curve, "[tmy];",
        // Half the size, in 16 bits whatever the depth, as zimg takes any size then.
        "[tmhalf]scale=iw/2:ih/2,format=yuv444p16le,split[tmlut][tmgrey];",
        "[tmlut]zscale=r=full,format=gbrp,lut3d=file=", graphPath,
        ":interp=tetrahedral,zscale=m=bt709:r=tv,format=yuv444p,extractplanes=y+u+v[tmly][tmu][tmv];",
        "[tmgrey]", curve, "[tmlg];",
        // What the table does beyond the curve, around 128, scaled up and added back.
        "[tmly][tmlg]blend=all_mode=grainextract,scale=iw*2:ih*2:flags=bilinear[tmdiff];",
        "[tmy][tmdiff]blend=all_mode=grainmerge[tmluma];",
        "[tmluma][tmu][tmv]mergeplanes=0x001020:yuv420p",
    });
}

}  // namespace torvane
