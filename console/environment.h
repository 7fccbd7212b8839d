// A process's environment block with some variables set. Pure.
#pragma once

#include <utility>
#include <vector>

#include "common/text.h"

namespace torvane {

// `block` is an environment block as Windows keeps it ("NAME=value\0...\0\0"). Each addition replaces the
// variable of that name (names compare without regard to ASCII letter case, as Windows compares them) or is
// appended; everything else, the drive entries ("=C:=C:\...") included, stays as it was, in its order. The
// result is a block again, ending in two NULs.
Text MergeEnvironment(std::string_view block, const std::vector<std::pair<Text, Text>>& additions);

}  // namespace torvane
