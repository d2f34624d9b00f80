// SPDX-License-Identifier: MIT
// HeldButtons: the anchor of a pointer query and the raw presses and releases counted over it.
#include "Platform/X11/HeldButtons.h"

#include "Platform/Pointer.h"

#include <algorithm>

namespace platform::x11 {

namespace {
// Whether sequence `a` is `b` or came after it (sequence numbers wrap around).
bool atOrAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

// X's buttons 1-3 (left, middle, right) and their platform bits.
constexpr std::array<std::uint32_t, 3> kBits = {kLeftMouseButton, kOtherMouseButton, kRightMouseButton};

bool isButtonEvent(const RawInputEvent& event) {
    return (event.kind == RawInputEvent::Kind::buttonPress || event.kind == RawInputEvent::Kind::buttonRelease) &&
           event.button >= 1 && event.button <= 3;
}
}  // namespace

void HeldButtons::take(const RawInputEvent& event) {
    if (!isButtonEvent(event)) return;
    std::lock_guard lock(mutex_);
    recent_.push_back(event);
    if (recent_.size() > kKeptEvents) {
        lastDropped_ = recent_.front().sequence;
        recent_.pop_front();
    }
    if (known_ && atOrAfter(event.sequence, anchoredAt_)) apply(event);
}

void HeldButtons::mappingChanged(std::uint32_t sequence) {
    std::lock_guard lock(mutex_);
    known_ = false;
    mappingChangedAt_ = sequence;
}

void HeldButtons::awaitSelection() {
    std::lock_guard lock(mutex_);
    known_ = false;
    awaitingSelection_ = true;
}

void HeldButtons::selected(std::uint32_t sequence) {
    std::lock_guard lock(mutex_);
    awaitingSelection_ = false;
    selectedAt_ = sequence;
}

std::optional<std::uint32_t> HeldButtons::held() const {
    std::lock_guard lock(mutex_);
    if (!known_) return std::nullopt;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].heldAtAnchor || !buttons_[i].sources.empty()) bits |= kBits[i];
    return bits;
}

void HeldButtons::anchor(std::uint32_t buttons, std::uint32_t sequence, bool identityMapping) {
    std::lock_guard lock(mutex_);
    known_ = false;
    // A mapping read before its change was told, or raw events not kept that the answer does
    // not hold: the next read asks again.
    if (!identityMapping || (mappingChangedAt_ && !atOrAfter(sequence, *mappingChangedAt_ + 1))) return;
    // An answer from before the raw events were selected holds presses no raw event will undo.
    if (awaitingSelection_ || (selectedAt_ != 0 && !atOrAfter(sequence, selectedAt_ + 1))) return;
    if (lastDropped_ && atOrAfter(*lastDropped_, sequence)) return;
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i] = {(buttons & kBits[i]) != 0, {}};
    known_ = true;
    anchoredAt_ = sequence;
    for (const RawInputEvent& event : recent_)
        if (atOrAfter(event.sequence, sequence)) apply(event);
}

void HeldButtons::apply(const RawInputEvent& event) {
    Button& button = buttons_[event.button - 1];
    const auto source = std::find(button.sources.begin(), button.sources.end(), event.source);
    if (event.kind == RawInputEvent::Kind::buttonPress) {
        // A device cannot press a button it holds: one pressing now is not the one the anchor saw.
        if (source == button.sources.end()) button.sources.push_back(event.source);
    } else if (source != button.sources.end()) {
        button.sources.erase(source);
    } else {
        // Released by a device not seen pressing it since the anchor: the one the anchor saw.
        button.heldAtAnchor = false;
    }
}

}  // namespace platform::x11
