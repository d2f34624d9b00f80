// SPDX-License-Identifier: MIT
// StampMixer.h: folds values into one stamp (FNV-1a over their hashes), so that the simulated
// desktop can tell whether anything a stamp covers changed. Rectangles fold their four numbers,
// optionals whether they hold a value and then it, sets their size and then each member.
#pragma once

#include "ArveloCore/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace platform::sim {

class StampMixer {
public:
    template <class T>
    StampMixer& operator<<(const T& value) {
        state_ = (state_ ^ std::hash<T>{}(value)) * 1099511628211ull;
        return *this;
    }
    StampMixer& operator<<(const arvelo::Rect& rect) { return *this << rect.x << rect.y << rect.width << rect.height; }
    template <class T>
    StampMixer& operator<<(const std::optional<T>& value) {
        *this << value.has_value();
        if (value) *this << *value;
        return *this;
    }
    template <class T>
    StampMixer& operator<<(const std::set<T>& values) {
        *this << values.size();
        for (const T& value : values) *this << value;
        return *this;
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 14695981039346656037ull;
};

}  // namespace platform::sim
