// SPDX-License-Identifier: MIT
// SimSpaces.h: the Spaces service of the simulated desktop: the current Space of each display
// and the Spaces of each window, and the changes of both at once; answers 0, the empty set and
// false while switched off.
#pragma once

#include "Platform/Sim/World.h"
#include "Platform/Spaces.h"

#include <memory>

namespace platform::sim {

class SimSpaces : public Spaces {
public:
    explicit SimSpaces(std::shared_ptr<World> world) : world_(std::move(world)) {}

    SpaceID currentSpace(std::uint32_t screenNumber) override {
        if (!world_->spacesAvailable) return 0;
        for (const auto& display : world_->displays())
            if (display.number == screenNumber) return display.currentSpace;
        return 0;
    }

    std::set<SpaceID> spacesOfWindow(std::uint32_t windowNumber) override {
        if (!world_->spacesAvailable || windowNumber == 0) return {};
        const Window* window = world_->liveWindow(windowNumber);
        return window ? world_->spacesOf(*window) : std::set<SpaceID>{};
    }

    bool moveWindow(std::uint32_t windowNumber, SpaceID space) override {
        Window* window = world_->spacesAvailable ? world_->liveWindow(windowNumber) : nullptr;
        if (!window || space == 0) return false;
        window->spaces = {space};
        return true;
    }

    bool showSpace(std::uint32_t screenNumber, SpaceID space) override {
        if (!world_->spacesAvailable || space == 0) return false;
        for (std::size_t i = 0; i < world_->displays().size(); ++i) {
            if (world_->displays()[i].number != screenNumber) continue;
            world_->switchSpace(i, space);
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<World> world_;
};

}  // namespace platform::sim
