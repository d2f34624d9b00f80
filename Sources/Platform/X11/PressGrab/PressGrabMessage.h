// SPDX-License-Identifier: MIT
// PressGrabMessage: what arvelo and its press-grab helper (arvelo-press-grab) say to each other
// over their socket pair (SOCK_SEQPACKET, one message a packet). Both ends are built from the
// same sources, so the message is sent as it lies in memory.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform::x11::pressgrab {

// Which presses the helper's grabs cover (the tap's gate), one bit a part.
inline constexpr std::uint8_t kAnyPress = 1;
inline constexpr std::uint8_t kLeft = 2;
inline constexpr std::uint8_t kShiftLeft = 4;

enum class MessageKind : std::uint8_t {
    // arvelo -> helper
    gate = 1,     // lay the grabs for `gate`; answered with `held` of the same serial
    verdict = 2,  // the press at `time`: keep it (`keep`) or let it through
    // helper -> arvelo
    held = 3,      // the parts of the asked gate the grabs cover
    event = 4,     // a core button press, release or motion event of the grabs (`event`)
    timedOut = 5,  // the press at `time` went through without a verdict
};

struct Message {
    MessageKind kind = MessageKind::gate;
    std::uint8_t gate = 0;
    std::uint8_t keep = 0;
    std::uint8_t unused = 0;
    std::uint32_t serial = 0;
    std::uint32_t time = 0;
    std::uint8_t event[32] = {};
};
static_assert(std::is_trivially_copyable_v<Message>);

// The descriptor the helper finds its end of the socket pair on.
inline constexpr int kHelperSocket = 3;

}  // namespace platform::x11::pressgrab
