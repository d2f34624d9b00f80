// SPDX-License-Identifier: MIT
// CoordinatorManagerWait.cpp: riding out a window manager that goes away and comes back
// (replaced, restarted, killed and started again). While it is away the arranged windows are
// managed by nobody: the layout is kept as it is, nothing is pruned, docked or corrected, and
// every window keeps its original frame; once the manager has taken them all again the layout
// is applied again. A manager that stays away longer than the wait leaves the arranger to go
// on as it does when windows go.
//
// A manager changing hands is learnt from its events (the platform's turnover) as soon as it
// begins, before it lets any window go: from then on nothing is written, a pass in progress
// stops before its next window, and the wait ends only once the new manager has settled and a
// scan begun since finds it managing every arranged window.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

namespace arvelo {

namespace {

// How long the arranger waits for a window manager to take its windows again.
constexpr double kManagerWait = 10.0;

}  // namespace

std::size_t Coordinator::arrangedUnmanagedCount(std::size_t& arranged) const {
    std::size_t unmanaged = 0;
    arranged = 0;
    const auto keys = arrangedKeys();
    for (const auto& [displayID, inTree] : keys->trees) {
        for (const auto& key : inTree) {
            ++arranged;
            const auto record = access_->records().find(key);
            if (record != access_->records().end() && record->second->unmanaged) ++unmanaged;
        }
    }
    return unmanaged;
}

bool Coordinator::managerChanged() const {
    return services_.accessibility->windowManagerTurnover().changes != managerChangesSeen_;
}

void Coordinator::noteUnmanagedArranged() {
    std::set<std::string> unmanaged;
    const auto keys = arrangedKeys();
    for (const auto& [displayID, inTree] : keys->trees)
        for (const auto& key : inTree)
            if (const auto record = access_->records().find(key);
                record != access_->records().end() && record->second->unmanaged)
                unmanaged.insert(key);
    freshlyUnmanaged_ = std::any_of(unmanaged.begin(), unmanaged.end(),
                                    [&](const std::string& key) { return !unmanagedArranged_.contains(key); });
    unmanagedArranged_ = std::move(unmanaged);
}

bool Coordinator::managerAway() const { return managerGone() || freshlyUnmanaged_; }

bool Coordinator::managerGone() const {
    if (managerAwaySince_ || managerChanged()) return true;
    if (managerWaitSpent_) return false;
    std::size_t arranged = 0;
    const std::size_t unmanaged = arrangedUnmanagedCount(arranged);
    // One window its client withdrew (hidden to a tray) is no manager going away; all the
    // arranged windows at once, or several of them, or no manager at all, are.
    return !trusted.get() || (unmanaged > 0 && (unmanaged == arranged || unmanaged >= 2));
}

bool Coordinator::managerLeft(const ScanSnapshot& snapshot) const {
    std::size_t arranged = 0, unmanaged = 0;
    const auto keys = arrangedKeys();
    for (const auto& [displayID, inTree] : keys->trees)
        for (const auto& key : inTree) {
            ++arranged;
            if (snapshot.unmanaged.contains(key)) ++unmanaged;
        }
    return unmanaged > 0 && (unmanaged == arranged || unmanaged >= 2);
}

bool Coordinator::waitingForManager() {
    const auto turnover = services_.accessibility->windowManagerTurnover();
    const bool changed = turnover.changes != managerChangesSeen_;
    if (changed && !managerAwaySince_) {
        managerAwaySince_ = now();
        managerWaitSpent_ = false;
        logger_.info("The window manager is changing hands: waiting for it to take the arranged windows again");
    }
    std::size_t arranged = 0;
    const std::size_t unmanaged = arrangedUnmanagedCount(arranged);
    // After a change of hands only a scan begun once the new manager settled tells whether it
    // manages the windows: an earlier one may show the old manager's list.
    const bool taken = !changed || (turnover.settled && scanTurnover_ == turnover);
    if (trusted.get() && unmanaged == 0 && taken) {
        managerWaitSpent_ = false;
        managerChangesSeen_ = turnover.changes;
        if (!managerAwaySince_) return false;
        managerAwaySince_.reset();
        logger_.info("The window manager manages the arranged windows again: laying them out again");
        apply();
        return true;
    }
    if (managerAwaySince_) {
        if (now() - *managerAwaySince_ < kManagerWait) return true;
        managerAwaySince_.reset();
        managerWaitSpent_ = true;
        managerChangesSeen_ = turnover.changes;
        logger_.info("The window manager did not take the arranged windows again within " +
                     std::to_string(static_cast<int>(kManagerWait)) + " s");
        if (!trusted.get()) windows = WindowList{};
        return false;
    }
    if (!managerGone()) {
        // One window just let go: this beat leaves everything as it is (see noteUnmanagedArranged).
        return freshlyUnmanaged_;
    }
    managerAwaySince_ = now();
    logger_.info("The window manager let the arranged windows go: waiting for it to take them again");
    return true;
}

}  // namespace arvelo
