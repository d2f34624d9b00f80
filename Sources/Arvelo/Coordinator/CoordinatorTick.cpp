// SPDX-License-Identifier: MIT
// CoordinatorTick.cpp: the coordinator's steady-state pass after every beat's refresh, and the
// rebuild of every chrome panel from the current layouts. A tick makes at most one rearranging
// correction (a desktop switch, the stop, a re-apply after pruning, docking arrivals, a hand
// resize, a drift re-apply, a modal dialog zoom or its undo, a tab selection or focus move); the next
// beat goes on from the new state.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Coordinator/SortedWalk.h"

namespace arvelo {

namespace {

// A frame edge or size off by more than this from what was written counts as changed.
constexpr double kDriftTolerance = 6.0;
// Drift and hand resizes are judged only this long after the last apply.
constexpr double kDriftQuietTime = 1.5;
// A window whose origin stays off its expected origin is re-applied at most this often in a row.
constexpr int kMisplacedRetries = 3;
// A window that the tick finds back at the same frame (within the drift tolerance) after each
// correction is corrected this often in a row, then left there.
constexpr int kRefusedCorrections = 3;
// One maximised axis is taken for the manager's edge tiling only once it has held this long:
// a manager that sets the two axes of a maximise one after the other (fluxbox) shows one axis
// for a moment on its way to both.
constexpr double kOneAxisHold = 1.0;
// A modal dialog may reach this far beyond its display's visible frame before the tick zooms onto it.
constexpr double kModalDialogSlack = 2.0;
// Window pictures are refreshed at most this often.
constexpr double kPictureInterval = 3.0;
// After the tick rearranges windows, presses reaching the canvas are swallowed this long.
constexpr double kClickHold = 0.5;

// The most a window manager's decorations are known to add to a window that another program
// moved without giving its size (fluxbox makes it a title bar, 22 pixels, taller).
constexpr double kDecorationError = 32.0;

bool driftsFrom(double actual, double written) { return std::abs(actual - written) > kDriftTolerance; }

// A frame that moved as a whole: every edge left its place, and the size changed by no more than
// decorations account for. A hand resize keeps the edges the user did not drag.
bool movedAsAWhole(const Rect& frame, const Rect& settled) {
    return driftsFrom(frame.minX(), settled.minX()) && driftsFrom(frame.maxX(), settled.maxX()) &&
           driftsFrom(frame.minY(), settled.minY()) && driftsFrom(frame.maxY(), settled.maxY()) &&
           std::abs(frame.width - settled.width) <= kDecorationError &&
           std::abs(frame.height - settled.height) <= kDecorationError;
}

bool sameFrame(const Rect& a, const Rect& b) {
    return !driftsFrom(a.minX(), b.minX()) && !driftsFrom(a.maxX(), b.maxX()) && !driftsFrom(a.minY(), b.minY()) &&
           !driftsFrom(a.maxY(), b.maxY());
}

bool holds(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

void Coordinator::processTick() {
    // Whatever way the tick ends, it ends here.
    struct InTick {
        bool& flag;
        explicit InTick(bool& set) : flag(set) { flag = true; }
        ~InTick() { flag = false; }
        InTick(const InTick&) = delete;
        InTick& operator=(const InTick&) = delete;
    } inTick(inTick_);
    // Set again only by a tick that runs to its end with nothing left to follow; a tick that
    // leaves something keeps the beat awake (a tick run other than by the beat included).
    quietSince_.reset();
    struct WakeUnlessQuiet {
        Coordinator& coordinator;
        ~WakeUnlessQuiet() {
            if (!coordinator.quietSince_) coordinator.wakeBeat();
        }
    } wakeUnlessQuiet{*this};
    // The list the beat's scan read, unless windows were arranged since.
    const auto scanned = std::exchange(scanned_, nullptr);
    const bool scanCurrent = scanned && scannedRevision_ == layoutRevision_;
    if (!managing.get()) {
        // Nothing is arranged: a manager's change of hands is nothing to wait out.
        managerChangesSeen_ = services_.accessibility->windowManagerTurnover().changes;
        // Nor is anything followed but the window list, and what ends this (a window manager
        // that starts, another arranger that quits, a window shown) is news.
        if (leavesNothingToFollowUnmanaged(scanned.get())) restUntilNews(false);
        return;
    }
    if (waitingForManager()) return;
    if (desktops_->switched(displays.get())) {
        switchDesktops();
        return;
    }
    const bool pruned = removeUnavailableWindows();
    if (states->empty()) {
        stopEmptyWorkspace();
        return;
    }
    // Held for the whole pass: a step that writes the states leaves these keys as they were.
    const auto arranged = arrangedKeys();
    const std::set<std::string>& managed = arranged->all;
    if (pruned) {
        holdClicks(kClickHold);
        apply();
        return;
    }

    // The busy rule: while the user holds the button or drags a tab, nothing is corrected.
    const bool busy = services().pointer->leftButtonDown() || chromeDragging_;
    if (waitForFullScreen(managed)) return;
    if (!busy && followMaximize(managed)) return;
    if (dockArrivals(managed, busy)) return;
    if (!busy && (followDrift(managed) || followModalDialogs(managed))) return;
    if (followFocus(managed, busy)) return;
    if (!busy && !resizingSeam_) keepMiniaturesInStep();
    if (previewsEnabled.get() && now() - lastPictureRefresh_ > kPictureInterval &&
        services().screenCapture->preflightAccess() && !busy) {
        lastPictureRefresh_ = now();
        picturesAskedAt_ = services().screenCapture->drawStamp();
        pictures_->request(picturedWindows(managed), false);
    }
    if (!busy) chrome_->restackTabBars();
    // A record keeps its key for life: the same records are the same keys.
    if (!sameRecordsAsBeatBegan()) didChange.notify();
    requestLayoutDiagnostics(scanCurrent ? &scanned->onScreen : nullptr);
    if (!busy && leavesNothingToFollow(scanned.get(), managed)) restUntilNews(picturesShown(managed));
}

bool Coordinator::leavesNothingToFollowUnmanaged(const ScanSnapshot* scanned) const {
    // The checks of windows being put back run on timers of their own; so does a paced write
    // of the diagnostics.
    if (access_->tasksUnderway() > 0 || diagnosticsPacing_->waiting() || arrivalsPassWanted_) return false;
    // Without a window manager nothing is read; otherwise a read that did not answer is read
    // again by the next scan, whatever happened.
    return !trusted.get() || (scanned && scanned->settled && scanned->onScreenComplete);
}

bool Coordinator::leavesNothingToFollow(const ScanSnapshot* scanned, const std::set<std::string>& managed) const {
    // Drift and hand resizes are judged only once the apply is some time past; the checks of
    // written frames and the lesson of a minimum size come later, on timers of their own.
    if (!(now() - lastApply_ > kDriftQuietTime) || access_->tasksUnderway() > 0) return false;
    if (resizingSeam_ || chromeDragging_ || diagnosticsPacing_->waiting() || arrivalsPassWanted_) return false;
    // A read that did not answer is read again by the next scan, whatever happened.
    if (!scanned || !scanned->settled || !scanned->onScreenComplete) return false;
    // One maximised axis is taken for the manager's edge tiling once it has held a while.
    if (walkSorted(managed, access_->records(), [&](const std::string&, const auto& record) {
            return record->maximizedAxes == 1 && now() - record->maximizedAxesSince < kOneAxisHold;
        }))
        return false;
    // Pictures of what is shown not asked for since the last drawing (the request waits for
    // its interval); a platform that cannot tell drawing asks every time.
    if (!picturesShown(managed)) return true;
    const auto drawn = services().screenCapture->drawStamp();
    return drawn && drawn == picturesAskedAt_;
}

bool Coordinator::picturesShown(const std::set<std::string>& managed) const {
    return previewsEnabled.get() &&
           (overview_ && overview_->visible() ? !managed.empty() : !chrome_->representedMinis().empty());
}

void Coordinator::restUntilNews(bool picturesShown) {
    picturesShown_ = picturesShown;
    quietSince_ = quietMark();
}

std::set<std::string> Coordinator::picturedWindows(const std::set<std::string>& managed) const {
    if (overview_ && overview_->visible()) return managed;
    std::set<std::string> shown;
    for (const auto& key : chrome_->representedMinis())
        if (managed.contains(key)) shown.insert(key);
    return shown;
}

void Coordinator::processArrivals() {
    // A desktop switch is the beat's to follow; so is a window manager that lets windows go.
    if (!managing.get() || managerAway() || desktops_->switched(displays.get())) return;
    const bool pruned = removeUnavailableWindows();
    if (states->empty()) {
        stopEmptyWorkspace();
        return;
    }
    if (pruned) {
        holdClicks(kClickHold);
        apply();
        return;
    }
    dockArrivals(arrangedKeys()->all, services().pointer->leftButtonDown() || chromeDragging_);
}

bool Coordinator::dockArrivals(const std::set<std::string>& managed, bool busy) {
    // The layout waits while an arranged window is full screen.
    if (walkSorted(managed, access_->records(),
                   [](const std::string&, const auto& record) { return record->fullScreen; }))
        return false;
    std::vector<std::shared_ptr<WindowRecord>> arrivals;
    for (const auto& record : listedRecords()) {
        if (!record->onScreen || record->parked || record->minimized == true) continue;
        if (managed.contains(record->id) || floatedWindows_.contains(record->id) || pinned_.contains(record->id))
            continue;
        if (!onShownDesktop(*record)) continue;
        // One no screen can hold floats where it opened.
        if (fitsNoScreen(*record))
            floatWhereItIs(*record);
        else
            arrivals.push_back(record);
    }
    if (!autoTile.get() || busy || resizingSeam_ || arrivals.empty()) return false;
    for (const auto& record : arrivals) dockArrival(*record);
    holdClicks(kClickHold);
    apply();
    return true;
}

bool Coordinator::followDrift(const std::set<std::string>& managed) {
    if (resizingSeam_ || !(now() - lastApply_ > kDriftQuietTime)) return false;
    return walkSorted(managed, access_->records(),
                      [&](const std::string& key, const auto& found) { return followDrift(key, *found); });
}

bool Coordinator::followDrift(const std::string& key, WindowRecord& record) {
    if (record.parked && access_->minimizeParked() && record.minimized == false && !record.minimizeAwaited &&
        !record.minimizeInFlight && record.misplacedRetries < kMisplacedRetries && focusedWindowKey() != key) {
        // A parked window shown again by someone else is parked again, a few times at most;
        // one the user brought forward is the focus follow's to show. One whose minimise was
        // sent and not seen applied (however long ago) is waited for, not sent another.
        record.misplacedRetries += 1;
        apply();
        return true;
    }
    if (record.parked || !record.onScreen || !record.settledFrame || frameHeldByManager(record)) return false;
    const Rect frame = record.frame;
    const Rect settled = *record.settledFrame;
    if (record.maximizedAxes > 0) {
        // The manager's own tiling (an edge tile, a maximise not followed): never a hand
        // resize. Placing the window again clears it, once one axis alone has held.
        if (record.maximizedAxes == 1 && now() - record.maximizedAxesSince < kOneAxisHold) return false;
        if (record.misplacedRetries >= kMisplacedRetries) {
            if (record.maximizedAxes == 1 && !record.keptByManager) {
                record.keptByManager = true;
                if (tabKeptWindows(key)) return true;
            }
            return false;
        }
        record.misplacedRetries += 1;
        apply();
        return true;
    }
    if ((driftsFrom(frame.width, settled.width) || driftsFrom(frame.height, settled.height)) &&
        !movedAsAWhole(frame, settled)) {
        // A size change is a hand resize, whether or not the window also moved. xfwm4 resizes
        // a window it maximises a moment before it writes the state, so a scan in between
        // reads the maximised frame without it: a fresh look at the state tells the two apart.
        if (access_->maximizedNow(record)) return false;
        if (refusesCorrection(record)) return false;
        resizeDocked(key, frame);
        return true;
    }
    if (driftsFrom(frame.minX(), settled.minX()) || driftsFrom(frame.minY(), settled.minY())) {
        if (refusesCorrection(record)) return false;
        apply();
        return true;
    }
    if (!record.expectedFrame) return false;
    const Rect expected = *record.expectedFrame;
    if (!driftsFrom(frame.minX(), expected.minX()) && !driftsFrom(frame.minY(), expected.minY())) {
        record.misplacedRetries = 0;
        return false;
    }
    if (record.misplacedRetries < kMisplacedRetries && !refusesCorrection(record)) {
        record.misplacedRetries += 1;
        apply();
        return true;
    }
    leaveWhereItIs(record);
    return false;
}

bool Coordinator::refusesCorrection(WindowRecord& record) {
    // A frame of its own choosing that the window keeps going back to after being put in its
    // tile: a few corrections in a row, then it is left there. Anywhere else counts afresh.
    if (!record.refusedFrame || !sameFrame(record.frame, *record.refusedFrame)) {
        record.refusedFrame = record.frame;
        record.refusals = 0;
    }
    if (record.refusals < kRefusedCorrections) {
        record.refusals += 1;
        return false;
    }
    leaveWhereItIs(record);
    return true;
}

void Coordinator::leaveWhereItIs(WindowRecord& record) {
    if (record.refusedFrame && sameFrame(record.frame, *record.refusedFrame) && record.refusals > kRefusedCorrections)
        return;
    record.refusedFrame = record.frame;
    record.refusals = kRefusedCorrections + 1;
    logger_.info(record.app.name.value_or(record.applicationID()) + " keeps a window at " + toString(record.frame) +
                     " instead of its tile; it is left there until it moves or the layout changes",
                 record.title);
}

bool Coordinator::followModalDialogs(const std::set<std::string>& managed) {
    if (modalDialogZoom_) {
        const auto recordIt = access_->records().find(*modalDialogZoom_);
        if (recordIt != access_->records().end() && access_->modalDialogFrame(recordIt->second)) return false;
        modalDialogZoom_.reset();
        back();
        return true;
    }
    // Every shown window's modal dialog is looked for in one read.
    std::vector<std::shared_ptr<WindowRecord>> shown;
    walkSorted(managed, access_->records(), [&](const std::string&, const auto& record) {
        if (!record->parked && record->onScreen) shown.push_back(record);
        return false;
    });
    const auto dialogs = access_->modalDialogFrames(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& dialog = dialogs[i];
        if (!dialog) continue;
        const auto display = displayOf(shown[i]->frame);
        if (!display) continue;
        if (display->frame.insetBy(-kModalDialogSlack, -kModalDialogSlack).contains(*dialog)) continue;
        modalDialogZoom_ = shown[i]->id;
        focus(shown[i]->id);
        return true;
    }
    return false;
}

bool Coordinator::followFocus(const std::set<std::string>& managed, bool busy) {
    const auto key = focusedWindowKey();
    // Where parked windows are minimised, a focused parked window that shows is brought forward
    // even when the focus reached it during an apply (which notes the focus it leaves).
    const auto focusedIt = key ? access_->records().find(*key) : access_->records().end();
    const bool shownWhileParked = access_->minimizeParked() && focusedIt != access_->records().end() &&
                                  focusedIt->second->parked && focusedIt->second->minimized == false;
    if (key == lastFocusedKey_ && !shownWhileParked) return false;
    // Recorded even while busy, so a focus change made with the button down is not acted on later.
    lastFocusedKey_ = key;
    if (busy || resizingSeam_ || !key || !managed.contains(*key)) return false;
    const auto recordIt = access_->records().find(*key);
    if (recordIt == access_->records().end() || !recordIt->second->parked) return false;
    for (const auto& display : displays.get()) {
        const auto stateIt = states->find(display.id);
        if (stateIt == states->end() || !holds(stateIt->second.root.allWindows(), *key)) continue;
        for (const auto& tile : layout(display.id).tiles) {
            if (tile.miniature || !holds(tile.windows, *key)) continue;
            selectTab(*key, display.id);
            return true;
        }
        break;
    }
    focus(*key);
    return true;
}

void Coordinator::keepMiniaturesInStep() {
    // Whether the chrome shows a miniature for exactly the parked windows that miniature tiles
    // select (each window is selected by one tile at most).
    const std::set<std::string>& shown = chrome_->representedMinis();
    std::size_t wanted = 0;
    bool inStep = true;
    // Only a parked window is shown by a miniature tile: without one, no layout is solved.
    const auto& all = windows.get();
    const bool anyParked = std::any_of(all.begin(), all.end(), [](const auto& record) { return record->parked; });
    for (const auto& display : anyParked ? displays.get() : std::vector<DisplayInfo>{}) {
        for (const auto& tile : solvedLayout(display.id).tiles) {
            if (!tile.miniature || tile.windows.empty()) continue;
            const auto recordIt = access_->records().find(tile.selected);
            if (recordIt == access_->records().end() || !recordIt->second->parked) continue;
            ++wanted;
            inStep = inStep && shown.contains(tile.selected);
        }
    }
    if (!inStep || wanted != shown.size()) restoreChrome();
}

void Coordinator::restoreChrome() {
    if (!managing.get()) {
        chrome_->clear();
        return;
    }
    chrome_->clearForRebuild(comingSeams());
    for (const auto& display : displays.get())
        if (states->contains(display.id)) showChrome(display);
    chrome_->finishBuild();
}

}  // namespace arvelo
