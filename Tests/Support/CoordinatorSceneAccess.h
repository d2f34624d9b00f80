// SPDX-License-Identifier: MIT
// CoordinatorSceneAccess.h: the few scenes tests and benchmarks set up on a coordinator that no
// short user action makes: layouts laid out by hand, the coordinator's switches set without
// arranging or freeing anything, window pictures made by hand. It is the coordinator's one
// test-only friend: nothing in Sources uses it, and every scene write of a test goes through it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Arvelo/Coordinator/Coordinator.h"

namespace arvelo {

struct CoordinatorSceneAccess {
    // Lays the displays' arrangements out by hand: `edit` changes the map of display states
    // (trees, focus, cameras) in place; the model's observers are told once. Nothing is applied.
    template <class Edit>
    static void layOut(Coordinator& coordinator, Edit&& edit) {
        coordinator.states.modify(std::forward<Edit>(edit));
    }
    // Whether windows are docked by themselves (Set Windows turns it on, Free All Windows off),
    // switched alone: nothing is arranged or freed now.
    static void setAutoTile(Coordinator& coordinator, bool on) { coordinator.autoTile = on; }
    // Whether the coordinator counts as arranging, the gate of the chrome and of the input
    // controllers, switched alone: nothing is arranged or freed now.
    static void setManaging(Coordinator& coordinator, bool on) { coordinator.managing = on; }
    // A window's record to write by hand (a window parked, a frame or minimum set), where the
    // scene needs a record state no short user action makes. Faces and the model hand out
    // records only to read.
    static std::shared_ptr<WindowRecord> record(Coordinator& coordinator, const std::string& key) {
        return coordinator.access_->records().at(key);
    }
    // Window pictures switched off (the program only ever turns them on) or on again.
    static void setPreviewsEnabled(Coordinator& coordinator, bool on) { coordinator.previewsEnabled = on; }
    // Changes the kept window pictures by hand (by window key): a picture made by the test, or
    // none at all.
    template <class Edit>
    static void editPreviewImages(Coordinator& coordinator, Edit&& edit) {
        coordinator.previewImages.modify(std::forward<Edit>(edit));
    }
};

}  // namespace arvelo
