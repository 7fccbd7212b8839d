// What a console program writes into the run box's pipe, in reads of any size: UTF-8 and a double-byte OEM code
// page mixed, CR and LF anywhere.
#include <vector>

#include "console/console_lines.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the size of each read and where the run box's head ends.
    size_t chunk = data[0] % 64 + 1, head = static_cast<size_t>(data[1]) * 16;
    std::string_view output = fuzz::Bytes(data + 2, size - 2);
    // A double-byte code page of the shape of 936: lead bytes 0x81 to 0xFE, each pair one character.
    OemCodePage dbcs{[](unsigned char c) { return c >= 0x81 && c <= 0xFE; },
                     [](std::string_view bytes) {
                         std::u16string text;
                         for (size_t i = 0; i < bytes.size(); ++i) {
                             unsigned char c = static_cast<unsigned char>(bytes[i]);
                             if (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size())
                                 text += static_cast<char16_t>(0x4E00 + ((c << 8) | static_cast<unsigned char>(bytes[++i])) % 0x5000);
                             else
                                 text += static_cast<char16_t>(c);
                         }
                         return text;
                     }};
    LineSplitter splitter(dbcs, head);
    std::vector<ConsoleLine> lines;
    size_t fed = 0;
    for (size_t at = 0; at < output.size(); at += chunk) {
        std::string_view part = output.substr(at, chunk);
        fed += part.size();
        splitter.Feed(part, lines);
        (void)splitter.Current();
    }
    splitter.Finish(lines);
    (void)IsValidUtf8(output, true);
    (void)DecodeUtf8(output);
    size_t counted = 0;
    for (const ConsoleLine& line : lines) counted += line.bytes;
    if (counted > fed) __builtin_trap();  // no line stands for more output than came
    return 0;
}
