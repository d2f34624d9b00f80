// SPDX-License-Identifier: MIT
// BeatTimer: a repeating timer while awake, nothing while resting, and a one-shot to the next
// moment of the phase when woken.
#include "Arvelo/Coordinator/BeatTimer.h"

#include <cmath>

namespace arvelo {

std::shared_ptr<BeatTimer> BeatTimer::make(std::shared_ptr<platform::Dispatcher> dispatch,
                                           std::shared_ptr<platform::Clock> clock, platform::Seconds interval,
                                           std::function<void()> fire) {
    return std::shared_ptr<BeatTimer>(new BeatTimer(std::move(dispatch), std::move(clock), interval, std::move(fire)));
}

BeatTimer::BeatTimer(std::shared_ptr<platform::Dispatcher> dispatch, std::shared_ptr<platform::Clock> clock,
                     platform::Seconds interval, std::function<void()> fire)
    : dispatch_(std::move(dispatch)), clock_(std::move(clock)), interval_(interval), fire_(std::move(fire)) {
    // A handle that was never scheduled counts as resting.
    handle_.invalidate();
}

BeatTimer::~BeatTimer() { handle_.invalidate(); }

void BeatTimer::start() {
    handle_.invalidate();
    origin_ = clock_->uptime();
    repeatFromNow();
}

void BeatTimer::repeatFromNow() {
    handle_ = dispatch_->scheduleTimer(interval_, true, platform::RunLoopMode::defaultMode, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->fire_();
    });
}

void BeatTimer::rest() {
    if (!running() || !handle_.isValid()) return;
    handle_.invalidate();
    ++rests_;
}

void BeatTimer::wake() {
    if (!resting()) return;
    // The next moment of the phase after now; a moment met within a nanosecond counts as now.
    const platform::Seconds since = clock_->uptime() - *origin_;
    const double beats = std::floor(since / interval_ + 1e-9) + 1;
    const platform::Seconds delay = std::max(0.0, *origin_ + beats * interval_ - clock_->uptime());
    handle_ = dispatch_->scheduleTimer(delay, false, platform::RunLoopMode::defaultMode, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->repeatFromNow();
        self->fire_();
    });
}

void BeatTimer::stop() {
    handle_.invalidate();
    origin_.reset();
}

}  // namespace arvelo
