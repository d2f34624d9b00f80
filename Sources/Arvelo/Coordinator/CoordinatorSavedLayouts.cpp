// SPDX-License-Identifier: MIT
// CoordinatorSavedLayouts.cpp: the numbered layouts the user saves and recalls: saving every
// display's tree with the identities of its windows, and recalling it on the live windows that
// SavedLayoutMatching pairs with the saved ones.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

#include "Arvelo/Coordinator/RecallReport.h"
#include "Arvelo/Coordinator/SavedLayoutMatching.h"
#include "Arvelo/State/StoredText.h"

namespace arvelo {

void Coordinator::saveView(int slot) {
    const std::set<std::string> managed = managedHere();

    SavedView view;
    view.id = slot;
    view.name = "Layout " + std::to_string(slot);
    for (const auto& [displayID, state] : states.get()) {
        WorkspaceState kept;
        kept.root = state.root;
        kept.preferred = state.preferred;
        view.displays[displayID] = std::move(kept);
    }
    std::map<std::string, std::string> apps;
    for (const auto& record : windows.get()) {
        if (!managed.contains(record->id)) continue;
        view.identities[record->id] = RecoveryKeeper::identity(*record);
        apps[record->id] = storedText(record->applicationID());
    }
    view.apps = std::move(apps);
    view.savedAt = now();

    saved.modify([&](std::vector<SavedView>& all) {
        std::erase_if(all, [&](const SavedView& entry) { return entry.id == slot; });
        all.push_back(std::move(view));
        std::stable_sort(all.begin(), all.end(), [](const SavedView& a, const SavedView& b) { return a.id < b.id; });
    });
    if (persistSaved()) {
        setStatus("Saved Layout " + std::to_string(slot) + ".", StatusSeverity::ok);
    } else {
        setStatus("Saved Layout " + std::to_string(slot) + " for this session only: it could not be written to disk.",
                  StatusSeverity::trouble);
    }
}

bool Coordinator::persistSaved() { return files().writeSavedViews(saved.get()); }

void Coordinator::recallView(int slot) {
    const auto& all = saved.get();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const SavedView& view) { return view.id == slot && !view.focusWindows; });
    if (it == all.end()) {
        setStatus("Layout " + std::to_string(slot) + " is empty.", StatusSeverity::notice);
        return;
    }
    recall(*it);
}

void Coordinator::recall(const SavedView& view) {
    const std::weak_ptr<Coordinator> weak = weak_from_this();
    refresh([weak, view] {
        if (auto self = weak.lock()) self->applySaved(view);
    });
}

bool Coordinator::candidateForSavedLayout(const WindowRecord& record) const {
    if (pinned_.contains(record.id)) return false;
    // Minimised by the user, not by the arranger: the arranger minimises the windows it parks
    // (hidden tabs, windows outside a zoom), and those are the recalled layout's to show.
    if (record.minimized.value_or(false) && !record.parked) return false;
    return onShownDesktop(record);
}

void Coordinator::applySaved(const SavedView& view) {
    if (!trusted.get()) {
        setStatus(
            "No EWMH window manager is running, so a layout cannot be recalled. Start one (openbox, xfwm4, KWin), then "
            "try again.",
            StatusSeverity::trouble);
        return;
    }

    std::vector<std::shared_ptr<WindowRecord>> candidates;
    for (const auto& record : listedRecords())
        if (candidateForSavedLayout(*record)) candidates.push_back(record);

    std::vector<SavedLayoutMatching::LiveWindow> live;
    for (const auto& record : candidates)
        live.push_back({record->id, RecoveryKeeper::identity(*record), storedText(record->applicationID())});
    const std::map<std::string, std::string> mapping = SavedLayoutMatching::match(view, live);

    if (mapping.empty()) {
        setStatus("None of this layout's apps have windows open on this desktop.", StatusSeverity::notice);
        return;
    }

    for (const auto& record : candidates)
        if (!record->originalFrame) recovery_->noteOriginalFrame(*record);

    RecallCount count;
    states.modify([&](std::map<std::string, WorkspaceState>& all) {
        for (const DisplayInfo& display : displays.get()) {
            const WorkspaceState* savedState = nullptr;
            if (const auto it = view.displays.find(display.id); it != view.displays.end()) {
                savedState = &it->second;
            } else if (view.displays.size() == 1 && displays->size() == 1) {
                savedState = &view.displays.begin()->second;
            }
            if (!savedState) continue;
            LayoutNode root = savedState->root.replacingKeys(mapping);
            if (root.allWindows().empty()) continue;
            count.saved += savedState->root.allWindows().size();
            count.placed += root.allWindows().size();
            WorkspaceState state;
            state.root = std::move(root);
            if (savedState->preferred) {
                if (const auto it = mapping.find(*savedState->preferred); it != mapping.end())
                    state.preferred = it->second;
            }
            all[display.id] = std::move(state);
        }
    });

    autoTile = true;
    floatedWindows_.clear();
    autoTabbed_.clear();
    userPlaced_.clear();
    for (const auto& [savedKey, liveKey] : mapping) userPlaced_.insert(liveKey);

    const std::set<std::string> installed = managedHere();
    // Windows the arranger had hidden (hidden tabs, windows outside a zoom): placing them
    // un-minimises them.
    std::vector<std::shared_ptr<WindowRecord>> hidden;
    for (const auto& record : candidates) {
        if (record->parked) hidden.push_back(record);
        if (installed.contains(record->id)) continue;
        dockArrival(*record);
        count.added += 1;
    }

    managing = true;
    apply();
    for (const auto& record : hidden) count.shownAgain += record->parked ? 0 : 1;
    const std::string said = recallStatus(view.name, count);
    logger_.info(said);
    setStatus(said, StatusSeverity::ok);
}

}  // namespace arvelo
