// What git prints of the user's clone (its remote, its work tree, the playlists it holds, its failures): the
// remote's address is whatever the user or a tool put in the clone's configuration.
#include "jobs/publish.h"
#include "tests/fuzz/fuzz_input.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest = fuzz::Bytes(data, size);
    std::string_view directory = fuzz::Take(rest);
    if (auto repository = ParseGitHubRemote(rest))
        if (repository->user.empty() || repository->repository.empty()) __builtin_trap();  // both are named
    (void)WorkTreeDirectory(rest);
    if (OtherVideos(rest, directory) < 0) __builtin_trap();
    (void)PublishAdvice(rest);
    return 0;
}
