// SPDX-License-Identifier: MIT
// BeatTimer: the coordinator's beat, a timer that sleeps while nothing is pending. Started, it
// fires every interval from its start; put to rest, it fires no more (the main thread is not
// woken for it) until something wakes it, and then fires at the next moment of its own phase,
// so what woke it is followed when a beat that never rested would have followed it, and never
// later than one interval after. Main thread.
#pragma once

#include "Platform/Dispatch.h"

#include <functional>
#include <memory>
#include <optional>

namespace arvelo {

class BeatTimer : public std::enable_shared_from_this<BeatTimer> {
public:
    static std::shared_ptr<BeatTimer> make(std::shared_ptr<platform::Dispatcher> dispatch,
                                           std::shared_ptr<platform::Clock> clock, platform::Seconds interval,
                                           std::function<void()> fire);
    ~BeatTimer();
    BeatTimer(const BeatTimer&) = delete;
    BeatTimer& operator=(const BeatTimer&) = delete;

    // Fires every interval from now on; the phase is taken from now.
    void start();
    // Fires no more until woken. From inside its own fire, too.
    void rest();
    // Resting: fires at the next moment of its phase (strictly after now), then every interval.
    // Otherwise nothing.
    void wake();
    // Fires never again; start() begins anew.
    void stop();

    // Started and not stopped, whether resting or not.
    bool running() const { return origin_.has_value(); }
    bool resting() const { return running() && !handle_.isValid(); }
    // How many times it was put to rest (for tests and benchmarks).
    int rests() const { return rests_; }

private:
    BeatTimer(std::shared_ptr<platform::Dispatcher> dispatch, std::shared_ptr<platform::Clock> clock,
              platform::Seconds interval, std::function<void()> fire);
    void repeatFromNow();

    std::shared_ptr<platform::Dispatcher> dispatch_;
    std::shared_ptr<platform::Clock> clock_;
    platform::Seconds interval_;
    std::function<void()> fire_;
    // The uptime the phase counts from, while started.
    std::optional<platform::Seconds> origin_;
    platform::TimerHandle handle_;
    int rests_ = 0;
};

}  // namespace arvelo
