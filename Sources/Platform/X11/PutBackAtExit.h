// SPDX-License-Identifier: MIT
// PutBackAtExit: the last put-back of a process that ends before its own quit got the windows
// back (a main thread still busy past the quit's bound). On an X connection of its own, with
// nothing shared with the backend's, it shows every window it is given that is minimised and
// sends every one standing elsewhere its frame, all before it waits for anything; then it reads
// them back, again and again until each is seen shown at its frame or the deadline passes, and
// sends the requests once more to a window still away that the manager minimised or showed
// since (a minimise queued before ours), or once nothing has changed for a second. A window that no longer exists, or whose
// number another process's window has taken, is left alone (an X error for a window that has
// just gone is normal). Every wait is bounded by the deadline, except the connection's own
// handshake, which xcb makes without one: the caller runs this where a stalled handshake
// cannot hold the end of the process up.
//
// haltWindowWrites() makes every later write of the backend's (X11Accessibility) refuse, so
// that a main thread still arranging does not park again what this puts back.
#pragma once

#include "ArveloCore/Geometry.h"
#include "Platform/X11/Deadline.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

class Connection;

struct WindowToPutBack {
    std::uint32_t window = 0;
    // The process the window belongs to (as the backend counts it, see ownerPid); 0: unknown.
    std::int32_t pid = 0;
    arvelo::Rect frame;  // its visible frame, top-left screen space
};

struct PutBackCount {
    bool connected = false;
    std::size_t gone = 0;        // no longer exist, or the number names another process's window now
    std::size_t unanswered = 0;  // not read in time
    std::size_t shown = 0;       // were minimised, shown again
    std::size_t sent = 0;        // stood elsewhere, sent their frame
    std::size_t confirmed = 0;   // seen shown at their frames
    std::size_t changes = 0;     // windows found changed since the read before (the manager at work)
};

// Puts `windows` back on a connection of its own to `display`, or on `ready` when one was made
// beforehand (Connection::open with Events::none, used by nothing else); `progress` hears the
// count after each step (connected, sent, each read back), from this thread.
PutBackCount putBackAtExit(const std::string& display, const std::vector<WindowToPutBack>& windows, Deadline deadline,
                           const std::function<void(const PutBackCount&)>& progress = {},
                           std::shared_ptr<Connection> ready = nullptr);

// From any thread: the backend's window writes refuse from now on (the process is ending).
void haltWindowWrites();
bool windowWritesHalted();

}  // namespace platform::x11
