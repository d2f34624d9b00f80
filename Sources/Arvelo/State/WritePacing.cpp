// SPDX-License-Identifier: MIT
// WritePacing: the interval check and the one deferred write.
#include "Arvelo/State/WritePacing.h"

#include <algorithm>
#include <utility>

namespace arvelo {

WritePacing::WritePacing(std::shared_ptr<platform::Dispatcher> dispatch, std::shared_ptr<platform::Clock> clock,
                         platform::Seconds interval, platform::Seconds slack)
    : dispatch_(std::move(dispatch)), clock_(std::move(clock)), interval_(interval), slack_(slack) {}

WritePacing::~WritePacing() {
    if (deferred_) deferred_->invalidate();
}

bool WritePacing::admit(std::function<void()> later) {
    const platform::Seconds now = clock_->uptime();
    if (!last_ || now - *last_ >= interval_ - slack_) return true;
    defer(*last_ + interval_ - now, std::move(later));
    return false;
}

void WritePacing::within(platform::Seconds delay, std::function<void()> later) {
    platform::Seconds wait = delay;
    if (last_) wait = std::max(wait, *last_ + interval_ - clock_->uptime());
    defer(wait, std::move(later));
}

void WritePacing::defer(platform::Seconds delay, std::function<void()> later) {
    later_ = std::move(later);
    if (deferred_) return;
    // The timer is invalidated with this object, so `this` lives whenever it fires.
    deferred_ = dispatch_->after(delay, [this] {
        deferred_.reset();
        const auto later = std::exchange(later_, nullptr);
        if (later) later();
    });
}

void WritePacing::wrote() {
    last_ = clock_->uptime();
    // A write made now covers one that waited.
    satisfied();
}

void WritePacing::satisfied() {
    if (deferred_) deferred_->invalidate();
    deferred_.reset();
    later_ = nullptr;
}

}  // namespace arvelo
