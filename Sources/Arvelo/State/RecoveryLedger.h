// SPDX-License-Identifier: MIT
// RecoveryLedger.h: the one owner of the recovery file "restore.json": every read, write and
// delete of it, and the entries an earlier run left behind. The coordinator hands it the
// original frames of this run's windows; the ledger adds the earlier run's entries that no
// window of this run has claimed yet, so a file found at launch stays authoritative for the
// windows it names. An earlier entry is taken only by a window that still stands where the
// arranger left it (or that a restore had begun to put back): one moved since keeps its place.
// An earlier entry no window took is forgotten only when its window is known to be gone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Arvelo/State/RestoreEntry.h"
#include "Arvelo/State/StateFiles.h"

namespace arvelo {

class RecoveryLedger {
public:
    enum class WriteResult { nothingToWrite, written, failed };

    // `files` outlives the ledger.
    explicit RecoveryLedger(StateFiles& files);

    // At launch: whether an earlier run left a recovery file. Its readable entries are kept,
    // waiting to be claimed by the windows they name.
    bool loadEarlierRun();
    // How far (in points, each edge) a window may stand from where the arranger left it and
    // still count as left there.
    static constexpr double kPlacedTolerance = 4;

    // What an earlier entry says of a window of this run.
    struct Claim {
        enum class Kind { none, claimed, moved } kind = Kind::none;
        Rect original;               // claimed: the frame to put back
        std::optional<Rect> placed;  // moved: where the arranger had left it
    };
    // The earlier run's entry for a window with this identity and process id that no other
    // window has claimed, standing at `current` now (absent: cannot be read). When the window
    // stands where the entry says the arranger left it or at the original frame (or the entry
    // does not say, or says that a restore had begun to put it back), the entry is claimed by
    // `key` from now on and its
    // original frame is the window's; when the window was moved since, the entry is dropped:
    // the window keeps its place. `current` is absent for a window hidden from the user
    // (minimised): no user moved it there.
    Claim claimEarlier(const std::string& identity, std::int32_t pid, const std::string& key,
                       const std::optional<Rect>& current);

    // Writes this run's entries followed by the unclaimed earlier ones. With nothing to write,
    // an existing file stays as it is.
    WriteResult write(const std::vector<RestoreEntry>& current);
    // The file's entries, for recovery; absent when it is missing or unreadable.
    std::optional<std::vector<RestoreEntry>> read();
    // Whether an earlier entry with this identity and process id is still unclaimed.
    bool unclaimedFor(const std::string& identity, std::int32_t pid) const;
    // Claims the first unclaimed earlier entry with this identity and process id for `key`
    // wherever its window stands (a recovery puts it back from the file itself); false when
    // there is none.
    bool takeEarlier(const std::string& identity, std::int32_t pid, const std::string& key);
    // Forgets the unclaimed earlier entries whose windows `gone` says are gone; answers them.
    std::vector<RestoreEntry> forgetUnclaimed(const std::function<bool(const RestoreEntry&)>& gone);
    // Windows are going back: an entry goes only once its window is confirmed back or gone.
    // `pending` are the originals of windows not yet confirmed back; the earlier entries that
    // windows claimed are forgotten (those windows carry them now). Rewrites the file with
    // `pending` and the unclaimed earlier entries, or deletes it when none remain. Answers
    // whether a file remains.
    bool settle(const std::vector<RestoreEntry>& pending);

    // The earlier run's entries not claimed by a window of this run, in file order.
    std::vector<RestoreEntry> unclaimed() const;

private:
    struct EarlierEntry {
        RestoreEntry entry;
        std::optional<std::string> claimedBy;  // the window key whose original it became
    };

    StateFiles& files_;
    std::vector<EarlierEntry> earlier_;
};

}  // namespace arvelo
