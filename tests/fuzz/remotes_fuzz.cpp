// What rclone prints besides its statistics: "listremotes --long", "version", and its failures.
#include "link/storage.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest = fuzz::Bytes(data, size);
    std::string_view remote = fuzz::Take(rest);
    for (const RcloneRemote& r : ParseRemotes(rest))
        if (r.name.empty()) __builtin_trap();  // a remote always has a name
    if (auto version = ParseRcloneVersion(rest)) {
        (void)VersionText(*version);
        for (unsigned long code : {0ul, 1ul, 2ul, 9ul, 10ul})
            (void)RcloneExitMeaning(ClassifyRcloneExit(code, *version));
    }
    (void)RcloneFailureReason(rest, remote);
    return 0;
}
