// SPDX-License-Identifier: MIT
// RecoveryKeeper.cpp: the originals noted, the recovery file written as they and the placed
// frames change, and settled while the windows go back.
#include "Arvelo/Coordinator/RecoveryKeeper.h"

#include "Arvelo/State/StoredText.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace arvelo {

namespace {
// Where the arranger left a window it placed: the frame read back after its last write, else
// the frame it asked for. A parked or merely noted window has none.
std::optional<Rect> placedFrame(const WindowRecord& record) {
    if (record.parked || !record.expectedFrame) return std::nullopt;
    return record.settledFrame.value_or(*record.expectedFrame);
}
}  // namespace

RecoveryKeeper::RecoveryKeeper(StateFiles& files, const ArrangementModel& model, const WindowAccess& access,
                               platform::Logger logger)
    : files_(files), model_(model), access_(access), logger_(std::move(logger)), ledger_(files) {}

std::string RecoveryKeeper::identity(const WindowRecord& record) {
    // Both parts come from the application: stored and compared in one bounded, valid form.
    return storedIdentity(record.applicationID() + "|" + record.title);
}

bool RecoveryKeeper::loadEarlierRun() { return ledger_.loadEarlierRun(); }

void RecoveryKeeper::noteOriginalFrame(WindowRecord& record) {
    if (record.originalFrame) return;
    const auto current = access_.rect(record.element);
    const auto earlier = ledger_.claimEarlier(identity(record), record.app.pid, record.id, current);
    if (earlier.kind == RecoveryLedger::Claim::Kind::moved)
        logger_.info("\"" + record.title + "\" (" + record.applicationID() +
                     ") was moved after an earlier run left it at " + toString(*earlier.placed) + ": it stays at " +
                     toString(*current) + ", and that run's original frame " + toString(earlier.original) +
                     " is forgotten");
    record.originalFrame =
        earlier.kind == RecoveryLedger::Claim::Kind::claimed ? earlier.original : current.value_or(record.frame);
    record.originalMinimized = access_.boolValue(record.element, platform::ax::kMinimized);
}

std::vector<RestoreEntry> RecoveryKeeper::entries() const {
    std::vector<RestoreEntry> entries;
    for (const auto& record : model_.windows.get())
        if (record->originalFrame)
            entries.push_back({identity(*record), record->app.pid, *record->originalFrame, placedFrame(*record)});
    for (const auto& [key, record] : access_.records())
        if (record->unmanaged && record->originalFrame)
            entries.push_back({identity(*record), record->app.pid, *record->originalFrame, placedFrame(*record)});
    return entries;
}

bool RecoveryKeeper::write() {
    auto current = entries();
    const auto result = ledger_.write(current);
    if (result == RecoveryLedger::WriteResult::failed) {
        // Said once per spell of failures; the status line says it after every apply.
        if (!unwritten_) logger_.error(kUnwrittenStatus, files_.path(StateFiles::kRestore).string());
        unwritten_ = true;
        return false;
    }
    if (result == RecoveryLedger::WriteResult::written) unwritten_ = false;
    written_ = std::move(current);
    return true;
}

void RecoveryKeeper::writeWhenBehind() {
    if (unwritten_) {
        write();
        return;
    }
    // Only an original the file lacks must be on disk before windows move: an entry gone or a
    // placed frame changed is written once the windows are placed.
    std::multimap<std::string_view, const RestoreEntry*> held;
    for (const auto& entry : written_) held.emplace(entry.identity, &entry);
    for (const auto& entry : entries()) {
        const auto [first, last] = held.equal_range(entry.identity);
        if (std::none_of(first, last, [&](const auto& in) {
                return in.second->pid == entry.pid && in.second->frame == entry.frame;
            })) {
            write();
            return;
        }
    }
}

void RecoveryKeeper::followSettledFrames() {
    if (settling_ || !model_.managing.get()) return;
    if (entries() != written_) write();
}

void RecoveryKeeper::beginSettling() {
    settling_ = true;
    settle();
}

void RecoveryKeeper::settle() {
    if (!settling_) return;
    const auto pending = entries();
    ledger_.settle(pending);
    // Every window is back or gone: nothing more to settle until windows move again.
    if (pending.empty()) settling_ = false;
}

}  // namespace arvelo
