// SPDX-License-Identifier: MIT
// RecoveryKeeper.h: keeps "restore.json" true to this run's windows. It notes the frame a
// window had before the arranger first moves it (the earlier run's, when an entry of that
// run's file names it and it still stands where that run left it), writes the file whenever
// the originals or the frames placed windows settled at change, and, while windows go back
// after a restore, a recovery or a stop, settles it: each window's entry leaves once it is
// confirmed back or gone. An earlier run's entry leaves only when its window is back or the X
// server says the window no longer exists (said in the log). It reads the coordinator's
// published windows and window table; the file itself is read and written by its
// RecoveryLedger.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Arvelo/State/ArrangementModel.h"
#include "Arvelo/State/RecoveryLedger.h"
#include "Arvelo/State/RestoreEntry.h"
#include "Arvelo/State/StateFiles.h"
#include "Arvelo/Windows/WindowAccess.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "Platform/Log.h"

namespace arvelo {

class RecoveryKeeper {
public:
    static constexpr const char* kUnwrittenStatus =
        "Could not write restore.json: if Vomira stops unexpectedly, windows cannot be put back.";

    // `files`, `model` and `access` outlive the keeper.
    RecoveryKeeper(StateFiles& files, const ArrangementModel& model, const WindowAccess& access,
                   platform::Logger logger);

    // The window's identity across runs: application identity, "|", title.
    static std::string identity(const WindowRecord& record);

    // At launch: whether an earlier run left a recovery file (its entries wait to be claimed).
    bool loadEarlierRun();
    // Remembers the frame a window has before it is first moved: taken from a matching entry
    // of a recovery file left by an earlier run when there is one, else read from the window.
    void noteOriginalFrame(WindowRecord& record);
    // A window an unclaimed entry of the earlier run names takes that entry's original frame to
    // be put back (unless it was moved since that run left it); false when it takes none.
    bool claimForRestore(WindowRecord& record);
    // Whether an unclaimed entry of the earlier run names a window of the table.
    bool namesWindowHere() const;
    // The window was given its original from the file by a recovery: it carries the earlier
    // run's entry from now on.
    void recoveredFromFile(const WindowRecord& record);
    // Forgets the earlier run's unclaimed entries whose windows are gone, each with a log line:
    // the X server says the window no longer exists (an entry of an earlier version, which
    // names no window: no window of its process has its title now). The others stay.
    void forgetGone();

    // Writes the file; false when it could not be written (said in the log once per spell of
    // failures; unwritten() says so until a write succeeds).
    bool write();
    bool unwritten() const { return unwritten_; }
    // The arrangement is live again: its own writes keep the file from now on (settling ends).
    void arrangementLive() { settling_ = false; }
    // Writes the file when it does not hold every noted original yet, or the last write failed.
    void writeWhenBehind();
    // A placed window settled elsewhere: the file follows where it stands (not while settling).
    void followSettledFrames();

    // Before a restore, recovery or stop sends any window back: the file says that every entry's
    // window is being put back, and from then on follows the windows as each is confirmed back
    // or goes away, until none is left to wait for.
    void beginSettling();
    void settle();

    // The file's entries, for recovery; absent when it is missing or unreadable.
    std::optional<std::vector<RestoreEntry>> read() { return ledger_.read(); }
    // Whether entries of the earlier run are still unclaimed (kept for a later recovery).
    bool earlierUnclaimed() const { return !ledger_.unclaimed().empty(); }

private:
    // Takes the earlier run's entry for the window standing at `current` (minimised or not), as
    // claimEarlier does; logs an entry dropped because the window was moved since.
    bool claim(WindowRecord& record, const std::optional<Rect>& current, bool minimized);
    // The entries of the windows that remember an original frame, in `windows` order, then
    // those of windows no window manager manages right now.
    std::vector<RestoreEntry> entries() const;

    StateFiles& files_;
    const ArrangementModel& model_;
    const WindowAccess& access_;
    platform::Logger logger_;
    RecoveryLedger ledger_;
    // The last write failed; what the last write that did not fail held of this run's windows.
    bool unwritten_ = false;
    std::vector<RestoreEntry> written_;
    // Windows are going back and the file follows them (settle).
    bool settling_ = false;
};

}  // namespace arvelo
