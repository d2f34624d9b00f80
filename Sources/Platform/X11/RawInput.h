// SPDX-License-Identifier: MIT
// RawInput: the XInput2 raw observation of the pointer on the root window. Raw button and
// motion events reach every client that selects them on the root, even while the window
// manager or another client holds a grab (a title-bar move), which plain pointer events do
// not. Where the server offers XInput 2.4, pinches that no window below takes arrive as well.
// Decoded on the connection's event thread and handed to the observers there; the mouse
// monitor and any other global observer of the pointer share this one selection. A handshake
// the server does not answer in time leaves the answer unknown, not absent: it is asked again,
// and the events flow from the moment it is answered.
#pragma once

#include "Platform/X11/Connection.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::x11 {

struct RawInputEvent {
    enum class Kind {
        buttonPress,    // a button went down (`button`)
        buttonRelease,  // a button went up (`button`)
        motion,         // the pointer device moved (no position: raw events carry none)
        pinchBegin,     // a pinch began at (`rootX`, `rootY`)
        pinchUpdate,
        pinchEnd,
        keyPress,  // a key went down (`keycode`); only while keys are wanted
    };
    Kind kind = Kind::motion;
    std::uint32_t button = 0;  // 1 left, 2 middle, 3 right, 4-7 wheel
    std::uint32_t keycode = 0;
    xcb_timestamp_t time = 0;
    // Buttons only: the device that sent it (a mouse, a touchpad), and the sequence number of
    // the last request the server had handled when it came (xcb's full sequence): a reply to
    // a later request already tells what it did.
    std::uint16_t source = 0;
    std::uint32_t sequence = 0;
    // Pinches only: where, the scale since the pinch began (1 at its beginning), the
    // modifier state (X key masks), and whether the pinch was cancelled rather than ended.
    double rootX = 0;
    double rootY = 0;
    double scale = 1;
    std::uint32_t modifiers = 0;
    bool cancelled = false;
};

class RawInput {
public:
    // What the version handshake found: the raw events selected, a server without XInput 2.1
    // or later (raw events during grabs came with 2.1), or no answer in time.
    enum class Answer { on, absent, unknown };

    explicit RawInput(std::shared_ptr<Connection> connection);

    // Selects the raw events on the root; null unless the server answered within 1 s that it
    // has XInput 2.1 or later.
    static std::shared_ptr<RawInput> open(std::shared_ptr<Connection> connection);

    // Asks the server for XInput 2.1 or later, waiting at most `timeout` seconds (none at all
    // when not above 0: the answer stays unknown), and selects the raw events when it has it.
    // Once answered, answers the same again without asking. Any thread.
    Answer handshake(double timeout);
    Answer answer() const { return answer_.load(); }
    // The sequence number of the request that selected the raw events (once on): the server
    // handled every later request with them selected.
    std::uint32_t selectedAt() const { return selectedAt_.load(); }

    // Event thread: decodes one event of the connection; events of other kinds are ignored.
    void take(const xcb_generic_event_t& event);

    // The observer is called on the connection's event thread for every raw event, until
    // the returned token is dropped. It must be quick: it holds up the event thread.
    [[nodiscard]] std::shared_ptr<void> observe(std::function<void(const RawInputEvent&)> observer);

    // Raw key presses are selected too while wanted (Escape during a drag), and only then: no
    // key of the desktop reaches this program otherwise. Nothing is grabbed. Any thread.
    void setKeysWanted(bool wanted);

    // The XInput version the server agreed to, and whether pinches can arrive (0 and false
    // until the handshake is answered).
    std::uint16_t majorVersion() const { return major_.load(); }
    std::uint16_t minorVersion() const { return minor_.load(); }
    bool deliversPinches() const { return pinches_.load(); }

    // Decodes an XInput generic event of this extension; absent for any other event.
    static std::optional<RawInputEvent> decode(const xcb_generic_event_t& event, std::uint8_t extension);

private:
    // Sends the selection of `bits`; `mutex_` is held. Answers the request's sequence number.
    std::uint32_t select(std::uint32_t bits);
    Answer ask(double timeout);

    using Observer = std::function<void(const RawInputEvent&)>;

    std::shared_ptr<Connection> connection_;
    // One handshake at a time.
    std::mutex handshakeMutex_;
    std::atomic<Answer> answer_{Answer::unknown};
    std::atomic<std::uint32_t> selectedAt_{0};
    // The extension's opcode once on (0 before: no event is decoded), the version agreed to.
    std::atomic<std::uint8_t> opcode_{0};
    std::atomic<std::uint16_t> major_{0};
    std::atomic<std::uint16_t> minor_{0};
    std::atomic<bool> pinches_{false};
    // Guards the selection: the events selected without keys (none before the answer), and
    // whether keys are wanted.
    std::mutex mutex_;
    std::uint32_t bits_ = 0;
    bool keysWanted_ = false;
    std::vector<std::weak_ptr<Observer>> observers_;
};

}  // namespace platform::x11
