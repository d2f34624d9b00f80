// SPDX-License-Identifier: MIT
// CoordinatorPruning.cpp: taking windows that went away (closed, minimised, moved to another
// desktop) and displays that were unplugged out of the layouts, and stopping the arrangement
// when no display state is left; what quitting asks of the arranger.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/SpatialInputController.h"
#include "Arvelo/Input/WindowDragController.h"

namespace arvelo {

bool Coordinator::removeUnavailableWindows() {
    std::set<std::string> present;
    for (const auto& display : displays.get()) present.insert(display.id);
    // The window list by key, for one lookup per window of a tree: the table's records (kept by
    // key) that the list holds, so nothing is sorted by key here.
    std::vector<const WindowRecord*> inList;
    inList.reserve(windows->size());
    for (const auto& record : windows.get()) inList.push_back(record.get());
    std::sort(inList.begin(), inList.end());
    std::vector<std::pair<std::string_view, const WindowRecord*>> listed;
    listed.reserve(inList.size());
    for (const auto& [key, record] : access_->records())
        if (std::binary_search(inList.begin(), inList.end(), record.get())) listed.emplace_back(key, record.get());
    // A listed record the table does not hold (not one merge leaves): the list is sorted by key.
    const bool fromTable = listed.size() == inList.size();
    if (!fromTable) {
        listed.clear();
        for (const auto& record : windows.get()) listed.emplace_back(record->id, record.get());
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // Whether a display's tree may keep a window: it is in the table and not minimised (unless
    // it is parked, or the minimise is the arranger's own and the window is being shown again),
    // and when the display's desktop is known, the window is in it or in none.
    const auto keeps = [&](const std::string& displayID, const std::string& key) {
        const auto found = std::lower_bound(listed.begin(), listed.end(), std::string_view(key),
                                            [](const auto& item, std::string_view k) { return item.first < k; });
        if (found == listed.end() || found->first != key) return false;
        if (found->second->minimized == true && !found->second->parked && !access_->minimizedByArranger(*found->second))
            return false;
        // The table's record of the key: the listed one, when the list was taken from the table.
        const WindowRecord* record = found->second;
        if (!fromTable) {
            const auto recordIt = access_->records().find(key);
            if (recordIt == access_->records().end()) return true;
            record = recordIt->second.get();
        }
        return desktops_->mayHold(displayID, record->windowNumber);
    };
    bool anyToPrune = false;
    const auto arranged = arrangedKeys();
    auto tree = arranged->trees.begin();
    for (const auto& [displayID, state] : states.get()) {
        const auto& inTree = (tree++)->second;
        anyToPrune = anyToPrune || !present.contains(displayID) ||
                     !std::all_of(inTree.begin(), inTree.end(),
                                  [&keeps, &id = displayID](const auto& key) { return keeps(id, key); }) ||
                     (inTree.empty() && (state.focus || state.camera)) ||
                     (state.focus && !state.root.node(*state.focus)) ||
                     (state.preferred && std::find(inTree.begin(), inTree.end(), *state.preferred) == inTree.end());
    }
    // Every tree keeps what it holds: nothing to copy or compare.
    if (!anyToPrune) return false;

    bool changed = false;
    std::map<std::string, WorkspaceState> pruned;
    for (auto [displayID, state] : states.get()) {
        const auto before = state.root.allWindows();
        std::set<std::string> keep;
        for (const auto& key : before)
            if (keeps(displayID, key)) keep.insert(key);
        state.root.prune(keep);
        if (!present.contains(displayID)) {
            changed = true;
            continue;
        }
        const auto after = state.root.allWindows();
        if (after.empty()) {
            state.focus.reset();
            state.camera.reset();
        } else if (state.focus && !state.root.node(*state.focus)) {
            state.focus.reset();
        }
        if (state.preferred && std::find(after.begin(), after.end(), *state.preferred) == after.end())
            state.preferred = after.empty() ? std::nullopt : std::optional<std::string>(after.front());
        if (before != after) {
            state.focus.reset();
            state.camera.reset();
            changed = true;
        }
        pruned.emplace(displayID, std::move(state));
    }
    if (pruned != states.get()) states = std::move(pruned);
    return changed;
}

void Coordinator::stopEmptyWorkspace() {
    pictures_->cancelPreparation();
    managing = false;
    chromeDragging_ = false;
    resizingSeam_ = false;
    windowDrag_->cancel();
    spatialInput_->stop();
    if (overview_) overview_->hide();
    chrome_->clear();
    // The windows are going back: each keeps its entry until it is confirmed back; entries of
    // an earlier run that matched no window here stay.
    recovery_->beginSettling();
    access_->restoreAll();
    states = std::map<std::string, WorkspaceState>{};
    if (!recovery_->earlierUnclaimed()) recoveryAvailable = false;
    setStatus("No managed windows remain. Arrangement stopped.", StatusSeverity::notice);
    requestLayoutDiagnostics();
    didChange.notify();
}

bool Coordinator::hasWindowsToRestore() const {
    if (managing.get()) return true;
    const auto& all = windows.get();
    return std::any_of(
               all.begin(), all.end(),
               [](const std::shared_ptr<const WindowRecord>& record) { return record && record->originalFrame; }) ||
           recovery_->namesWindowHere() || lookingForEarlierWindows();
}

bool Coordinator::lookingForEarlierWindows() const {
    return !earlierHiddenLooked_ && !access_->dryRun() && recovery_->earlierUnclaimed();
}

std::optional<std::filesystem::path> Coordinator::recoveryFile() const {
    if (!files_->hasDirectory()) return std::nullopt;
    return files_->path(StateFiles::kRestore);
}

std::size_t Coordinator::windowsNotYetBack() const {
    std::size_t count = 0;
    for (const auto& [key, record] : access_->records())
        if (record->originalFrame) ++count;
    return count;
}

void Coordinator::restoreForQuit() {
    stopping_ = true;
    // Parked windows still waiting for their minimise are shown again by the restore: no
    // minimise goes out ahead of it any more.
    access_->stopMinimizing();
    restore();
}

void Coordinator::shutDown() {
    access_->stopMinimizing();
    if (windowDrag_) windowDrag_->stop();
    if (spatialInput_) spatialInput_->stop();
    if (!hasWindowsToRestore()) return;
    // The quit's restore sent every window back already: it is not sent again in full.
    if (!stopping_ || managing.get()) restore();
    // The program ends before the restore's own checks run: a window that stands at its
    // original frame already is confirmed now, so its entry leaves the recovery file and the
    // next start does not take a frame it left long ago for its original; one still away is
    // shown and sent its frame once more, and keeps its entry for the next start.
    access_->finishRestores();
    access_->showBehindLateMinimizes();
}

}  // namespace arvelo
