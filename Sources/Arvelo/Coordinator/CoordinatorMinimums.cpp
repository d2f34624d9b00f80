// SPDX-License-Identifier: MIT
// CoordinatorMinimums.cpp: the least sizes windows state for themselves, counted before a pass
// solves anything: each arranged window's learnt minimum is raised to its stated one, so the
// solve of the very apply that docks a window makes room for it (or tucks it away) instead of
// writing it over its neighbours; and a window whose least size no screen can hold is never
// arranged: it floats where it is and nothing is ever written to it. A screen holds what its
// whole frame does: a window a little taller than the space its panels leave is arranged like
// any large one (tabbed where it fits no tile), not left floating over the tiles.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

namespace arvelo {

namespace {

std::string sizeText(const Size& size) {
    return std::to_string(static_cast<long long>(size.width)) + " x " +
           std::to_string(static_cast<long long>(size.height));
}

}  // namespace

bool Coordinator::fitsNoScreen(WindowRecord& record) {
    const auto least = access_->statedMinimum(record);
    if (!least) return false;
    const auto& all = displays.get();
    return !all.empty() && std::none_of(all.begin(), all.end(), [&](const DisplayInfo& display) {
        return least->width <= display.screenFrame.width && least->height <= display.screenFrame.height;
    });
}

void Coordinator::floatWhereItIs(const WindowRecord& record) {
    floatedWindows_.insert(record.id);
    userPlaced_.erase(record.id);
    autoTabbed_.erase(record.id);
    if (oversizedSaid_.insert(record.id).second)
        logger_.info("\"" + record.title + "\" floats where it is: it cannot be smaller than " +
                     sizeText(record.statedMinimum.value_or(record.minimum)) + ", more than any screen holds");
}

void Coordinator::takeStatedMinimums() {
    std::vector<std::string> oversized;
    for (const auto& [displayID, state] : states.get()) {
        for (const auto& key : state.root.allWindows()) {
            const auto recordIt = access_->records().find(key);
            if (recordIt == access_->records().end()) continue;
            WindowRecord& record = *recordIt->second;
            if (fitsNoScreen(record))
                oversized.push_back(key);
            else
                access_->takeStatedMinimum(record);
        }
    }
    if (oversized.empty()) return;
    states.modify([&](auto& all) {
        for (auto& [displayID, state] : all) {
            for (const auto& key : oversized) {
                if (!state.root.leaf(key)) continue;
                state.root.remove(key);
                if (state.focus && !state.root.node(*state.focus)) state.focus.reset();
                if (state.preferred == key) state.preferred.reset();
            }
        }
    });
    for (const auto& key : oversized) floatWhereItIs(*access_->records().at(key));
}

}  // namespace arvelo
