// SPDX-License-Identifier: MIT
// Spaces.h: the Spaces (virtual desktops) service: which Space a display shows and which
// Spaces hold a window, and the two changes the arranger asks for (a window to a Space, a
// Space shown). The calls are optional on a system: absent, they answer 0, the empty set and
// false. Safe from any thread.
#pragma once

#include <cstdint>
#include <set>

namespace platform {

using SpaceID = std::uint64_t;

class Spaces {
public:
    virtual ~Spaces() = default;
    // The Space the display with this screen number shows; 0 when none is known.
    virtual SpaceID currentSpace(std::uint32_t screenNumber) = 0;
    // The Spaces that hold the window with this number; empty when none is known.
    virtual std::set<SpaceID> spacesOfWindow(std::uint32_t windowNumber) = 0;
    // Moves the window to this Space; false where Spaces cannot be changed or the request
    // was not taken within a short wait.
    virtual bool moveWindow(std::uint32_t /*windowNumber*/, SpaceID /*space*/) { return false; }
    // Shows this Space on the display with this screen number; false as above.
    virtual bool showSpace(std::uint32_t /*screenNumber*/, SpaceID /*space*/) { return false; }
};

}  // namespace platform
