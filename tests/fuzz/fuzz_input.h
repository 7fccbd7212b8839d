// The bytes libFuzzer hands a target, and a way to split them into several inputs of one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The part before the first NUL and the rest after it (empty when there is no NUL): a second argument for a
// function of two texts, chosen by the fuzzer as freely as the first.
inline std::string_view Take(std::string_view& rest) {
    size_t nul = rest.find('\0');
    std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

}  // namespace fuzz
