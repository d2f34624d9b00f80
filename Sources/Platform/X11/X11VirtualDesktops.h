// SPDX-License-Identifier: MIT
// X11VirtualDesktops: the window manager's desktops, counted from 1: desktop n is the EWMH desktop
// number n - 1. Every display shows the current desktop; a sticky window is on every desktop.
// Moving a window to a desktop and switching desktops are asked of the window manager.
// While the X server does not answer in time, the current desktop is the last one read.
#pragma once

#include "Platform/VirtualDesktops.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/EventHub.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

namespace platform::x11 {

class X11VirtualDesktops final : public VirtualDesktops {
public:
    X11VirtualDesktops(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events);
    DesktopID currentDesktop(std::uint32_t screenNumber) override;
    std::set<DesktopID> desktopsOfWindow(std::uint32_t windowNumber) override;
    // _NET_WM_DESKTOP and _NET_CURRENT_DESKTOP requests to the window manager, each taken once
    // the property changed (waited for a short while).
    bool moveWindow(std::uint32_t windowNumber, DesktopID desktop) override;
    bool showDesktop(std::uint32_t screenNumber, DesktopID desktop) override;

private:
    std::shared_ptr<Connection> connection_;
    // The monitors' numbers, read once and again after RandR said the monitors changed.
    std::optional<std::set<std::uint32_t>> monitors_;
    bool monitorsChanged_ = false;
    // The current desktop as last read in full.
    std::optional<std::uint32_t> lastDesktop_;
    Subscription subscription_;
    // Each window's desktops as last read, while the fact cache's generation stands (pruning asks
    // for every arranged window each beat). Any thread.
    std::mutex desktopsMutex_;
    std::uint64_t desktopsGeneration_ = 0;
    std::unordered_map<std::uint32_t, std::set<DesktopID>> desktops_;
};

}  // namespace platform::x11
