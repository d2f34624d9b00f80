// SPDX-License-Identifier: MIT
// ManagerTurnover: whether the desktop's window manager is changing hands (replaced, restarted,
// killed and started again), learnt from events alone. A manager owns the selection
// WM_S<screen>: XFixes tells when it gets a new owner, is given up or its owner's client goes;
// the root's _NET_SUPPORTING_WM_CHECK is set or removed when a manager announces itself or
// leaves. After any of these the desktop counts as settled again once a manager owns the
// selection and has written the root's _NET_CLIENT_LIST since the last change. The events are
// taken on the connection's event thread, before the main thread hears of them, so a pass that
// writes windows can see a takeover that began while it runs. Safe from any thread.
#pragma once

#include "Platform/Accessibility.h"
#include "Platform/X11/Connection.h"

#include <xcb/xcb.h>

#include <memory>
#include <mutex>

namespace platform::x11 {

// What the events say, in order; no X in it.
class TurnoverState {
public:
    // The selection's owner was read (at start) or changed: `owned` whether it has one now.
    void ownerRead(bool owned);
    void ownerChanged(bool owned);
    // The root's _NET_SUPPORTING_WM_CHECK was set or removed.
    void checkChanged();
    // The root's _NET_CLIENT_LIST was written.
    void clientsListed();
    WindowManagerTurnover turnover() const;

private:
    std::uint64_t changes_ = 0;
    bool owned_ = false;
    // Whether any owner of the selection was seen: a manager that never takes it is judged by
    // its client list alone.
    bool ownerSeen_ = false;
    bool listed_ = true;
};

class ManagerTurnover {
public:
    // Selects the selection's owner events on the root (with XFixes; without it only the root's
    // properties are followed) and reads its owner now.
    static std::shared_ptr<ManagerTurnover> open(std::shared_ptr<Connection> connection);

    // Event thread: one event of the connection; events of other kinds are ignored.
    void take(const xcb_generic_event_t& event);
    WindowManagerTurnover current() const;

private:
    ManagerTurnover(xcb_window_t root, xcb_atom_t check, xcb_atom_t clients, std::uint8_t eventBase,
                    xcb_atom_t selection);

    const xcb_window_t root_;
    const xcb_atom_t check_;
    const xcb_atom_t clients_;
    const std::uint8_t eventBase_;  // XFixes' first event; 0 without XFixes
    const xcb_atom_t selection_;
    mutable std::mutex mutex_;
    TurnoverState state_;
};

}  // namespace platform::x11
