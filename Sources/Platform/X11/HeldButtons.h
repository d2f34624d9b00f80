// SPDX-License-Identifier: MIT
// HeldButtons: which mouse buttons are held, kept from the raw button events the pointer's
// observation receives anyway, so that asking costs no round trip to the X server. Nothing is
// known until a query of the pointer answered (anchor): its answer holds every event the server
// sent before it, and the raw events sent after it (each carries the sequence number of the
// last request the server had handled) count over it, per device, so a button held on a mouse
// and a touchpad at once is up only once both let go. The raw events name buttons before the
// pointer's button mapping: only an identity mapping of the first three buttons is trusted, and
// a change of the mapping forgets everything until the next anchor. While the raw events are
// not yet selected (the XInput2 handshake still waits for its answer) nothing is known and no
// anchor counts, until one made after their selection. Fed on the event thread, asked from any
// thread (its one lock guards that hand-off).
#pragma once

#include "Platform/X11/RawInput.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::x11 {

class HeldButtons {
public:
    // Event thread: a raw press or release (other kinds are ignored).
    void take(const RawInputEvent& event);
    // Event thread: the pointer's button mapping changed (a MappingNotify after request `sequence`).
    void mappingChanged(std::uint32_t sequence);
    // The raw events are not selected yet: nothing counts until selected() says they are.
    void awaitSelection();
    // Request `sequence` selected the raw events: anchors of later requests count.
    void selected(std::uint32_t sequence);

    // The held buttons as platform button bits (left, right, other); absent when not known.
    std::optional<std::uint32_t> held() const;
    // A query of the pointer, request `sequence`, answered `buttons` (platform bits), with the
    // pointer's button mapping read after it (`identityMapping`: buttons 1-3 map to themselves).
    void anchor(std::uint32_t buttons, std::uint32_t sequence, bool identityMapping);

private:
    struct Button {
        bool heldAtAnchor = false;           // held by a device the anchor could not name
        std::vector<std::uint16_t> sources;  // devices holding it since the anchor
    };
    // The raw events of buttons 1-3 kept for an anchor that comes after some of them were
    // handled; one more than this is too many to replay and leaves the state unknown.
    static constexpr std::size_t kKeptEvents = 32;

    void apply(const RawInputEvent& event);

    mutable std::mutex mutex_;
    bool known_ = false;
    std::uint32_t anchoredAt_ = 0;
    std::optional<std::uint32_t> mappingChangedAt_;
    bool awaitingSelection_ = false;
    std::uint32_t selectedAt_ = 0;
    std::array<Button, 3> buttons_{};  // left, middle, right (X's buttons 1, 2, 3)
    std::deque<RawInputEvent> recent_;
    std::optional<std::uint32_t> lastDropped_;  // the sequence of the last event let go of
};

}  // namespace platform::x11
