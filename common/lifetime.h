// A callback that may come after its owner is gone (a job's verdict reaching a window closed meanwhile) holds a
// Lifetime's Watch() and checks it first: once the owner is destroyed the watch has expired.
#pragma once

#include <memory>

namespace torvane {

class Lifetime {
public:
    using Watch = std::weak_ptr<const char>;
    Watch Watched() const { return token_; }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>('\0');
};

}  // namespace torvane
