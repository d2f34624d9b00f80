// SPDX-License-Identifier: MIT
// PressHold.cpp: the frozen press, its verdict and its time-out.
#include "PressHold.h"

namespace platform::x11::pressgrab {

std::optional<PressHold::Step> PressHold::pressed(std::uint32_t time, double now, bool handedOver) {
    // A press can only come once the one before was let go; a left-over account is stale.
    frozen_.reset();
    if (!handedOver || silent_) return Step{time, Release::replay, true};
    frozen_ = Frozen{time, now + timeout_};
    return std::nullopt;
}

std::optional<PressHold::Step> PressHold::verdict(std::uint32_t time, bool keep) {
    heard();
    if (!frozen_ || frozen_->time != time) return std::nullopt;
    frozen_.reset();
    return Step{time, keep ? Release::keep : Release::replay, false};
}

std::optional<double> PressHold::deadline() const {
    if (!frozen_) return std::nullopt;
    return frozen_->due;
}

std::optional<PressHold::Step> PressHold::expire(double now) {
    if (!frozen_ || now < frozen_->due) return std::nullopt;
    const std::uint32_t time = frozen_->time;
    frozen_.reset();
    silent_ = true;
    return Step{time, Release::replay, true};
}

}  // namespace platform::x11::pressgrab
