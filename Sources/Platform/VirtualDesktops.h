// SPDX-License-Identifier: MIT
// VirtualDesktops.h: the virtual desktops service: which desktop a display shows and which
// desktops hold a window, and the two changes the arranger asks for (a window to a desktop, a
// desktop shown). Desktops are counted from 1; 0 stands for none known. The calls are optional on a system: absent, they answer 0, the empty set and
// false. Safe from any thread.
#pragma once

#include <cstdint>
#include <set>

namespace platform {

using DesktopID = std::uint64_t;

class VirtualDesktops {
public:
    virtual ~VirtualDesktops() = default;
    // The desktop the display with this screen number shows; 0 when none is known.
    virtual DesktopID currentDesktop(std::uint32_t screenNumber) = 0;
    // The desktops that hold the window with this number; empty when none is known.
    virtual std::set<DesktopID> desktopsOfWindow(std::uint32_t windowNumber) = 0;
    // Moves the window to this desktop; false where desktops cannot be changed or the request
    // was not taken within a short wait.
    virtual bool moveWindow(std::uint32_t /*windowNumber*/, DesktopID /*desktop*/) { return false; }
    // Shows this desktop on the display with this screen number; false as above.
    virtual bool showDesktop(std::uint32_t /*screenNumber*/, DesktopID /*desktop*/) { return false; }
};

}  // namespace platform
