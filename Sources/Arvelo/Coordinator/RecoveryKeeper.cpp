// SPDX-License-Identifier: MIT
// RecoveryKeeper.cpp: the originals noted, the recovery file written as they and the placed
// frames change, and settled while the windows go back.
#include "Arvelo/Coordinator/RecoveryKeeper.h"

#include "Arvelo/State/StoredText.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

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
    const bool minimized = access_.boolValue(record.element, platform::ax::kMinimized);
    if (claim(record, current, minimized)) return;
    record.originalFrame = current.value_or(record.frame);
    record.originalMinimized = minimized;
}

bool RecoveryKeeper::claim(WindowRecord& record, const std::optional<Rect>& current, bool minimized) {
    // A minimised window is out of the user's sight: it stands where a program put it.
    const auto earlier =
        ledger_.claimEarlier(identity(record), record.app.pid, record.id, minimized ? std::nullopt : current);
    if (earlier.kind == RecoveryLedger::Claim::Kind::moved)
        logger_.info("\"" + record.title + "\" (" + record.applicationID() +
                     ") was moved after an earlier run left it at " + toString(*earlier.placed) + ": it stays at " +
                     toString(*current) + ", and that run's original frame " + toString(earlier.original) +
                     " is forgotten");
    if (earlier.kind != RecoveryLedger::Claim::Kind::claimed) return false;
    record.originalFrame = earlier.original;
    // The earlier run moved it, so it was in sight then: putting it back shows it.
    record.originalMinimized = false;
    return true;
}

bool RecoveryKeeper::claimForRestore(WindowRecord& record) {
    if (record.originalFrame || !ledger_.unclaimedFor(identity(record), record.app.pid)) return false;
    return claim(record, access_.rect(record.element), record.minimized.value_or(false));
}

bool RecoveryKeeper::namesWindowHere() const {
    if (ledger_.unclaimed().empty()) return false;
    for (const auto& [key, record] : access_.records())
        if (!record->originalFrame && ledger_.unclaimedFor(identity(*record), record->app.pid)) return true;
    return false;
}

void RecoveryKeeper::recoveredFromFile(const WindowRecord& record) {
    ledger_.takeEarlier(identity(record), record.app.pid, record.id);
}

void RecoveryKeeper::forgetGone() {
    const auto unclaimed = ledger_.unclaimed();
    if (unclaimed.empty()) return;
    // The X server is asked about each window an entry names; an entry of an earlier version
    // names none, and counts as gone when no window of its process has its title now.
    std::vector<platform::AccessElement> asked;
    for (const auto& entry : unclaimed)
        if (entry.window) asked.push_back(platform::AccessElement::windowOf(entry.pid, *entry.window));
    const std::vector<bool> answers = access_.windowsGone(asked);
    std::map<std::pair<std::int32_t, std::uint32_t>, bool> gone;
    for (std::size_t i = 0; i < asked.size(); ++i) gone[{asked[i].pid, asked[i].window}] = answers[i];
    const auto forgotten = ledger_.forgetUnclaimed([&](const RestoreEntry& entry) {
        if (!entry.window) return true;
        const auto it = gone.find({entry.pid, *entry.window});
        return it != gone.end() && it->second;
    });
    for (const auto& entry : forgotten) {
        const auto bar = entry.identity.find('|');
        const std::string title = bar == std::string::npos ? entry.identity : entry.identity.substr(bar + 1);
        const std::string application = bar == std::string::npos ? std::string() : entry.identity.substr(0, bar);
        logger_.info("\"" + title + "\" (" + application + ", process " + std::to_string(entry.pid) + ") " +
                     (entry.window ? "no longer exists, the X server says"
                                   : "is not among the windows of its process (an entry of an earlier version)") +
                     ": the original frame " + toString(entry.frame) + " an earlier run kept for it is forgotten");
    }
}

std::vector<RestoreEntry> RecoveryKeeper::entries() const {
    std::vector<RestoreEntry> entries;
    // While windows go back, every frame they stand at is one the restore wrote (or the last
    // placement's): the next start must not take it for a user's move.
    const auto entryOf = [&](const WindowRecord& record) {
        return RestoreEntry{identity(record),
                            record.app.pid,
                            *record.originalFrame,
                            placedFrame(record),
                            record.windowNumber != 0 ? std::optional(record.windowNumber) : std::nullopt,
                            settling_};
    };
    for (const auto& record : model_.windows.get())
        if (record->originalFrame) entries.push_back(entryOf(*record));
    for (const auto& [key, record] : access_.records())
        if (record->unmanaged && record->originalFrame) entries.push_back(entryOf(*record));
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
