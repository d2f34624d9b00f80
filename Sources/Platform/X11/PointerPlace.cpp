// SPDX-License-Identifier: MIT
// PointerPlace: the last place seen, packed into one word.
#include "Platform/X11/PointerPlace.h"

namespace platform::x11 {

namespace {
constexpr std::uint64_t kSeen = std::uint64_t{1} << 32;
}  // namespace

void PointerPlace::seen(std::int16_t x, std::int16_t y) {
    const std::uint64_t packed =
        kSeen | (std::uint64_t{static_cast<std::uint16_t>(x)} << 16) | std::uint64_t{static_cast<std::uint16_t>(y)};
    packed_.store(packed, std::memory_order_relaxed);
}

std::optional<arvelo::Point> PointerPlace::last() const {
    const std::uint64_t packed = packed_.load(std::memory_order_relaxed);
    if (!(packed & kSeen)) return std::nullopt;
    const auto x = static_cast<std::int16_t>(static_cast<std::uint16_t>(packed >> 16));
    const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>(packed));
    return arvelo::Point{double(x), double(y)};
}

}  // namespace platform::x11
