// SPDX-License-Identifier: MIT
// EventHub: carries the X events the backend follows from the connection's event thread to
// the main thread, in batches, and hands them to the services that observe them there
// (running applications, screens, Accessibility observers).
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/Signal.h"
#include "Platform/X11/EventBatch.h"

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::x11 {

struct EventRecord {
    enum class Kind {
        property,      // a property of `window` changed (`atom`)
        configure,     // `window` was moved or resized
        destroy,       // `window` was destroyed
        map,           // `window`, a top-level window the window manager manages (a frame), was mapped
        unmap,         // `window`, such a top-level window, was unmapped
        screenChange,  // the displays changed (RandR)
        message,       // a client message of type `atom` (format 32) reached `window`; its words in `words`
    };
    Kind kind = Kind::property;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t atom = XCB_ATOM_NONE;
    std::array<std::uint32_t, 5> words{};
};

class EventHub : public std::enable_shared_from_this<EventHub> {
public:
    EventHub(std::shared_ptr<Dispatcher> dispatch, std::uint8_t randrEventBase, xcb_window_t root);

    // Event thread: notes one event; the batch goes to the main thread.
    void take(const xcb_generic_event_t& event);

    // Main thread: every batch, in order.
    Signal<const std::vector<EventRecord>&> didReceive;

    // Main thread: after every batch, and once for news that came another way (noteNews,
    // tell); a burst of such news costs one post.
    Signal<> newsArrived;

    // Event thread: news that comes another way (a button pressed or let go) counts too.
    void noteNews() {
        news_.fetch_add(1, std::memory_order_relaxed);
        tell();
    }
    // Any thread: something a reader of the desktop follows came outside the batches and the
    // news count (a pictured window drew, the window manager changed hands): newsArrived is
    // told on the main thread.
    void tell();
    // How many events of interest were taken so far, and other news noted: it stands while
    // the X server told nothing. Any thread.
    std::uint64_t news() const { return news_.load(std::memory_order_relaxed); }

private:
    void deliver();

    std::uint8_t randrEventBase_;
    xcb_window_t root_;
    EventBatch<EventRecord> batch_;
    std::atomic<std::uint64_t> news_{0};
    std::shared_ptr<Dispatcher> dispatch_;
    // A post of newsArrived is on its way.
    std::atomic<bool> telling_{false};
};

}  // namespace platform::x11
