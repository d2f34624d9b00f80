// SPDX-License-Identifier: MIT
// CoordinatorRecovery.cpp: getting the windows back: the original frames written to
// "restore.json" before anything moves, restore() of every window, recovery from the file a
// run that ended without restoring left behind, and the last layout in "last-view.json".
// A recovery file found at launch stays authoritative for the windows it names until the user
// recovers or restores: their originals are taken from it, and its entries that match no
// window now are carried over into every rewrite of the file. Each entry says where the
// arranger left its window; a window moved since keeps its place and loses its entry.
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

std::string Coordinator::identity(const WindowRecord& record) {
    // Both parts come from the application: stored and compared in one bounded, valid form.
    return storedIdentity(record.applicationID() + "|" + record.title);
}

void Coordinator::noteOriginalFrame(WindowRecord& record) {
    if (record.originalFrame) return;
    const auto current = access_->rect(record.element);
    const auto earlier = recovery_->claimEarlier(identity(record), record.app.pid, record.id, current);
    if (earlier.kind == RecoveryLedger::Claim::Kind::moved)
        logger_.info("\"" + record.title + "\" (" + record.applicationID() + ") was moved after an earlier run left it at " +
                    toString(*earlier.placed) + ": it stays at " + toString(*current) +
                    ", and that run's original frame " + toString(earlier.original) + " is forgotten");
    record.originalFrame =
        earlier.kind == RecoveryLedger::Claim::Kind::claimed ? earlier.original : current.value_or(record.frame);
    record.originalMinimized = access_->boolValue(record.element, platform::ax::kMinimized);
}

// Where the arranger left a window it placed: the frame read back after its last write, else
// the frame it asked for. A parked or merely noted window has none.
std::optional<Rect> Coordinator::placedFrame(const WindowRecord& record) {
    if (record.parked || !record.expectedFrame) return std::nullopt;
    return record.settledFrame.value_or(*record.expectedFrame);
}

std::vector<RestoreEntry> Coordinator::recoveryEntries() const {
    std::vector<RestoreEntry> entries;
    for (const auto& record : windows.get())
        if (record->originalFrame)
            entries.push_back({identity(*record), record->app.pid, *record->originalFrame, placedFrame(*record)});
    for (const auto& [key, record] : access_->records())
        if (record->unmanaged && record->originalFrame)
            entries.push_back({identity(*record), record->app.pid, *record->originalFrame, placedFrame(*record)});
    return entries;
}

bool Coordinator::writeRecovery() {
    auto entries = recoveryEntries();
    const auto result = recovery_->write(entries);
    if (result == RecoveryLedger::WriteResult::failed) {
        // Said once per spell of failures; the status line says it after every apply.
        if (!recoveryUnwritten_) logger_.error(kRecoveryUnwrittenStatus, files_->path(StateFiles::kRestore).string());
        recoveryUnwritten_ = true;
        return false;
    }
    if (result == RecoveryLedger::WriteResult::written) recoveryUnwritten_ = false;
    recoveryWritten_ = std::move(entries);
    return true;
}

void Coordinator::followSettledFrames() {
    if (settlingRecovery_ || !managing.get()) return;
    if (recoveryEntries() != recoveryWritten_) writeRecovery();
}

void Coordinator::beginSettlingRecovery() {
    settlingRecovery_ = true;
    settleRecovery();
}

void Coordinator::settleRecovery() {
    if (!settlingRecovery_) return;
    const auto pending = recoveryEntries();
    recovery_->settle(pending);
    // Every window is back or gone: nothing more to settle until windows move again.
    if (pending.empty()) settlingRecovery_ = false;
}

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
    beginSettlingRecovery();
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
    for (const auto& entry : *entries) {
        const auto& list = windows.get();
        const auto match = std::find_if(list.begin(), list.end(), [&](const auto& record) {
            return identity(*record) == storedIdentity(entry.identity) && record->app.pid == entry.pid;
        });
        if (match == list.end()) continue;
        (*match)->originalFrame = entry.frame;
        access_->restore(*match);
    }
    // The matched windows carry their entries until they are confirmed back; the others name
    // windows that are gone.
    recovery_->forgetUnclaimed();
    beginSettlingRecovery();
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
    for (const auto& record : windows.get()) last.identities.emplace(record->id, identity(*record));
    // Only a file that was really written can be offered for resuming.
    if (files_->writeLastView(last) && !resumeAvailable.get()) resumeAvailable = true;
}

}  // namespace arvelo
