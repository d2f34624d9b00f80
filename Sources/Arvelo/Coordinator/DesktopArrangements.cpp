// SPDX-License-Identifier: MIT
// DesktopArrangements.cpp: following switches of desktops: the desktop each display shows, the
// arrangements kept for the others, and a drag's drop brought back to the desktop it started on.
#include "Arvelo/Coordinator/DesktopArrangements.h"

#include "Arvelo/Windows/DesktopQueries.h"

namespace arvelo {

namespace {
std::string keptKey(const std::string& displayID, platform::DesktopID desktop) {
    return displayID + "#" + std::to_string(desktop);
}
}  // namespace

DesktopArrangements::DesktopArrangements(std::shared_ptr<platform::VirtualDesktops> desktops, const Host& host,
                                         platform::Logger logger)
    : desktops_(std::move(desktops)), host_(host), logger_(std::move(logger)) {}

platform::DesktopID DesktopArrangements::showing(const DisplayInfo& display) const {
    return DesktopQueries::current(desktops_.get(), display.screen);
}

std::set<platform::DesktopID> DesktopArrangements::desktopsOf(std::uint32_t windowNumber) const {
    return DesktopQueries::of(desktops_.get(), windowNumber);
}

std::optional<bool> DesktopArrangements::onShownDesktop(const WindowRecord& record) const {
    const auto desktops = desktopsOf(record.windowNumber);
    if (desktops.empty()) return std::nullopt;
    const auto display = host_.displayOf(record.frame);
    if (!display) return std::nullopt;
    const auto shown = shown_.find(display->id);
    if (shown == shown_.end()) return std::nullopt;
    return desktops.contains(shown->second);
}

bool DesktopArrangements::mayHold(const std::string& displayID, std::uint32_t windowNumber) const {
    const auto shown = shown_.find(displayID);
    if (shown == shown_.end()) return true;
    const auto desktops = desktopsOf(windowNumber);
    return desktops.empty() || desktops.contains(shown->second);
}

void DesktopArrangements::noteDisplays(const std::vector<DisplayInfo>& displays) {
    for (const auto& display : displays)
        if (!shown_.contains(display.id)) shown_[display.id] = showing(display);
}

bool DesktopArrangements::switched(const std::vector<DisplayInfo>& displays) const {
    for (const auto& display : displays) {
        const auto known = shown_.find(display.id);
        if (known != shown_.end() && showing(display) != known->second) return true;
    }
    return false;
}

DesktopArrangements::Switch DesktopArrangements::switchDesktops(const std::vector<DisplayInfo>& displays,
                                                                std::map<std::string, WorkspaceState> states,
                                                                const WindowList& windows) {
    Switch result;
    for (const auto& display : displays) {
        const platform::DesktopID shown = showing(display);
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
        // Windows closed, or moved to another display or desktop, while this desktop was away drop out;
        // a window whose desktops cannot be told stays.
        std::set<std::string> keep;
        for (const auto& record : windows) {
            const auto desktops = desktopsOf(record->windowNumber);
            const auto home = host_.displayOf(record->frame);
            if (desktops.empty() || (home && home->id == display.id && desktops.contains(shown)))
                keep.insert(record->id);
        }
        restored.root.prune(keep);
        states[display.id] = std::move(restored);
    }
    result.states = std::move(states);
    return result;
}

void DesktopArrangements::forget(const std::string& key) {
    for (auto& [desktop, kept] : kept_) kept.root.remove(key);
}

void DesktopArrangements::returnToDragDesktop(const WindowRecord* record, const std::vector<DisplayInfo>& displays) {
    if (!desktops_) return;
    for (const auto& display : displays) {
        const auto started = shown_.find(display.id);
        if (started == shown_.end() || started->second == 0 || showing(display) == started->second) continue;
        if (record) {
            const auto desktops = desktopsOf(record->windowNumber);
            const auto home = host_.displayOf(record->frame);
            // The dragged window on this display, carried to the other desktop by the switch.
            if ((!home || home->id == display.id) && !desktops.empty() && !desktops.contains(started->second))
                desktops_->moveWindow(record->windowNumber, started->second);
        }
        if (display.screen.number) desktops_->showDesktop(*display.screen.number, started->second);
        logger_.info("A desktop switch during a window drag: the drop lands on the desktop the drag started on");
    }
}

}  // namespace arvelo
