// SPDX-License-Identifier: MIT
// CoordinatorSpaces.cpp: following switches of Spaces (virtual desktops). Each display's shown
// Space has its arrangement in `states`; the arrangements of Spaces not shown wait in
// `otherSpaces_` under "<display id>#<space id>" until the user returns to them.
#include "Arvelo/Coordinator/Coordinator.h"

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/WindowDragController.h"

namespace arvelo {

namespace {
std::string otherSpaceKey(const std::string& displayID, platform::SpaceID space) {
    return displayID + "#" + std::to_string(space);
}
}  // namespace

bool Coordinator::desktopSwitched() const {
    for (const auto& display : displays.get()) {
        const auto known = currentSpaces_.find(display.id);
        if (known != currentSpaces_.end() && spaceOf_(display) != known->second) return true;
    }
    return false;
}

void Coordinator::switchSpaces() {
    if (!managing.get() || applying_) return;
    // A window held by a title-bar drag is dropped on the Space the drag started on.
    if (windowDrag_ && windowDrag_->source()) return;
    std::set<std::string> fresh;
    bool switched = false;
    auto shownStates = states.get();
    for (const auto& display : displays.get()) {
        const platform::SpaceID shown = spaceOf_(display);
        const auto known = currentSpaces_.find(display.id);
        if (known == currentSpaces_.end() || known->second == shown) {
            currentSpaces_[display.id] = shown;
            continue;
        }
        switched = true;
        if (const auto left = shownStates.find(display.id); left != shownStates.end())
            otherSpaces_[otherSpaceKey(display.id, known->second)] = left->second;
        currentSpaces_[display.id] = shown;
        const auto stored = otherSpaces_.find(otherSpaceKey(display.id, shown));
        if (stored == otherSpaces_.end()) {
            shownStates[display.id] = WorkspaceState{};
            fresh.insert(display.id);
            continue;
        }
        WorkspaceState restored = std::move(stored->second);
        otherSpaces_.erase(stored);
        // Windows closed, or moved to another display or Space, while this Space was away drop out;
        // a window whose Spaces cannot be told stays.
        std::set<std::string> keep;
        for (const auto& record : windows.get()) {
            const auto spaces = spacesOfWindow(record->windowNumber);
            const auto home = displayOf(record->frame);
            if (spaces.empty() || (home && home->id == display.id && spaces.contains(shown))) keep.insert(record->id);
        }
        restored.root.prune(keep);
        shownStates[display.id] = std::move(restored);
    }
    if (shownStates != states.get()) states = std::move(shownStates);
    if (!switched) return;
    navigation_.clear();
    chrome_->clear();
    if (overview_) overview_->hide();
    if (autoTile.get() && !fresh.empty())
        arrangeCurrentSnapshot(fresh);
    else
        apply();
}

void Coordinator::returnToDragSpace(const std::string& key) {
    if (!managing.get() || !services_.spaces) return;
    const auto recordIt = access_->records().find(key);
    for (const auto& display : displays.get()) {
        const auto started = currentSpaces_.find(display.id);
        if (started == currentSpaces_.end() || started->second == 0 || spaceOf_(display) == started->second) continue;
        if (recordIt != access_->records().end()) {
            const auto spaces = spacesOfWindow(recordIt->second->windowNumber);
            const auto home = displayOf(recordIt->second->frame);
            // The dragged window on this display, carried to the other Space by the switch.
            if ((!home || home->id == display.id) && !spaces.empty() && !spaces.contains(started->second))
                services_.spaces->moveWindow(recordIt->second->windowNumber, started->second);
        }
        if (display.screen.number) services_.spaces->showSpace(*display.screen.number, started->second);
        logger_.info("A Space switch during a window drag: the drop lands on the Space the drag started on");
    }
}

bool Coordinator::onShownDesktop(const WindowRecord& record) const {
    const auto spaces = spacesOfWindow(record.windowNumber);
    if (!spaces.empty()) {
        if (const auto display = displayOf(record.frame)) {
            const auto shown = currentSpaces_.find(display->id);
            if (shown != currentSpaces_.end()) return spaces.contains(shown->second);
        }
    }
    return record.onScreen || record.parked;
}

void Coordinator::desktopChanged() {
    if (!managing.get()) return;
    const std::weak_ptr<Coordinator> weak = weak_from_this();
    refresh([weak] {
        if (auto self = weak.lock()) self->switchSpaces();
    });
}

void Coordinator::refreshNow(std::function<void()> done) { refresh(std::move(done)); }

}  // namespace arvelo
