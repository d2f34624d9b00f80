// SPDX-License-Identifier: MIT
// CoordinatorRecovery.cpp: getting the windows back: restore() of every window, recovery from
// the file a run that ended without restoring left behind, and the last layout in
// "last-view.json". "restore.json" is kept by RecoveryKeeper (`recovery_`): the originals
// written before anything moves, and settled while the windows go back. A recovery file found
// at launch stays authoritative for the windows it names until the user recovers or restores:
// its entries that match no window now are forgotten then.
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
    access_->restoreAll();
    // Each entry leaves the recovery file once its window is confirmed back or gone; the
    // earlier run's entries that no window here claimed name windows that are gone.
    recovery_->forgetUnclaimed();
    recovery_->beginSettling();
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
    for (const auto& entry : *entries) {
        const auto match = std::find_if(list.begin(), list.end(), [&](const auto& record) {
            return RecoveryKeeper::identity(*record) == storedIdentity(entry.identity) && record->app.pid == entry.pid;
        });
        if (match == list.end()) continue;
        (*match)->originalFrame = entry.frame;
        access_->restore(*match);
    }
    // The matched windows carry their entries until they are confirmed back; the others name
    // windows that are gone.
    recovery_->forgetUnclaimed();
    recovery_->beginSettling();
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
