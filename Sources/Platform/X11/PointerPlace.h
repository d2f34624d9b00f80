// SPDX-License-Identifier: MIT
// PointerPlace: where the pointer was last seen on the root (root coordinates, top-left origin),
// kept from every query of the pointer the server answered, by the mouse monitor on the event
// thread and by the pointer's reads on any other. A query the server does not answer in time
// falls back to it: the pointer is taken to be where it was last seen, which during a drag is
// where its latest step was told. Written and read from any thread (one atomic word).
#pragma once

#include "ArveloCore/Geometry.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace platform::x11 {

class PointerPlace {
public:
    // A query answered that the pointer is at (x, y) on the root.
    void seen(std::int16_t x, std::int16_t y);
    // The place last seen; none before any query was answered.
    std::optional<arvelo::Point> last() const;

private:
    // Bit 32 marks a place seen; the low 32 bits hold x (high half) and y (low half).
    std::atomic<std::uint64_t> packed_{0};
};

}  // namespace platform::x11
