// SPDX-License-Identifier: MIT
// Published.h: change publication for owners that views observe. A ChangeNotifier keeps the
// observers' callbacks; a Published<T> field tells its notifier after every write, so views
// learn of each change on the main thread and read the new value. Each field also counts its
// writes, so that what its owner works out from the value can be kept while the count stands.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform {

class ChangeNotifier {
public:
    using Subscription = std::uint64_t;

    Subscription subscribe(std::function<void()> observer) {
        const Subscription id = next_++;
        observers_.emplace(id, std::move(observer));
        return id;
    }
    void unsubscribe(Subscription id) { observers_.erase(id); }

    // Tells every observer, in the order they subscribed. An observer may subscribe or
    // unsubscribe others while it runs.
    void send() {
        ++count_;
        for (auto it = observers_.begin(); it != observers_.end();) {
            const Subscription id = it->first;
            auto observer = it->second;
            observer();
            it = observers_.upper_bound(id);
        }
    }

    // How many changes were sent so far (for tests and for views that poll).
    std::uint64_t count() const { return count_; }

private:
    std::map<Subscription, std::function<void()>> observers_;
    Subscription next_ = 1;
    std::uint64_t count_ = 0;
};

template <class T>
class Published {
public:
    Published(ChangeNotifier& notifier, T initial) : notifier_(&notifier), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

    Published& operator=(T value) {
        value_ = std::move(value);
        ++revision_;
        notifier_->send();
        return *this;
    }

    // Changes the value in place, then tells the observers once.
    template <class Change>
    decltype(auto) modify(Change&& change) {
        // Counted as it begins and once it is done: whatever was worked out before the change
        // or while it ran (from a value half changed) is not taken for the new value's.
        ++revision_;
        struct Notify {
            ChangeNotifier* notifier;
            std::uint64_t* revision;
            ~Notify() {
                ++*revision;
                notifier->send();
            }
        } notify{notifier_, &revision_};
        return std::forward<Change>(change)(value_);
    }

    // Counts the writes (an assignment once it is done, a change in place as it begins and once
    // it is done): the value is the same while this count stands, though a write may have left
    // it equal.
    std::uint64_t revision() const { return revision_; }

private:
    ChangeNotifier* notifier_;
    T value_;
    std::uint64_t revision_ = 0;
};

}  // namespace platform
