// SPDX-License-Identifier: MIT
// DesktopQueries.h: the two virtual desktop queries of the arranger: which desktop a display
// shows now, and which desktops hold a window. Where the platform cannot tell, they answer 0
// and the empty set; they never fail.
#pragma once

#include "Platform/Screens.h"
#include "Platform/VirtualDesktops.h"

#include <cstdint>
#include <set>

namespace arvelo::DesktopQueries {

// The desktop the display shows now; 0 when none is found (no virtual desktops service, or a screen
// without a number).
std::uint64_t current(platform::VirtualDesktops* service, const platform::Screen& screen);
// The desktops that hold the window; empty for window number 0 or when none is found.
std::set<std::uint64_t> of(platform::VirtualDesktops* service, std::uint32_t windowNumber);

}  // namespace arvelo::DesktopQueries
