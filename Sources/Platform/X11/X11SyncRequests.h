// SPDX-License-Identifier: MIT
// X11SyncRequests: sync requests over X. The program keeps an unmapped window of its own that
// carries the property _VOMIRA_SYNC and its _NET_WM_PID; a client asks by sending that window a
// client message of type _VOMIRA_SYNC (format 32: the client's window, a serial) and hears back
// by a client message of the same type sent to its window (the program's window, the serial,
// 1 when the program's work settled, 0 when it stopped waiting). Requests reach the main thread
// in the connection's order, after every event that came before them (docs/x11.md).
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/SyncRequests.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/EventHub.h"

#include <memory>

namespace platform::x11 {

class X11SyncRequests : public SyncRequests, public std::enable_shared_from_this<X11SyncRequests> {
public:
    // Makes the window requests are sent to. Made after every other observer of `events`, so a
    // request is told after they have all taken the events before it. Null when the window
    // cannot be made.
    static std::shared_ptr<X11SyncRequests> open(std::shared_ptr<Connection> connection, EventHub& events,
                                                 std::shared_ptr<Dispatcher> dispatch);
    ~X11SyncRequests() override;
    X11SyncRequests(const X11SyncRequests&) = delete;
    X11SyncRequests& operator=(const X11SyncRequests&) = delete;

    void answer(const SyncRequest& request, bool settled) override;
    // The window requests are sent to.
    xcb_window_t window() const { return window_; }

private:
    X11SyncRequests(std::shared_ptr<Connection> connection, std::shared_ptr<Dispatcher> dispatch, xcb_window_t window,
                    xcb_atom_t type);

    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Dispatcher> dispatch_;
    xcb_window_t window_;
    xcb_atom_t type_;
    Subscription subscription_;
};

}  // namespace platform::x11
