// A tone-mapping table in cache\, which a crash may have cut short or someone changed: checked whole before use,
// its grey curve read; and the generator's output it is made from.
#include "jobs/tone_lut.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::Bytes(data, size);
    for (HdrKind kind : {HdrKind::Hlg, HdrKind::Pq}) {
        (void)CubeIntact(bytes, kind);
        (void)CubeFromHald(bytes, kind);
    }
    (void)LumaCurve(bytes);
    (void)FilterGraphPath(bytes);
    return 0;
}
