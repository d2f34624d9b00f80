// SPDX-License-Identifier: MIT
// CoordinatorApply.cpp: apply(), the one place where the arranger turns the arrangement held
// in `states` into window frames: overflow tabbing settles each tree, each display is solved,
// every shown window is placed in its tile, then every window no display shows is parked beside
// its display, all in one batch; what the writes taught may start another pass; then the
// chrome is rebuilt, the state files and the diagnostics are written and the status line tells
// the outcome.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>
#include <cmath>

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/SpatialInputController.h"

namespace arvelo {

namespace {

// A window whose tile is smaller than its learnt minimum is offered the tile's own size again
// at most this often.
constexpr double kMinimumReprobeInterval = 30;
// How long the coordinator waits for the frontmost application's focused window.
constexpr double kFocusedWindowTimeout = 0.2;

std::string refusedName(const WindowRecord& record) {
    if (record.app.name) return *record.app.name;
    return record.applicationID();
}

}  // namespace

void Coordinator::apply() {
    // The canvas's event tap follows a placed layout. Its first install starts the press helper
    // and waits for the helper's grabs: that comes after the writes and the chrome, so the
    // first arrangement waits for none of it.
    if (applyInPasses() && managing.get()) spatialInput_->install();
}

bool Coordinator::applyInPasses() {
    // Overflow tabbing settles each tree before a pass writes anything: a pass that placed a
    // tree which tabbing then changed would park windows (a minimise and a wait for the window
    // manager each) only to show them again a moment later. A pass's writes may still teach a
    // window's least size, which changes what fits: the next pass then places the tree settled
    // again. The passes and the moves before each are bounded, so a tree that keeps changing
    // cannot keep the main thread: past the bound the windows stay as the last pass placed them.
    std::set<std::string> refused;
    bool chromeInUse = false;
    for (int pass = 1;; ++pass) {
        if (!beginPass() || writesHeld()) return pass > 1;
        chromeInUse = resizingSeam_ || chromeDragging_;
        int moves = 0;
        while (moves < kMostApplyPasses && (tabOverflow() || untabOverflow())) ++moves;
        const auto minimumsBefore = arrangedMinimums();
        refused = placeWindows(chromeInUse);
        // The window manager began to change hands during the pass: the rest waits for it
        // (the tick lays everything out again once it is back).
        if (managerChanged()) return true;
        if (pass == kMostApplyPasses) {
            logger_.error("Overflow tabbing still changed the layout after " + std::to_string(pass) +
                          " passes; leaving it as placed");
            break;
        }
        // A size a window refused at once is solved for in the next pass, not in a later apply:
        // the window is not left over its neighbours meanwhile.
        if (arrangedMinimums() == minimumsBefore && !(tabOverflow() || untabOverflow())) break;
    }
    finishApply(chromeInUse, refused);
    return true;
}

std::vector<std::pair<std::string, Size>> Coordinator::arrangedMinimums() const {
    std::vector<std::pair<std::string, Size>> minimums;
    for (const auto& [displayID, state] : states.get())
        for (const auto& key : state.root.allWindows())
            if (const auto recordIt = access_->records().find(key); recordIt != access_->records().end())
                minimums.emplace_back(key, recordIt->second->minimum);
    return minimums;
}

bool Coordinator::beginPass() {
    // Nothing to do, nothing left, or no permission to write.
    if (!managing.get() || applying_) return false;
    // A window manager that is away is waited for (CoordinatorManagerWait.cpp): nothing is
    // taken out of the layouts or written meanwhile.
    if (managerAway()) return false;
    removeUnavailableWindows();
    takeStatedMinimums();
    if (states->empty()) {
        stopEmptyWorkspace();
        return false;
    }
    if (!trusted.get()) {
        chrome_->clear();
        spatialInput_->stop();
        return false;
    }
    return true;
}

void Coordinator::saveOriginalsBeforeMoving() {
    // The arrangement is live again: its own writes keep the recovery file from now on.
    recovery_->arrangementLive();
    if (access_->dryRun()) return;
    for (const auto& [displayID, state] : states.get()) {
        for (const auto& key : state.root.allWindows()) {
            const auto recordIt = access_->records().find(key);
            if (recordIt != access_->records().end()) recovery_->noteOriginalFrame(*recordIt->second);
        }
    }
    // Docking and recalling note originals before they call apply: whatever the file does not
    // hold yet is written now.
    recovery_->writeWhenBehind();
}

std::set<std::string> Coordinator::placeWindows(bool chromeInUse) {
    // One pass at a time; a scan taken before it is stale.
    applying_ = true;
    layoutRevision_ += 1;
    wakeBeat();
    if (!chromeInUse) chrome_->clearForRebuild(comingSeams());

    // Every window this pass may move has its original frame remembered and saved before the
    // first one moves; a window new to the arrangement would otherwise lose it in a crash.
    saveOriginalsBeforeMoving();
    endMaximizeZoomSteppedOutOf();

    // Place what each display shows, then park what it does not show.
    std::set<std::string> refused;
    placements_ = {};
    std::vector<WindowAccess::Parking> parking;
    for (const auto& display : displays.get()) {
        const auto stateIt = states->find(display.id);
        if (stateIt == states->end()) continue;
        const LayoutResult result = layout(display.id);
        std::vector<const Tile*> shownTiles;
        std::set<std::string> shownKeys;
        for (const auto& tile : result.tiles) {
            if (tile.miniature || tile.windows.empty()) continue;
            shownTiles.push_back(&tile);
            shownKeys.insert(tile.selected);
        }
        // Windows that move (a window just docked, the neighbour that makes room) are written
        // before those already asked to stand where they are, so a new window takes its tile
        // without waiting for the checks of every other window.
        std::vector<std::pair<std::shared_ptr<WindowRecord>, Rect>> placing;
        for (const Tile* tile : shownTiles) {
            const auto recordIt = access_->records().find(tile->selected);
            if (recordIt == access_->records().end()) continue;
            placing.emplace_back(recordIt->second, targetFrame(*tile, *recordIt->second, display));
        }
        std::stable_partition(placing.begin(), placing.end(), [](const auto& entry) {
            return !entry.first->expectedFrame || *entry.first->expectedFrame != entry.second;
        });
        for (const auto& [shared, target] : placing) {
            WindowRecord& record = *shared;
            if (frameHeldByManager(record)) continue;
            if (managerChanged()) break;
            if (!access_->dryRun()) recovery_->noteOriginalFrame(record);
            const Rect before = record.frame;
            const bool written = access_->place(shared, target);
            if (!written) refused.insert(refusedName(record));
            notePlacement(record, before, target, written);
        }
        // What the display does not show is parked once every display's windows are placed.
        std::vector<Rect> avoided;
        for (const auto& other : displays.get())
            if (other.id != display.id) avoided.push_back(other.screenFrame);
        for (const auto& key : stateIt->second.root.allWindows()) {
            if (shownKeys.contains(key)) continue;
            const auto recordIt = access_->records().find(key);
            if (recordIt == access_->records().end()) continue;
            if (recordIt->second->fullScreen) continue;
            parking.push_back({recordIt->second, display.screenFrame, avoided});
        }
    }
    // Then park what no display shows, all together: the shown windows take their tiles without
    // waiting for the hidden ones' moves and minimising (and the window manager's animation of
    // it), and the hidden ones' answers are waited for once, not one window after another.
    if (!parking.empty() && !managerChanged()) {
        if (!access_->dryRun())
            for (const auto& entry : parking) recovery_->noteOriginalFrame(*entry.record);
        const std::vector<bool> parked = access_->parkAll(parking);
        for (std::size_t i = 0; i < parking.size(); ++i)
            if (!parked[i]) refused.insert(refusedName(*parking[i].record));
    }
    lastApply_ = now();
    applying_ = false;
    return refused;
}

void Coordinator::finishApply(bool chromeInUse, const std::set<std::string>& refused) {
    // The focused window, the chrome and the state files follow the placed layout.
    if (automaticUpdates_) lastFocusedKey_ = focusedWindowKey();
    if (!chromeInUse) {
        for (const auto& display : displays.get())
            if (states->contains(display.id)) showChrome(display);
        chrome_->finishBuild();
    } else if (resizingSeam_) {
        // The handle and the tab bars go with the windows, not only once the drag ends.
        for (const auto& display : displays.get())
            if (states->contains(display.id)) followChrome(display);
    }
    recovery_->write();
    persistCurrent();
    applyDiagnostics();

    // Pictures for miniature tiles that have none yet.
    std::set<std::string> missingPictures;
    for (const auto& display : displays.get()) {
        for (const auto& tile : layout(display.id).tiles)
            if (tile.miniature && !tile.windows.empty() && !previewImages->contains(tile.selected))
                missingPictures.insert(tile.selected);
    }
    if (!missingPictures.empty()) pictures_->request(missingPictures, false);

    // The status line and the log count the windows that took their places.
    std::size_t count = 0;
    for (const auto& [id, state] : states.get()) count += state.root.allWindows().size();
    count -= std::min(count, placements_.missed);
    const bool managerTiles = !managerHonoured_ && placements_.written > 0 && placements_.held == placements_.written;
    if (managerTiles) {
        setStatus(kManagerTilesStatus, StatusSeverity::trouble);
        if (!managerTilesSaid_) logger_.error(std::string(kManagerTilesStatus) + " (no window moved to its tile)");
        managerTilesSaid_ = true;
        managerGeneration_ = services_.accessibility->windowManagerGeneration();
        // The placement's own checks would write again: they stop at their next look.
        for (const auto& [key, record] : access_->records()) record->expectedFrame.reset();
    } else if (refused.empty()) {
        setStatus(
            count != 0
                ? std::to_string(count) +
                      " docked windows. Drag a title bar to an edge to dock, or float a window from the dashboard."
                : std::string(kInitialStatus),
            StatusSeverity::ok);
    } else {
        std::string names;
        for (const auto& name : refused) names += (names.empty() ? "" : ", ") + name;
        setStatus(names + " refused a window change. Restore or exclude it.", StatusSeverity::trouble);
    }
    // Windows were moved without their originals saved: the user must know.
    if (recovery_->unwritten()) setStatus(kRecoveryUnwrittenStatus, StatusSeverity::trouble);
    logger_.debug("Applied " + std::to_string(count) + " windows; refused: " + std::to_string(refused.size()));
    didChange.notify();
}

void Coordinator::notePlacement(const WindowRecord& record, const Rect& before, const Rect& target, bool written) {
    // A refusal is told as such; a dry run moves nothing.
    if (access_->dryRun() || !written) return;
    ++placements_.written;
    const Rect after = record.settledFrame.value_or(before);
    const auto near = [](double a, double b) { return std::abs(a - b) <= WindowAccess::kCheckTolerance; };
    // A window that moved when written shows a manager that takes writes.
    if (!near(after.x, before.x) || !near(after.y, before.y)) managerHonoured_ = true;
    if (near(after.x, target.x) && near(after.y, target.y)) return;
    ++placements_.missed;
    // Held: it did not move at all, though it was asked to.
    if (near(after.x, before.x) && near(after.y, before.y) && (!near(before.x, target.x) || !near(before.y, target.y)))
        ++placements_.held;
}

bool Coordinator::writesHeld() {
    if (!managerTilesSaid_) return false;
    if (services_.accessibility->windowManagerGeneration() == managerGeneration_) return true;
    // Another window manager took over: it is given its own chance.
    logger_.info("Another window manager took over; arranging windows again");
    managerTilesSaid_ = false;
    managerHonoured_ = false;
    return false;
}

Rect Coordinator::targetFrame(const Tile& tile, WindowRecord& record, const DisplayInfo& display) {
    const Rect frame = tile.windowFrame();
    const Size minimum = record.minimum;
    double width, height;
    if (misfit(tile) && now() - record.minimumProbeAt > kMinimumReprobeInterval) {
        // Ask once more whether the window will take the tile's size after all.
        record.minimumProbeAt = now();
        width = frame.width;
        height = frame.height;
    } else {
        width = std::max(frame.width, minimum.width);
        height = std::max(frame.height, minimum.height);
    }
    // A window whose own size rules round the size down (a terminal's whole character cells)
    // is laid out at the rounded size, which it then takes exactly. One that would come out
    // larger (its own minimum) is still asked for the tile's size, so the refusal teaches its
    // minimum to the layout.
    const Size fitted = access_->fittedSize(record, {width, height});
    width = std::min(width, fitted.width);
    height = std::min(height, fitted.height);
    const Rect& visible = display.frame;
    const double x = std::max(visible.minX(), std::min(frame.minX(), visible.maxX() - width));
    const double y = std::max(visible.minY(), std::min(frame.minY(), visible.maxY() - height));
    return {x, y, width, height};
}

std::optional<std::string> Coordinator::focusedWindowKey() const {
    // Taken before anything is read: a change during the look counts against it.
    const auto stamp = services_.windowList->changeStamp();
    std::vector<std::tuple<const WindowRecord*, std::int32_t, platform::AccessElement>> table;
    if (stamp) {
        table.reserve(windows->size());
        for (const auto& record : windows.get()) table.emplace_back(record.get(), record->app.pid, record->element);
        if (focusLook_ && focusLook_->stamp == *stamp && focusLook_->table == table) return focusLook_->key;
    }
    // A read that did not answer (timed out) is not kept: the next look asks again.
    bool answered = true;
    const auto look = [&]() -> std::optional<std::string> {
        const auto frontmost = services_.workspace->frontmostApplication();
        if (!frontmost) return std::nullopt;
        const auto result = services_.accessibility->copyAttributeValue(
            platform::AccessElement::application(frontmost->pid), platform::ax::kFocusedWindow, kFocusedWindowTimeout);
        answered = result.error != platform::AccessError::cannotComplete;
        if (!result.ok()) return std::nullopt;
        const auto focused = result.value.element();
        if (!focused) return std::nullopt;
        for (const auto& record : windows.get())
            if (record->app.pid == frontmost->pid && record->element == *focused) return record->id;
        return std::nullopt;
    };
    auto key = look();
    if (stamp && answered)
        focusLook_ = FocusLook{*stamp, std::move(table), key};
    else
        focusLook_.reset();
    return key;
}

}  // namespace arvelo
