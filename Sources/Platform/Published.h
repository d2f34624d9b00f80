// SPDX-License-Identifier: MIT
// Published.h: values that change, for owners that views observe. A Published<T> field notifies
// its owner's `changed` signal after every write, so views learn of each change on the main
// thread and read the new value. Each field also counts its writes, so that what its owner
// works out from the value can be kept while the count stands.
#pragma once

#include "Platform/Signal.h"

#include <cstdint>
#include <utility>

namespace platform {

template <class T>
class Published {
public:
    Published(Signal<>& changed, T initial) : changed_(&changed), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

    Published& operator=(T value) {
        value_ = std::move(value);
        ++revision_;
        changed_->notify();
        return *this;
    }

    // Changes the value in place, then tells the observers once.
    template <class Change>
    decltype(auto) modify(Change&& change) {
        // Counted as it begins and once it is done: whatever was worked out before the change
        // or while it ran (from a value half changed) is not taken for the new value's.
        ++revision_;
        struct Notify {
            Signal<>* changed;
            std::uint64_t* revision;
            ~Notify() {
                ++*revision;
                changed->notify();
            }
        } notify{changed_, &revision_};
        return std::forward<Change>(change)(value_);
    }

    // Counts the writes (an assignment once it is done, a change in place as it begins and once
    // it is done): the value is the same while this count stands, though a write may have left
    // it equal.
    std::uint64_t revision() const { return revision_; }

private:
    Signal<>* changed_;
    T value_;
    std::uint64_t revision_ = 0;
};

}  // namespace platform
