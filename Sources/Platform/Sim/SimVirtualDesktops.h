// SPDX-License-Identifier: MIT
// SimVirtualDesktops.h: the virtual desktops service of the simulated desktop: the current desktop of each display
// and the desktops of each window, and the changes of both at once; answers 0, the empty set and
// false while switched off.
#pragma once

#include "Platform/Sim/World.h"
#include "Platform/VirtualDesktops.h"

#include <memory>

namespace platform::sim {

class SimVirtualDesktops : public VirtualDesktops {
public:
    explicit SimVirtualDesktops(std::shared_ptr<World> world) : world_(std::move(world)) {}

    DesktopID currentDesktop(std::uint32_t screenNumber) override {
        if (!world_->desktopsAvailable) return 0;
        for (const auto& display : world_->displays())
            if (display.number == screenNumber) return display.currentDesktop;
        return 0;
    }

    std::set<DesktopID> desktopsOfWindow(std::uint32_t windowNumber) override {
        if (!world_->desktopsAvailable || windowNumber == 0) return {};
        const Window* window = world_->liveWindow(windowNumber);
        return window ? world_->desktopsOf(*window) : std::set<DesktopID>{};
    }

    bool moveWindow(std::uint32_t windowNumber, DesktopID desktop) override {
        Window* window = world_->desktopsAvailable ? world_->liveWindow(windowNumber) : nullptr;
        if (!window || desktop == 0) return false;
        window->desktops = {desktop};
        return true;
    }

    bool showDesktop(std::uint32_t screenNumber, DesktopID desktop) override {
        if (!world_->desktopsAvailable || desktop == 0) return false;
        for (std::size_t i = 0; i < world_->displays().size(); ++i) {
            if (world_->displays()[i].number != screenNumber) continue;
            world_->switchDesktop(i, desktop);
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<World> world_;
};

}  // namespace platform::sim
