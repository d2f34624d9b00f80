// SPDX-License-Identifier: MIT
// PinRequestGate.h: the generation counter that makes the late answers of a superseded pin
// request harmless. A request takes the generation as its token after the teardown that
// precedes it; every step that resumes later checks that the token is still current.
#pragma once

#include <cstdint>

namespace tenvik {

class PinRequestGate {
public:
    PinRequestGate() = default;
    // Starts at this generation.
    explicit PinRequestGate(std::uint64_t generation) : generation_(generation) {}

    // Wraps from the largest value to 0.
    void invalidate() { ++generation_; }
    std::uint64_t token() const { return generation_; }
    bool isCurrent(std::uint64_t token) const { return token == generation_; }

private:
    std::uint64_t generation_ = 0;
};

}  // namespace tenvik
