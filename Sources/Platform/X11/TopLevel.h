// SPDX-License-Identifier: MIT
// TopLevel: the ancestor of a window that is a child of the root: for a managed client, its
// window manager's frame. The one climb of the backend, for one window or many at once.
#pragma once

#include "Platform/X11/Connection.h"

#include <map>
#include <optional>
#include <vector>

namespace platform::x11 {

// Window managers nest a client at most this many windows below its frame.
inline constexpr int kMaxFrameDepth = 8;

// The end of one climb.
struct TopLevel {
    // The window itself when it is a child of the root; absent when the server did not answer
    // in time, the window is gone, or it lies deeper than kMaxFrameDepth.
    std::optional<xcb_window_t> window;
    // Without a window: the status and X error code of the reply that ended the climb
    // (answered: the window lies too deep).
    ReplyStatus status = ReplyStatus::answered;
    int errorCode = 0;
};

// Climbs from every window in `windows` at once, one QueryTree per window and level, each level
// sent whole before its replies are awaited: as many round trips as the deepest nesting. A
// followed window whose top-level window the fact cache keeps (from an earlier climb, until the
// window is reparented) is not climbed again; what a climb finds is kept there.
std::map<xcb_window_t, TopLevel> topLevelsOf(Connection& connection, const std::vector<xcb_window_t>& windows,
                                             Deadline deadline);

// The climb from one window.
TopLevel climbToTopLevel(Connection& connection, xcb_window_t window, Deadline deadline);

inline std::optional<xcb_window_t> topLevelOf(Connection& connection, xcb_window_t window, Deadline deadline) {
    return climbToTopLevel(connection, window, deadline).window;
}

}  // namespace platform::x11
