// SPDX-License-Identifier: MIT
// Signal.h: a notification with any number of observers. An observer stays connected while
// its Subscription lives; notifying calls every connected observer in connection order, and
// never one whose subscription was dropped. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Keeps one observer connected; dropping it (or reset()) disconnects.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> slot) : slot_(std::move(slot)) {}
    void reset() { slot_.reset(); }
    bool connected() const { return slot_ != nullptr; }

private:
    std::shared_ptr<void> slot_;
};

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Subscription connect(Handler handler) {
        auto slot = std::make_shared<Handler>(std::move(handler));
        slots_.push_back(slot);
        return Subscription(slot);
    }

    // Calls every connected observer. One connected during the call is told from the next
    // notify; one dropped during the call (say, its owner was destroyed by an earlier observer)
    // is not called any more. An observer may drop itself while it runs.
    void notify(Args... args) {
        std::erase_if(slots_, [](const std::weak_ptr<Handler>& w) { return w.expired(); });
        const std::vector<std::weak_ptr<Handler>> connected = slots_;
        for (const auto& weak : connected)
            if (auto slot = weak.lock()) (*slot)(args...);
    }

    bool hasObservers() const {
        for (const auto& weak : slots_)
            if (!weak.expired()) return true;
        return false;
    }

private:
    std::vector<std::weak_ptr<Handler>> slots_;
};

}  // namespace platform
