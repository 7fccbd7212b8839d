/*
 * Works out the rungs of one video and the run box's line for them, estimates the bytes they add,
 * writes the master playlist and reads an MPEG-TS segment's codecs. ChooseLadder is the core:
 * PictureAsMade and PlannedTopKbps feed it through PlanLadder, and LadderBytes applies its rate
 * rule without the picture-size limit. SegmentCodecs walks packets in order: the PAT gives the
 * PMT's pid, the PMT gives the video and audio pids, and the first bytes of each stream go to
 * AvcCodec and AdtsCodec. MasterPlaylist turns each MadeRung's measured segments into its
 * bandwidth attributes.
 */
#include "jobs/ladder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace torvane {

namespace {

// Rounds x/2 to the nearest whole number and doubles it: 639.9 gives lround(319.95) = 320, so 640;
// 641 gives lround(320.5) = 321, so 642.
int EvenNearest(double x) { return 2 * static_cast<int>(std::lround(x / 2)); }

Text Rate(int kbps) {
    char text[32];
    // One decimal of megabits: 209 kb/s prints "0.2 Mb/s".
    std::snprintf(text, sizeof text, "%.1f Mb/s", kbps / 1000.0);
    return text;
}

uint64_t BitsPerSecond(uint64_t bytes, double seconds) {
    // A zero or negative duration gives 0 rather than a division by zero. For example, 1,000,000
    // bytes over 4 s gives 2,000,000 b/s.
    return seconds > 0 ? static_cast<uint64_t>(std::llround(static_cast<double>(bytes) * 8 / seconds)) : 0;
}

// MPEG-TS: 188-byte packets, each with a 13-bit packet id and, when it has one, a payload after the adaptation
// field.
constexpr size_t kPacket = 188;

struct Packet {
    int pid = 0;
    bool unitStart = false;
    std::string_view payload;
};

std::optional<Packet> ReadPacket(std::string_view ts, size_t at) {
    // A short tail or a missing 0x47 sync byte gives none, which ends SegmentCodecs' loop at that
    // packet.
    if (at + kPacket > ts.size() || static_cast<unsigned char>(ts[at]) != 0x47) return std::nullopt;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(ts[at + i]); };
    Packet p;
    p.pid = ((byte(1) & 0x1F) << 8) | byte(2);
    p.unitStart = (byte(1) & 0x40) != 0;
    int control = (byte(3) >> 4) & 3;
    size_t start = 4;
    // The adaptation field's length byte counts only what follows it, hence the extra 1.
    if (control & 2) start += 1 + byte(4);
    // Without the payload bit, or when the adaptation field fills the packet, the payload stays
    // empty.
    if (!(control & 1) || start >= kPacket) return p;
    p.payload = ts.substr(at + start, kPacket - start);
    return p;
}

// A table section (PAT, PMT) from the payload of the packet that starts it: after the pointer field, up to
// its section length.
std::string_view Section(std::string_view payload) {
    if (payload.empty()) return {};
    size_t pointer = static_cast<unsigned char>(payload[0]);
    // Past the pointer field there must be the table id and the two length bytes.
    if (1 + pointer + 3 > payload.size()) return {};
    std::string_view s = payload.substr(1 + pointer);
    // The 12-bit section length counts the bytes after these first three.
    size_t length = ((static_cast<unsigned char>(s[1]) & 0x0F) << 8) | static_cast<unsigned char>(s[2]);
    // Clipped to the payload, so a section spanning several packets is cut at the first packet's
    // end.
    return s.substr(0, std::min(s.size(), 3 + length));
}

unsigned char At(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

Text Hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// "avc1.PPCCLL" from the first sequence parameter set (NAL type 7) after a start code.
Text AvcCodec(std::string_view es) {
    for (size_t i = 0; i + 6 < es.size(); ++i) {
        // The three bytes after the NAL header are profile, constraint flags and level: 64 00 1f
        // gives "avc1.64001f".
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && (At(es, i + 3) & 0x1F) == 7)
            return Join({"avc1.", Hex2(At(es, i + 4)), Hex2(At(es, i + 5)), Hex2(At(es, i + 6))});
    }
    return "";
}

// "mp4a.40.N" from the first ADTS header: N is its profile plus one (2 for AAC-LC).
Text AdtsCodec(std::string_view es) {
    for (size_t i = 0; i + 3 < es.size(); ++i) {
        // The 0xF6 mask checks the last four sync bits and a layer of 0, ignoring the MPEG version
        // and protection bits. The profile is the top two bits of the next byte: profile 1 gives
        // "mp4a.40.2".
        if (At(es, i) == 0xFF && (At(es, i + 1) & 0xF6) == 0xF0)
            return "mp4a.40." + std::to_string((At(es, i + 2) >> 6) + 1);
    }
    return "";
}

}  // namespace

std::vector<Rung> ChooseLadder(int width, int height, int topKbps) {
    std::vector<Rung> rungs;
    if (width <= 0 || height <= 0) return rungs;
    int shortSide = std::min(width, height);
    bool landscape = width >= height;
    // At or below kSmallTopKbps there are no lower rungs; 0 means unknown and is treated as large.
    if (topKbps <= 0 || topKbps > kSmallTopKbps) {
        for (const LadderStep& step : kLadderSteps) {
            // The steps ascend, so the first one not below the short side ends the list: no rung
            // equals or upscales the picture.
            if (step.shortSide >= shortSide) break;
            // With topKbps 2000 the limit is 1200: 234p (209) and 432p (826) are kept, and 720p
            // (1928) stops the loop.
            if (topKbps > 0 && step.videoKbps + step.audioKbps > topKbps * kLowerRungShare) break;
            Rung r;
            r.name = std::to_string(step.shortSide) + "p";
            // The long side keeps the shape: for 1920x1080 at 432p, 1920*432/1080 = 768, so the
            // rung is 768x432; a portrait video puts the step on its width.
            double longSide = static_cast<double>(std::max(width, height)) * step.shortSide / shortSide;
            r.width = landscape ? EvenNearest(longSide) : step.shortSide;
            r.height = landscape ? step.shortSide : EvenNearest(longSide);
            r.videoKbps = step.videoKbps;
            r.audioKbps = step.audioKbps;
            rungs.push_back(r);
        }
    }
    // The top rung keeps videoKbps 0, which is what Rung::top() tests.
    Rung top;
    top.name = std::to_string(shortSide) + "p";
    top.width = width;
    top.height = height;
    rungs.push_back(top);
    return rungs;
}

std::optional<LadderSource> LadderSourceOfMp4(const MediaInfo& mp4, uint64_t tsBytes) {
    if (!mp4.video || !mp4.duration || *mp4.duration <= 0 || tsBytes == 0) return std::nullopt;
    LadderSource s;
    s.width = mp4.video->width;
    s.height = mp4.video->height;
    // An odd size gives none, so the caller reads the TS itself.
    if (s.width <= 0 || s.height <= 0 || s.width % 2 != 0 || s.height % 2 != 0) return std::nullopt;
    if (mp4.video->rotation == 90 || mp4.video->rotation == 270) std::swap(s.width, s.height);
    // The duration is in hundredths of a second: 10,000,000 bytes over 10000 (100 s) gives
    // 80,000,000/1000/100 = 800 kb/s.
    s.kbps = static_cast<int>(static_cast<double>(tsBytes) * 8 / 1000 / (*mp4.duration / 100.0) + 0.5);
    s.fps = mp4.video->fps;
    return s;
}

std::optional<LadderSource> LadderSourceOfTs(const MediaInfo& ts) {
    if (!ts.video) return std::nullopt;
    return LadderSource{ts.video->width, ts.video->height, ts.kbps, ts.video->fps};
}

int PlannedTopKbps(const MediaInfo& media, const TsPlan& plan) {
    if (plan.video != StreamAction::Convert) return media.kbps;
    // A converted video is capped at the plan's video rate plus the AAC rate; an unknown file rate
    // stays 0.
    int cap = plan.maxRateKbps + kAacKbps;
    return media.kbps > 0 ? std::min(media.kbps, cap) : 0;
}

std::optional<PictureSize> PictureAsMade(const MediaInfo& media, const TsPlan& plan) {
    if (!media.video || plan.video == StreamAction::Absent) return std::nullopt;
    int width = media.video->width, height = media.video->height;
    if (media.video->rotation == 90 || media.video->rotation == 270) std::swap(width, height);
    // An odd dimension loses one pixel, matching a conversion to even sizes.
    if (plan.video == StreamAction::Convert && plan.oddSize) {
        width -= width % 2;
        height -= height % 2;
    }
    return PictureSize{width, height};
}

std::vector<Rung> PlanLadder(const MediaInfo& media, const TsPlan& plan) {
    auto picture = PictureAsMade(media, plan);
    if (!picture) return {};
    return ChooseLadder(picture->width, picture->height, PlannedTopKbps(media, plan));
}

uint64_t LadderBytes(uint64_t topBytes, std::optional<long long> hundredths) {
    if (!hundredths || *hundredths <= 0) return topBytes;
    double seconds = *hundredths / 100.0;
    double topKbps = static_cast<double>(topBytes) * 8 / 1000 / seconds;
    // The same threshold as ChooseLadder: a small top rung adds nothing.
    if (topKbps <= kSmallTopKbps) return topBytes;
    double lower = 0;
    for (const LadderStep& step : kLadderSteps)
        if (step.videoKbps + step.audioKbps <= topKbps * kLowerRungShare) lower += step.videoKbps + step.audioKbps;
    // Turns kb/s into bytes over the duration: lower * 1000 / 8 per second.
    return topBytes + static_cast<uint64_t>(lower * 1000 / 8 * seconds);
}

bool IsRungName(std::string_view name) {
    // At least one character before the trailing 'p', so "p" alone is rejected.
    if (name.size() < 2 || name.back() != 'p') return false;
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (!IsDigit(name[i])) return false;
    return true;
}

Text DescribeLadder(const std::vector<Rung>& rungs, int topKbps) {
    TextList parts;
    int lower = 0;
    for (const Rung& r : rungs) {
        parts.push_back(Join({r.name, " ", r.top() ? Text("原画") : Rate(r.videoKbps + r.audioKbps)}));
        // The top rung adds 0 kb/s, so `lower` sums the lower rungs only.
        lower += r.videoKbps + r.audioKbps;
    }
    Text line = Join({"→ 多码率：", JoinWith(parts, "、")});
    if (rungs.size() <= 1) return line + "（码率已低，不再另做低码率）";
    if (topKbps <= 0) return line + "（低码率各路重新编码）";
    // Rounded percent: lower 1035 against topKbps 2000 gives (103500 + 1000) / 2000 = 52.
    return line + "（低码率各路重新编码，约增加体积 " + std::to_string((lower * 100 + topKbps / 2) / topKbps) + "%）";
}

Text MasterPlaylist(const std::vector<MadeRung>& rungs) {
    Text text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n";
    for (const MadeRung& r : rungs) {
        uint64_t peak = 0, bytes = 0;
        double seconds = 0;
        for (const SegmentSize& s : r.segments) {
            // BANDWIDTH is the peak of the per-segment rates, not the average.
            peak = std::max(peak, BitsPerSecond(s.bytes, s.seconds));
            bytes += s.bytes;
            seconds += s.seconds;
        }
        Text info = "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(peak) +
                    ",AVERAGE-BANDWIDTH=" + std::to_string(BitsPerSecond(bytes, seconds));
        if (!r.codecs.empty()) info += Join({",CODECS=\"", r.codecs, "\""});
        if (r.width > 0 && r.height > 0) info += ",RESOLUTION=" + std::to_string(r.width) + "x" + std::to_string(r.height);
        // strtod reads "29.97" as 29.97, printed as 29.970; text it cannot read gives 0, and the
        // attribute is left out.
        double fps = r.fps.empty() ? 0 : std::strtod(r.fps.c_str(), nullptr);
        if (fps > 0) {
            char rate[32];
            std::snprintf(rate, sizeof rate, ",FRAME-RATE=%.3f", fps);
            info += rate;
        }
        text += Join({info, "\n", r.uri, "\n"});
    }
    return text;
}

bool IsMasterPlaylist(std::string_view playlist) { return Contains(playlist, "#EXT-X-STREAM-INF:"); }

Text AsVodPlaylist(std::string_view playlist) {
    // A playlist that already declares a type is returned as it is.
    if (Contains(playlist, "#EXT-X-PLAYLIST-TYPE:")) return Text(playlist);
    size_t lineEnd = playlist.find('\n');
    // Only a playlist starting with #EXTM3U and having a line break gets the type line; any other
    // comes back unchanged.
    if (!StartsWith(playlist, "#EXTM3U") || lineEnd == std::string_view::npos) return Text(playlist);
    // The inserted line ends the same way as the first line, CRLF or LF.
    bool crlf = lineEnd > 0 && playlist[lineEnd - 1] == '\r';
    return Join({playlist.substr(0, lineEnd + 1), "#EXT-X-PLAYLIST-TYPE:VOD", crlf ? "\r\n" : "\n",
                 playlist.substr(lineEnd + 1)});
}

Text SegmentCodecs(std::string_view ts) {
    int pmtPid = -1, videoPid = -1, audioPid = -1;
    bool mp3 = false;
    Text video, audio;  // the elementary streams' first bytes
    constexpr size_t kEnough = 4096;
    for (size_t at = 0; auto p = ReadPacket(ts, at); at += kPacket) {
        // Only the first PAT is read.
        if (p->pid == 0 && p->unitStart && pmtPid < 0) {
            std::string_view pat = Section(p->payload);
            // Program entries start after the 8-byte section header, 4 bytes each, and stop before
            // the 4-byte CRC. Program 0 points to the network table and is skipped.
            for (size_t i = 8; i + 4 + 4 <= pat.size(); i += 4) {
                int program = (At(pat, i) << 8) | At(pat, i + 1);
                if (program != 0) {
                    pmtPid = ((At(pat, i + 2) & 0x1F) << 8) | At(pat, i + 3);
                    break;
                }
            }
        } else if (p->pid == pmtPid && p->unitStart && videoPid < 0 && audioPid < 0) {
            std::string_view pmt = Section(p->payload);
            if (pmt.size() < 12) continue;
            size_t info = ((At(pmt, 10) & 0x0F) << 8) | At(pmt, 11);
            // Stream entries follow the program info, 5 bytes each plus their ES info, and stop
            // before the CRC.
            for (size_t i = 12 + info; i + 5 + 4 <= pmt.size();) {
                int type = At(pmt, i), pid = ((At(pmt, i + 1) & 0x1F) << 8) | At(pmt, i + 2);
                size_t esInfo = ((At(pmt, i + 3) & 0x0F) << 8) | At(pmt, i + 4);
                // Stream type 0x1B is H.264; 0x0F is ADTS AAC; 0x03 and 0x04 are MPEG audio, taken
                // as MP3.
                if (type == 0x1B && videoPid < 0) videoPid = pid;
                if ((type == 0x0F || type == 0x03 || type == 0x04) && audioPid < 0) {
                    audioPid = pid;
                    mp3 = type != 0x0F;
                }
                i += 5 + esInfo;
            }
        } else if (p->pid == videoPid && video.size() < kEnough) {
            video.append(p->payload);
        } else if (p->pid == audioPid && audio.size() < kEnough) {
            // Past the PES header, whose time stamps could look like an ADTS header.
            std::string_view payload = p->payload;
            if (p->unitStart && payload.size() > 9 && StartsWith(payload, std::string_view("\0\0\1", 3)))
                payload.remove_prefix(std::min(payload.size(), size_t{9} + At(payload, 8)));
            audio.append(payload);
        }
        // Stops once enough video is gathered and either there is no audio pid or enough audio
        // too.
        if (video.size() >= kEnough && (audioPid < 0 || audio.size() >= kEnough)) break;
    }
    TextList codecs;
    if (Text v = AvcCodec(video); !v.empty()) codecs.push_back(v);
    if (audioPid >= 0) {
        // MP3 is named "mp4a.40.34" without reading its frames.
        Text a = mp3 ? Text("mp4a.40.34") : AdtsCodec(audio);
        if (!a.empty()) codecs.push_back(a);
    }
    return JoinWith(codecs, ",");
}

}  // namespace torvane
