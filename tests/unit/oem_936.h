// Code page 936 for the unit tests, through iconv, standing in for the system's conversion.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "console/console_lines.h"

// Converts one character at a time so that an invalid byte costs only a U+FFFD, not the rest of
// the text.
inline std::u16string Decode936(std::string_view bytes) {
    std::u16string out;
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    size_t at = 0;
    while (at < bytes.size()) {
        char16_t buffer[2] = {};
        char* in = const_cast<char*>(bytes.data() + at);
        // A lead byte of 0x81 or above takes the next byte with it. A lead byte in the last
        // position is converted alone.
        size_t n = (static_cast<unsigned char>(bytes[at]) >= 0x81 && at + 1 < bytes.size()) ? 2 : 1;
        size_t inLeft = n;
        char* outp = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
            out += u'\uFFFD';
        } else {
            // The bytes iconv wrote, halved, give the count of UTF-16 units.
            out.append(buffer, (sizeof buffer - outLeft) / 2);
        }
        at += n;
    }
    iconv_close(cd);
    return out;
}

// Pairs the lead-byte test, 0x81 through 0xFE, with the decoder above.
inline torvane::OemCodePage Oem936() {
    return {[](unsigned char c) { return c >= 0x81 && c <= 0xFE; }, Decode936};
}
