// SPDX-License-Identifier: MIT
// RecoveryLedger.cpp: the recovery file's reads, writes and deletes, and the earlier run's
// entries waiting to be claimed.
#include "Arvelo/State/RecoveryLedger.h"

#include "Arvelo/State/StoredText.h"

#include <algorithm>
#include <cmath>

namespace arvelo {

RecoveryLedger::RecoveryLedger(StateFiles& files) : files_(files) {}

bool RecoveryLedger::loadEarlierRun() {
    earlier_.clear();
    if (!files_.exists(StateFiles::kRestore)) return false;
    if (auto entries = files_.readRestore())
        for (auto& entry : *entries) {
            // Compared with live windows' identities in the one stored form.
            entry.identity = storedIdentity(entry.identity);
            earlier_.push_back({std::move(entry), std::nullopt});
        }
    return true;
}

RecoveryLedger::Claim RecoveryLedger::claimEarlier(const std::string& identity, std::int32_t pid,
                                                   const std::string& key, const std::optional<Rect>& current) {
    const auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x - b.x) <= kPlacedTolerance && std::abs(a.y - b.y) <= kPlacedTolerance &&
               std::abs(a.maxX() - b.maxX()) <= kPlacedTolerance && std::abs(a.maxY() - b.maxY()) <= kPlacedTolerance;
    };
    for (auto it = earlier_.begin(); it != earlier_.end(); ++it) {
        if (it->claimedBy || it->entry.identity != identity || it->entry.pid != pid) continue;
        // A restore had begun: the window stands at a frame the program wrote, whatever it is.
        // One that stands at its original frame was put back (the last put-back of a quit cut
        // short, which leaves the file as it was) or never moved: nothing of the user's is lost.
        if (!it->entry.restoring && it->entry.placed && current && !near(*current, *it->entry.placed) &&
            !near(*current, it->entry.frame)) {
            Claim moved{Claim::Kind::moved, it->entry.frame, it->entry.placed};
            earlier_.erase(it);
            return moved;
        }
        it->claimedBy = key;
        return {Claim::Kind::claimed, it->entry.frame, std::nullopt};
    }
    return {};
}

RecoveryLedger::WriteResult RecoveryLedger::write(const std::vector<RestoreEntry>& current) {
    std::vector<RestoreEntry> entries = current;
    for (auto& entry : unclaimed()) entries.push_back(std::move(entry));
    if (entries.empty()) return WriteResult::nothingToWrite;
    return files_.writeRestore(entries) ? WriteResult::written : WriteResult::failed;
}

std::optional<std::vector<RestoreEntry>> RecoveryLedger::read() { return files_.readRestore(); }

bool RecoveryLedger::unclaimedFor(const std::string& identity, std::int32_t pid) const {
    return std::any_of(earlier_.begin(), earlier_.end(), [&](const EarlierEntry& earlier) {
        return !earlier.claimedBy && earlier.entry.identity == identity && earlier.entry.pid == pid;
    });
}

bool RecoveryLedger::takeEarlier(const std::string& identity, std::int32_t pid, const std::string& key) {
    for (auto& earlier : earlier_) {
        if (earlier.claimedBy || earlier.entry.identity != identity || earlier.entry.pid != pid) continue;
        earlier.claimedBy = key;
        return true;
    }
    return false;
}

std::vector<RestoreEntry> RecoveryLedger::forgetUnclaimed(const std::function<bool(const RestoreEntry&)>& gone) {
    std::vector<RestoreEntry> forgotten;
    std::erase_if(earlier_, [&](const EarlierEntry& earlier) {
        if (earlier.claimedBy || !gone(earlier.entry)) return false;
        forgotten.push_back(earlier.entry);
        return true;
    });
    return forgotten;
}

bool RecoveryLedger::settle(const std::vector<RestoreEntry>& pending) {
    std::erase_if(earlier_, [](const EarlierEntry& earlier) { return earlier.claimedBy.has_value(); });
    std::vector<RestoreEntry> entries = pending;
    for (auto& entry : unclaimed()) entries.push_back(std::move(entry));
    if (entries.empty()) {
        files_.remove(StateFiles::kRestore);
        return false;
    }
    // A failed rewrite leaves the file as it was: it still holds every entry that remains.
    files_.writeRestore(entries);
    return true;
}

std::vector<RestoreEntry> RecoveryLedger::unclaimed() const {
    std::vector<RestoreEntry> entries;
    for (const auto& earlier : earlier_)
        if (!earlier.claimedBy) entries.push_back(earlier.entry);
    return entries;
}

}  // namespace arvelo
