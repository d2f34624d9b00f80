// SPDX-License-Identifier: MIT
// CoordinatorPruning.cpp: taking windows that went away (closed, minimised, moved to another
// Space) and displays that were unplugged out of the layouts, and stopping the arrangement
// when no display state is left; what quitting asks of the arranger.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/SpatialInputController.h"
#include "Arvelo/Input/WindowDragController.h"

namespace arvelo {

bool Coordinator::removeUnavailableWindows() {
    std::set<std::string> present;
    for (const auto& display : displays.get()) present.insert(display.id);
    // The window list by address, for one lookup per window of a tree; by key only for a
    // window whose record in the table the list does not hold.
    std::vector<const WindowRecord*> listedRecords;
    listedRecords.reserve(windows->size());
    for (const auto& record : windows.get()) listedRecords.push_back(record.get());
    std::sort(listedRecords.begin(), listedRecords.end());
    std::optional<std::vector<std::pair<std::string_view, const WindowRecord*>>> listedByKey;
    const auto listedRecord = [&](const ArrangedRecords::Entry& entry) -> const WindowRecord* {
        if (entry.record && std::binary_search(listedRecords.begin(), listedRecords.end(), entry.record.get()))
            return entry.record.get();
        if (!listedByKey) {
            listedByKey.emplace();
            for (const auto& record : windows.get()) listedByKey->emplace_back(record->id, record.get());
            std::sort(listedByKey->begin(), listedByKey->end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        const auto found = std::lower_bound(listedByKey->begin(), listedByKey->end(), std::string_view(entry.key),
                                            [](const auto& item, std::string_view k) { return item.first < k; });
        return found == listedByKey->end() || found->first != entry.key ? nullptr : found->second;
    };

    // Whether a display's tree may keep a window: it is in the table and not minimised (unless
    // it is parked), and when the display's Space is known, the window is in it or in none.
    const auto keeps = [&](const std::string& displayID, const ArrangedRecords::Entry& entry) {
        const WindowRecord* listed = listedRecord(entry);
        if (!listed) return false;
        if (listed->minimized == true && !listed->parked) return false;
        const auto space = currentSpaces.find(displayID);
        if (space == currentSpaces.end()) return true;
        if (!entry.record) return true;
        const auto spaces = spacesOfWindow(entry.record->windowNumber);
        return spaces.empty() || spaces.contains(space->second);
    };
    const auto holds = [](const std::vector<ArrangedRecords::Entry>& tree, const std::string& key) {
        return std::any_of(tree.begin(), tree.end(), [&](const auto& entry) { return entry.key == key; });
    };
    bool anyToPrune = false;
    // The trees' windows with their records, display by display in the order of `states`.
    const auto arranged = arrangedRecords();
    auto tree = arranged->trees.begin();
    for (const auto& [displayID, state] : states.get()) {
        const auto& inTree = *tree++;
        anyToPrune =
            anyToPrune || !present.contains(displayID) ||
            !std::all_of(inTree.begin(), inTree.end(), [&](const auto& entry) { return keeps(displayID, entry); }) ||
            (inTree.empty() && (state.focus || state.camera)) || (state.focus && !state.root.node(*state.focus)) ||
            (state.preferred && !holds(inTree, *state.preferred));
    }
    // Every tree keeps what it holds: nothing to copy or compare.
    if (!anyToPrune) return false;

    bool changed = false;
    std::map<std::string, WorkspaceState> pruned;
    tree = arranged->trees.begin();
    for (auto [displayID, state] : states.get()) {
        const auto before = state.root.allWindows();
        std::set<std::string> keep;
        for (const auto& entry : *tree++)
            if (keeps(displayID, entry)) keep.insert(entry.key);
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
    pictures->cancelPreparation();
    managing = false;
    chromeDragging = false;
    resizingSeam = false;
    windowDrag->cancel();
    spatialInput->stop();
    if (overview) overview->hide();
    chrome->clear();
    access->restoreAll();
    states = std::map<std::string, WorkspaceState>{};
    // The windows are going back: each keeps its entry until it is confirmed back; entries of
    // an earlier run that matched no window here stay.
    beginSettlingRecovery();
    if (recovery_->unclaimed().empty()) recoveryAvailable = false;
    setStatus("No managed windows remain. Arrangement stopped.", StatusSeverity::notice);
    requestLayoutDiagnostics();
    onChange.send();
}

bool Coordinator::hasWindowsToRestore() const {
    if (managing.get()) return true;
    const auto& all = windows.get();
    return std::any_of(all.begin(), all.end(),
                       [](const std::shared_ptr<WindowRecord>& record) { return record && record->originalFrame; });
}

void Coordinator::restoreForQuit() {
    stopping = true;
    restore();
}

void Coordinator::shutDown() {
    if (windowDrag) windowDrag->stop();
    if (spatialInput) spatialInput->stop();
    if (!hasWindowsToRestore()) return;
    restore();
    // The program ends before the restore's own checks run: a window that stands at its
    // original frame already is confirmed now, so its entry leaves the recovery file and the
    // next start does not take a frame it left long ago for its original.
    access->confirmRestored();
}

}  // namespace arvelo
