// SPDX-License-Identifier: MIT
// CoordinatorRecovery.cpp: getting the windows back: restore() of every window, recovery from
// the file a run that ended without restoring left behind, and the last layout in
// "last-view.json". "restore.json" is kept by RecoveryKeeper (`recovery_`): the originals
// written before anything moves, and settled while the windows go back. A recovery file found
// at launch stays authoritative for the windows it names: those it left hidden are put back at
// the first scan, the others when they are first arranged or at the latest when the user
// restores or quits; an entry is forgotten only once its window is back or the X server says
// the window no longer exists.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/SpatialInputController.h"
#include "Arvelo/Input/WindowDragController.h"
#include "Arvelo/State/StoredText.h"

namespace arvelo {

namespace {

constexpr const char* kRestoredStatus = "Original window positions restored.";
constexpr const char* kRecoveredStatus = "Restored matching windows from the previous session.";
constexpr const char* kLastLayoutName = "Last layout";

}  // namespace

void Coordinator::freeAllWindows() {
    autoTile = false;
    restore();
    // Replaces whatever the restore itself said.
    setStatus(kFreedStatus, StatusSeverity::ok);
}

void Coordinator::restore() {
    pictures_->cancelPreparation();
    chromeDragging_ = false;
    resizingSeam_ = false;
    windowDrag_->cancel();
    spatialInput_->stop();
    managing = false;
    if (overview_) {
        const bool wasVisible = overview_->visible();
        overview_->hide();
        if (wasVisible) restoreChrome();
    }
    chrome_->clear();
    // Every window an entry of the earlier run names goes back too. The file says that the
    // windows are being put back before the first one moves; each entry leaves it once its
    // window is confirmed back or gone.
    claimEarlierWindows();
    recovery_->beginSettling();
    access_->restoreAll();
    states = std::map<std::string, WorkspaceState>{};
    navigation_.clear();
    // Every window is free now: none is docked again as an arrival until the user arranges
    // (which empties this set) or drops it somewhere. Windows opened later still dock.
    floatedWindows_.clear();
    for (const auto& record : windows.get()) floatedWindows_.insert(record->id);
    recoveryAvailable = false;
    setStatus(kRestoredStatus, StatusSeverity::ok);
    requestLayoutDiagnostics();
    refresh();
}

void Coordinator::recover() {
    refresh([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->recoverCurrentSnapshot();
    });
}

void Coordinator::recoverCurrentSnapshot() {
    if (!trusted.get()) return;
    const auto entries = recovery_->read();
    if (!entries) return;
    const auto list = listedRecords();
    std::vector<std::shared_ptr<WindowRecord>> matched;
    for (const auto& entry : *entries) {
        const auto match = std::find_if(list.begin(), list.end(), [&](const auto& record) {
            return RecoveryKeeper::identity(*record) == storedIdentity(entry.identity) &&
                   record->app.pid == entry.pid && std::find(matched.begin(), matched.end(), record) == matched.end();
        });
        if (match == list.end()) continue;
        (*match)->originalFrame = entry.frame;
        (*match)->originalMinimized = false;
        recovery_->recoveredFromFile(**match);
        matched.push_back(*match);
    }
    // The matched windows carry their entries until they are confirmed back; the entries of
    // windows that are gone are forgotten, the others kept. The file says the windows are being
    // put back before the first one moves.
    recovery_->forgetGone();
    recovery_->beginSettling();
    access_->restore(matched);
    recoveryAvailable = false;
    setStatus(kRecoveredStatus, StatusSeverity::ok);
    refresh();
}

bool Coordinator::resumeLastLayout() {
    if (!files_->exists(StateFiles::kLastView))
        logger_.error("Cannot resume the last layout: last-view.json is missing");
    // An unreadable file has its reason logged by the read.
    const auto last = files_->readLastView();
    if (!last) {
        setStatus(kLastLayoutUnreadableStatus, StatusSeverity::trouble);
        return false;
    }
    recall(*last);
    if (dashboard_) dashboard_->hide();
    return true;
}

void Coordinator::claimEarlierWindows() {
    for (const auto& [key, record] : access_->records()) recovery_->claimForRestore(*record);
    recovery_->forgetGone();
}

void Coordinator::putBackEarlierHiddenWindows() {
    earlierHiddenLooked_ = true;
    if (access_->dryRun() || !recovery_->namesWindowHere()) return;
    std::vector<std::shared_ptr<WindowRecord>> hidden;
    for (const auto& [key, record] : access_->records()) {
        if (record->originalFrame) continue;
        const bool hiddenNow = record->minimized == true || access_->mostlyOffScreen(record->frame);
        // A quit that began before this first look sends every window back, these included.
        if (!hiddenNow && !stopping_) continue;
        if (recovery_->claimForRestore(*record)) hidden.push_back(record);
    }
    if (hidden.empty()) return;
    const std::string count = std::to_string(hidden.size()) + (hidden.size() == 1 ? " window" : " windows");
    logger_.info(stopping_ ? count +
                                 " an earlier run left out of place, put back for the quit at the original "
                                 "frames its recovery file kept"
                           : count +
                                 " an earlier run left minimised or beside the screen, shown again at the "
                                 "original frames its recovery file kept");
    recovery_->beginSettling();
    access_->restore(hidden);
}

void Coordinator::persistCurrent() {
    if (!managing.get() || states->empty() || access_->includeFixture()) return;
    SavedView last;
    last.id = 0;
    last.name = kLastLayoutName;
    last.displays = states.get();
    for (const auto& record : windows.get()) last.identities.emplace(record->id, RecoveryKeeper::identity(*record));
    // Only a file that was really written can be offered for resuming.
    if (files_->writeLastView(last) && !resumeAvailable.get()) resumeAvailable = true;
}

}  // namespace arvelo
