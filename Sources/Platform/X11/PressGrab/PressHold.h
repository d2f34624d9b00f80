// SPDX-License-Identifier: MIT
// PressHold: the press-grab helper's account of the one press the pointer is frozen on. A
// grabbed press waits for arvelo's verdict at most `timeout` seconds; then it is let through.
// After a press ran out, arvelo is taken for stopped until it says anything again: presses in
// between go through at once instead of each waiting out the time-out. Time is given in
// seconds by the caller, so the rules run on any clock.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::x11::pressgrab {

class PressHold {
public:
    explicit PressHold(double timeout) : timeout_(timeout) {}

    // How a frozen press is let go: through to the window under the pointer, or kept by the grab.
    enum class Release { replay, keep };
    struct Step {
        std::uint32_t time = 0;
        Release how = Release::replay;
        bool unanswered = false;  // let go without arvelo's verdict
        friend bool operator==(const Step&, const Step&) = default;
    };

    // A grabbed press froze the pointer at `now`; `handedOver`: arvelo was sent it. The release
    // to make at once, if the press is not to wait for a verdict.
    std::optional<Step> pressed(std::uint32_t time, double now, bool handedOver);
    // Arvelo's verdict on the press at `time`: the release, when that press is still frozen.
    std::optional<Step> verdict(std::uint32_t time, bool keep);
    // Arvelo said something: it runs.
    void heard() { silent_ = false; }
    // When the frozen press runs out; none while nothing is frozen.
    std::optional<double> deadline() const;
    // The release of a press that has run out by `now`.
    std::optional<Step> expire(double now);

    bool frozen() const { return frozen_.has_value(); }
    // A press ran out and arvelo has said nothing since.
    bool silent() const { return silent_; }

private:
    struct Frozen {
        std::uint32_t time = 0;
        double due = 0;
    };
    double timeout_;
    std::optional<Frozen> frozen_;
    bool silent_ = false;
};

}  // namespace platform::x11::pressgrab
