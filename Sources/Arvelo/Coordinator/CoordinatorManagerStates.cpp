// SPDX-License-Identifier: MIT
// CoordinatorManagerStates.cpp: what the window manager's own states mean for an arranged
// window. A maximise (a title-bar double click, the manager's key, the application's request)
// is the user asking for that window alone: the display zooms onto its tile and the window keeps
// the manager's frame; un-maximising steps back to the view before, and stepping out of that
// zoom un-maximises the window. A full-screen window is left to the manager and the layout waits
// for it. Neither ever moves a seam. Windows a manager keeps in the same edge tile of its own
// become one tab group on that side of the layout.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

#include "Arvelo/Coordinator/SortedWalk.h"
#include "ArveloCore/UUID.h"

namespace arvelo {

namespace {

// Maximised on both axes: the user's or the application's maximise, not the manager's tiling.
constexpr int kBothAxes = 2;
// Two windows the manager keeps in its edge tiles are in the same tile when they share this
// much of the smaller one's area.
constexpr double kMostlyCovered = 0.8;

}  // namespace

bool Coordinator::waitForFullScreen(const std::set<std::string>& managed) {
    std::set<std::string> waiting;
    walkSorted(managed, access_->records(), [&](const std::string& key, const auto& record) {
        if (record->fullScreen) waiting.insert(key);
        return false;
    });
    const bool left = waiting.empty() && !fullScreenWaits_.empty();
    if (waiting != fullScreenWaits_) {
        for (const auto& key : waiting)
            if (!fullScreenWaits_.contains(key)) logger_.info("A window went full screen; the layout waits for it");
        fullScreenWaits_ = waiting;
    }
    if (left) {
        logger_.info("No arranged window is full screen any more; the layout is applied again");
        apply();
        return true;
    }
    return !waiting.empty();
}

bool Coordinator::followMaximize(const std::set<std::string>& managed) {
    if (maximizeZoom_) {
        const auto recordIt = access_->records().find(*maximizeZoom_);
        if (recordIt != access_->records().end() && recordIt->second->maximizedAxes == kBothAxes &&
            managed.contains(*maximizeZoom_))
            return false;
        maximizeZoom_.reset();
        back();
        return true;
    }
    return walkSorted(managed, access_->records(), [&](const std::string& key, const auto& record) {
        if (record->maximizedAxes != kBothAxes) return false;
        logger_.info("\"" + record->title + "\" was maximised; zooming onto its tile");
        maximizeZoom_ = key;
        focus(key);
        return true;
    });
}

void Coordinator::endMaximizeZoomSteppedOutOf() {
    if (!maximizeZoom_) return;
    for (const auto& [displayID, state] : states.get()) {
        const auto leaf = state.root.leaf(*maximizeZoom_);
        if (!leaf) continue;
        if (state.focus == leaf->id) return;
        const auto recordIt = access_->records().find(*maximizeZoom_);
        const std::string title = recordIt != access_->records().end() ? recordIt->second->title : *maximizeZoom_;
        logger_.info("Stepped out of the maximised \"" + title + "\"; un-maximising it into its tile");
        maximizeZoom_.reset();
        return;
    }
}

bool Coordinator::tabKeptWindows(const std::string& key) {
    const auto keptIt = access_->records().find(key);
    if (keptIt == access_->records().end()) return false;
    const WindowRecord& kept = *keptIt->second;
    for (const auto& [displayID, state] : states.get()) {
        if (!state.root.leaf(key)) continue;
        for (const auto& other : state.root.allWindows()) {
            if (other == key) continue;
            const auto otherIt = access_->records().find(other);
            if (otherIt == access_->records().end()) continue;
            const WindowRecord& record = *otherIt->second;
            // Kept there too, or on its way to be (the same one-axis tile, tries still left).
            if (!(record.keptByManager || record.maximizedAxes == 1) || record.parked) continue;
            const Rect shared = record.frame.intersection(kept.frame);
            const double smaller =
                std::min(record.frame.width * record.frame.height, kept.frame.width * kept.frame.height);
            if (shared.isNull() || smaller <= 0 || shared.width * shared.height < smaller * kMostlyCovered) continue;
            // The one the window server shows in front stays shown.
            std::string front = key, behind = other;
            for (const auto& entry : services_.windowList->windows({})) {
                if (entry.number == kept.windowNumber) break;
                if (entry.number == record.windowNumber) {
                    std::swap(front, behind);
                    break;
                }
            }
            const std::string display = displayID;
            otherIt->second->keptByManager = true;
            logger_.info(
                "The window manager keeps two windows in the same edge tile; the one behind is now a tab of "
                "the one in front");
            // The group takes the side of the layout where the manager keeps the two (its edge
            // tiles are halves of the screen), so the other tiles keep clear of them.
            const auto screen = displayOf(kept.frame);
            const bool leftSide = !screen || kept.frame.midX() < screen->screenFrame.midX();
            states.modify([&](std::map<std::string, WorkspaceState>& all) {
                LayoutNode& root = all.at(display).root;
                root.remove(behind);
                root.remove(front);
                if (root.allWindows().empty() && !root.isDesktop && root.children.empty())
                    root = LayoutNode(makeUUID(), {front});
                else
                    root.dock(front, root.id, leftSide ? DockEdge::left : DockEdge::right);
                if (const auto leaf = root.leaf(front)) root.dock(behind, leaf->id, DockEdge::tab);
                root.select(front);
            });
            apply();
            return true;
        }
        return false;
    }
    return false;
}

bool Coordinator::frameHeldByManager(const WindowRecord& record) const {
    return record.fullScreen || record.keptByManager ||
           (maximizeZoom_ == record.id && record.maximizedAxes == kBothAxes);
}

}  // namespace arvelo
