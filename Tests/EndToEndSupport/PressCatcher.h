// SPDX-License-Identifier: MIT
// PressCatcher.h: a window of the test's own above everything (override-redirect: no manager
// decorates or moves it) that counts the button presses it receives, on a connection of its own
// that hears them.
#pragma once

#include <xcb/xcb.h>

namespace e2e {

class PressCatcher {
public:
    // A white square of `side` pixels at (x, y) in root coordinates, shown at once.
    PressCatcher(int x, int y, int side);
    ~PressCatcher();
    PressCatcher(const PressCatcher&) = delete;
    PressCatcher& operator=(const PressCatcher&) = delete;

    bool ready() const { return c_ && !xcb_connection_has_error(c_); }
    // Presses (with Shift held) received so far.
    int shiftPresses();

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    int shiftPresses_ = 0;
};

}  // namespace e2e
