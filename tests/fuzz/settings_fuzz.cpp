// A value of pz.ini as Torvane reads it: the file's sections and keys are read by Windows' profile functions,
// and what Torvane itself makes of a value (the UTF-8 kept beside a key, the public address, the interval, the
// CDN's host) is fuzzed here.
#include "common/text.h"
#include "jobs/ts_plan.h"
#include "link/cdn_link.h"
#include "link/storage.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view value = fuzz::Bytes(data, size);
    Text whole = UnescapeNonAscii(value);
    if (UnescapeNonAscii(EscapeNonAscii(whole)) != whole) __builtin_trap();  // what is kept reads back
    (void)PublicBase(value);
    (void)KeyframeSeconds(value);
    (void)ParseDecimalTag(value);
    (void)SplitUrl(value);
    return 0;
}
