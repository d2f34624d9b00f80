// SPDX-License-Identifier: MIT
// SpaceArrangements.cpp: following switches of Spaces: the Space each display shows, the
// arrangements kept for the others, and a drag's drop brought back to the Space it started on.
#include "Arvelo/Coordinator/SpaceArrangements.h"

#include "Arvelo/Windows/SpaceQueries.h"

namespace arvelo {

namespace {
std::string keptKey(const std::string& displayID, platform::SpaceID space) {
    return displayID + "#" + std::to_string(space);
}
}  // namespace

SpaceArrangements::SpaceArrangements(std::shared_ptr<platform::Spaces> spaces, const Host& host,
                                     platform::Logger logger)
    : spaces_(std::move(spaces)), host_(host), logger_(std::move(logger)) {}

platform::SpaceID SpaceArrangements::showing(const DisplayInfo& display) const {
    return SpaceQueries::current(spaces_.get(), display.screen);
}

std::set<platform::SpaceID> SpaceArrangements::spacesOf(std::uint32_t windowNumber) const {
    return SpaceQueries::of(spaces_.get(), windowNumber);
}

std::optional<bool> SpaceArrangements::onShownSpace(const WindowRecord& record) const {
    const auto spaces = spacesOf(record.windowNumber);
    if (spaces.empty()) return std::nullopt;
    const auto display = host_.displayOf(record.frame);
    if (!display) return std::nullopt;
    const auto shown = shown_.find(display->id);
    if (shown == shown_.end()) return std::nullopt;
    return spaces.contains(shown->second);
}

bool SpaceArrangements::mayHold(const std::string& displayID, std::uint32_t windowNumber) const {
    const auto shown = shown_.find(displayID);
    if (shown == shown_.end()) return true;
    const auto spaces = spacesOf(windowNumber);
    return spaces.empty() || spaces.contains(shown->second);
}

void SpaceArrangements::noteDisplays(const std::vector<DisplayInfo>& displays) {
    for (const auto& display : displays)
        if (!shown_.contains(display.id)) shown_[display.id] = showing(display);
}

bool SpaceArrangements::switched(const std::vector<DisplayInfo>& displays) const {
    for (const auto& display : displays) {
        const auto known = shown_.find(display.id);
        if (known != shown_.end() && showing(display) != known->second) return true;
    }
    return false;
}

SpaceArrangements::Switch SpaceArrangements::switchSpaces(const std::vector<DisplayInfo>& displays,
                                                          std::map<std::string, WorkspaceState> states,
                                                          const WindowList& windows) {
    Switch result;
    for (const auto& display : displays) {
        const platform::SpaceID shown = showing(display);
        const auto known = shown_.find(display.id);
        if (known == shown_.end() || known->second == shown) {
            shown_[display.id] = shown;
            continue;
        }
        result.switched = true;
        if (const auto left = states.find(display.id); left != states.end())
            kept_[keptKey(display.id, known->second)] = left->second;
        shown_[display.id] = shown;
        const auto stored = kept_.find(keptKey(display.id, shown));
        if (stored == kept_.end()) {
            states[display.id] = WorkspaceState{};
            result.fresh.insert(display.id);
            continue;
        }
        WorkspaceState restored = std::move(stored->second);
        kept_.erase(stored);
        // Windows closed, or moved to another display or Space, while this Space was away drop out;
        // a window whose Spaces cannot be told stays.
        std::set<std::string> keep;
        for (const auto& record : windows) {
            const auto spaces = spacesOf(record->windowNumber);
            const auto home = host_.displayOf(record->frame);
            if (spaces.empty() || (home && home->id == display.id && spaces.contains(shown))) keep.insert(record->id);
        }
        restored.root.prune(keep);
        states[display.id] = std::move(restored);
    }
    result.states = std::move(states);
    return result;
}

void SpaceArrangements::forget(const std::string& key) {
    for (auto& [space, kept] : kept_) kept.root.remove(key);
}

void SpaceArrangements::returnToDragSpace(const WindowRecord* record, const std::vector<DisplayInfo>& displays) {
    if (!spaces_) return;
    for (const auto& display : displays) {
        const auto started = shown_.find(display.id);
        if (started == shown_.end() || started->second == 0 || showing(display) == started->second) continue;
        if (record) {
            const auto spaces = spacesOf(record->windowNumber);
            const auto home = host_.displayOf(record->frame);
            // The dragged window on this display, carried to the other Space by the switch.
            if ((!home || home->id == display.id) && !spaces.empty() && !spaces.contains(started->second))
                spaces_->moveWindow(record->windowNumber, started->second);
        }
        if (display.screen.number) spaces_->showSpace(*display.screen.number, started->second);
        logger_.info("A desktop switch during a window drag: the drop lands on the desktop the drag started on");
    }
}

}  // namespace arvelo
