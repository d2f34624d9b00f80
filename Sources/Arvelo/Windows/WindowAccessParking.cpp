// SPDX-License-Identifier: MIT
// WindowAccessParking.cpp: hiding windows by parking them just outside an area (all of one
// apply together, so their window manager's answers are waited for once; their minimises
// follow a few at a time, WindowAccessMinimizing.cpp), bringing a window and its application
// to the front, pressing a window's close button, and finding a modal dialog attached to a
// window.
#include "Arvelo/Windows/WindowAccess.h"

#include <algorithm>
#include <cmath>

namespace arvelo {
namespace {
namespace ax = platform::ax;
}

bool WindowAccess::park(const RecordPtr& record, const Rect& area, const std::vector<Rect>& avoiding) {
    return parkAll({{record, area, avoiding}}).front();
}

std::vector<bool> WindowAccess::parkAll(const std::vector<Parking>& parkings) {
    std::vector<bool> results(parkings.size(), false);
    if (dryRun_) {
        for (std::size_t i = 0; i < parkings.size(); ++i) {
            WindowRecord& r = *parkings[i].record;
            if (!r.originalFrame) r.originalFrame = r.frame;
            r.parked = true;
            r.expectedFrame.reset();
            results[i] = true;
        }
        return results;
    }
    std::vector<platform::AccessElement> elements;
    elements.reserve(parkings.size());
    for (const Parking& parking : parkings) {
        WindowRecord& r = *parking.record;
        noteOriginal(r);
        // Ends the checks of the last placement, and a restore still running.
        r.expectedFrame.reset();
        r.restoreTarget.reset();
        elements.push_back(r.element);
    }
    // Where every window stands and whether it is minimised, in one batch.
    const std::vector<std::string> attributes{std::string(ax::kPosition), std::string(ax::kSize),
                                              std::string(ax::kMinimized)};
    const auto values = ax_.copyAttributeValues(elements, attributes, kNormalTimeout);

    std::vector<WindowRecord*> showing;  // minimised, shown again to be moved
    std::vector<std::size_t> moving;     // sent to their spots
    std::vector<platform::AccessElement> movingElements;
    std::vector<platform::AccessValue> spots;
    std::vector<std::size_t> minimizing;  // minimised once at their spots
    for (std::size_t i = 0; i < parkings.size(); ++i) {
        const Parking& parking = parkings[i];
        WindowRecord& r = *parking.record;
        const auto& read = values[i];
        const auto position = read[0].ok() ? read[0].value.point() : std::nullopt;
        const auto extent = read[1].ok() ? read[1].value.size() : std::nullopt;
        const std::optional<Rect> current =
            position && extent ? std::optional<Rect>(Rect(*position, *extent)) : std::nullopt;
        const bool minimized = read[2].ok() && read[2].value.boolean().value_or(false);
        const Size size = current ? current->size() : r.frame.size();
        // Beyond the area's bottom-right corner with a sliver inside, or else beyond its bottom-left.
        const Rect& area = parking.area;
        Point spot{area.maxX() - kParkedSliver, area.maxY() - kParkedSliver};
        const Rect there(spot, size);
        if (std::any_of(parking.avoiding.begin(), parking.avoiding.end(),
                        [&](const Rect& avoided) { return there.intersects(avoided); }))
            spot = {area.minX() - size.width + kParkedSliver, area.maxY() - kParkedSliver};

        const bool atSpot = current && r.parked && std::abs(current->x - spot.x) < kParkTolerance &&
                            std::abs(current->y - spot.y) < kParkTolerance;
        // A minimised window is out of sight wherever it is: it is left as it is (un-minimising
        // it to move it would show it, and under mutter activate it).
        if (minimizeParked() && minimized) {
            r.parked = true;
            results[i] = true;
            continue;
        }
        if (atSpot && !minimizeParked()) {
            results[i] = true;
            continue;
        }
        if (atSpot) {
            minimizing.push_back(i);
            continue;
        }
        if (minimized) showing.push_back(&r);
        moving.push_back(i);
        movingElements.push_back(r.element);
        spots.emplace_back(spot);
    }
    setMinimized(showing, false);
    const auto moved = ax_.setAttributeValues(movingElements, ax::kPosition, spots, kParkTimeout);
    for (std::size_t m = 0; m < moving.size(); ++m)
        parkings[moving[m]].record->parked = moved[m] == platform::AccessError::success;
    // Out of sight under every manager; the minimised window keeps its place beside the area.
    // The minimise is sent once the manager answered the moves (or their settle bound passed):
    // a manager that keeps the window on screen (mutter, metacity) may answer a move late or not
    // at all, so the minimise has the park's time, not a read's. Only a few at a time.
    if (minimizeParked()) {
        minimizing.insert(minimizing.end(), moving.begin(), moving.end());
        std::sort(minimizing.begin(), minimizing.end());
        std::vector<RecordPtr> hiding;
        for (std::size_t i : minimizing)
            if (parkings[i].record->parked) hiding.push_back(parkings[i].record);
        queueMinimizes(hiding);
    }
    for (std::size_t i : moving) results[i] = parkings[i].record->parked;
    if (minimizeParked())
        for (std::size_t i : minimizing) results[i] = parkings[i].record->parked;
    return results;
}

void WindowAccess::raise(const RecordPtr& record) {
    WindowRecord& r = *record;
    const std::int32_t pid = r.app.pid;
    std::map<std::string, std::string> trace;
    const auto note = [&](const char* step) {
        if (includeFixture_) trace[step] = pointerText();
    };

    note("before");
    if (boolValue(r.element, ax::kMinimized)) setMinimized(r, false);
    note("afterUnminimize");
    services_.workspace->unhide(pid);
    note("afterUnhide");
    services_.workspace->yieldActivation(pid);
    note("afterYieldActivation");
    if (ax_.isAttributeSettable(r.element, ax::kMain, kNormalTimeout).yes())
        ax_.setAttributeValue(r.element, ax::kMain, true, kNormalTimeout);
    note("afterMain");
    if (ax_.isAttributeSettable(r.element, ax::kFocused, kNormalTimeout).yes())
        ax_.setAttributeValue(r.element, ax::kFocused, true, kNormalTimeout);
    note("afterFocused");
    ax_.performAction(r.element, ax::kRaiseAction, kNormalTimeout);
    note("afterRaise");
    services_.workspace->activate(pid, platform::ActivationOptions::none);
    note("afterAppActivate");
    r.lastActivationTrace = std::move(trace);
}

std::string WindowAccess::pointerText() const {
    // The pointer as an event reports it: top-left-origin space.
    const Point location = services_.pointer->location();
    const auto screens = services_.screens->screens();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height;
    return toString(Point{location.x, primaryHeight - location.y});
}

void WindowAccess::close(const RecordPtr& record) {
    if (dryRun_) return;
    const auto button = ax_.copyAttributeValue(record->element, ax::kCloseButton, kNormalTimeout);
    if (const auto element = button.ok() ? button.value.element() : std::nullopt)
        ax_.performAction(*element, ax::kPressAction, kNormalTimeout);
}

std::optional<Rect> WindowAccess::modalDialogFrame(const RecordPtr& record) {
    return modalDialogFrames({record}).front();
}

std::vector<std::optional<Rect>> WindowAccess::modalDialogFrames(const std::vector<RecordPtr>& records) {
    std::vector<std::optional<Rect>> frames(records.size());
    if (dryRun_ || records.empty()) return frames;
    std::vector<std::optional<std::uint64_t>> stamps(records.size());
    std::vector<RecordPtr> unread;
    std::vector<std::size_t> unreadAt;
    for (std::size_t i = 0; i < records.size(); ++i) {
        stamps[i] = ax_.changeStamp(records[i]->element);
        const auto look = modalDialogLooks_.find(records[i]->element);
        if (stamps[i] && look != modalDialogLooks_.end() && look->second.stamp == *stamps[i]) {
            frames[i] = look->second.frame;
            continue;
        }
        unread.push_back(records[i]);
        unreadAt.push_back(i);
    }
    std::vector<bool> read;
    const auto found = readModalDialogFrames(unread, read);
    for (std::size_t j = 0; j < unread.size(); ++j) {
        const std::size_t i = unreadAt[j];
        frames[i] = found[j];
        if (stamps[i] && read[j])
            modalDialogLooks_[records[i]->element] = {*stamps[i], found[j]};
        else
            modalDialogLooks_.erase(records[i]->element);
    }
    // Looks at windows no longer in the table are of no use.
    std::erase_if(modalDialogLooks_, [&](const auto& entry) {
        return std::none_of(records_.begin(), records_.end(),
                            [&](const auto& record) { return record.second->element == entry.first; });
    });
    return frames;
}

std::vector<std::optional<Rect>> WindowAccess::readModalDialogFrames(const std::vector<RecordPtr>& records,
                                                                     std::vector<bool>& read) {
    std::vector<std::optional<Rect>> frames(records.size());
    read.assign(records.size(), false);
    if (records.empty()) return frames;
    std::vector<platform::AccessElement> elements;
    elements.reserve(records.size());
    for (const RecordPtr& record : records) elements.push_back(record->element);
    const std::vector<std::string> attributes{std::string(ax::kChildren)};
    const auto children = ax_.copyAttributeValues(elements, attributes, kNormalTimeout);
    // The roles of every window's children, in one batch too.
    std::vector<platform::AccessElement> allChildren;
    std::vector<std::size_t> ownerOf;  // per child: the index of its window
    for (std::size_t i = 0; i < records.size(); ++i) {
        const platform::AccessResult& childrenRead = children[i].front();
        const auto childElements = childrenRead.ok() ? childrenRead.value.elements() : std::nullopt;
        if (!childElements) continue;
        read[i] = true;
        for (const platform::AccessElement& child : *childElements) {
            allChildren.push_back(child);
            ownerOf.push_back(i);
        }
    }
    if (allChildren.empty()) return frames;
    const auto roles = ax_.copyAttributeValues(allChildren, {std::string(ax::kRole)}, kNormalTimeout);
    std::vector<bool> found(records.size(), false);
    for (std::size_t c = 0; c < allChildren.size(); ++c) {
        const std::size_t i = ownerOf[c];
        if (found[i]) continue;
        const platform::AccessResult& role = roles[c].front();
        if (role.ok() && role.value.string() == ax::kModalDialogRole) {
            found[i] = true;
            frames[i] = rect(allChildren[c]);
        }
    }
    return frames;
}

}  // namespace arvelo
