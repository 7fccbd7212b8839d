// The log lines the fake ffmpeg floods with, 4 KB at a time: what a timestamp-warning storm looks like.
#pragma once

#include <string>

inline std::string FloodBlock() {
    std::string block;
    for (int i = 0; block.size() + 100 <= 4096; ++i) {
        std::string line100 = "[mpegts @ 0000000000abcdef] Non-monotonous DTS; line " + std::to_string(i);
        line100.resize(98, ' ');
        block += line100 + "\r\n";
    }
    return block;
}

// The first `total` bytes of a flood.
inline std::string FloodBytes(long long total) {
    std::string block = FloodBlock(), out;
    while (static_cast<long long>(out.size()) < total) out += block;
    out.resize(static_cast<size_t>(total));
    return out;
}
