// SPDX-License-Identifier: MIT
// CoordinatorTestAccess.h: the tests' and benchmarks' one way into a coordinator beyond what
// the program itself uses: its parts (the input controllers, the pictures, the window table,
// the state files), what it is doing and keeps, the steps of its beat called one at a time,
// and the scenes no short user action makes (layouts laid out by hand, switches set without
// arranging or freeing anything, records and window pictures written by hand). It is the
// coordinator's one test-only friend: nothing in Sources uses it.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Arvelo/Coordinator/Coordinator.h"

namespace arvelo {

class CoordinatorTestAccess {
public:
    // ---- Its parts.
    static const WindowAccess& windowAccess(const Coordinator& c) { return c.windowAccess(); }
    static WindowDragController& windowDragController(Coordinator& c) { return c.windowDragController(); }
    static DropHandling& dropHandling(Coordinator& c) { return c.dropHandling(); }
    static SpatialInputController& spatialInputController(Coordinator& c) { return c.spatialInputController(); }
    static WindowPictures& windowPictures(Coordinator& c) { return c.windowPictures(); }
    static const DesktopArrangements& desktops(const Coordinator& c) { return c.desktops(); }
    static RecoveryKeeper& recoveryKeeper(Coordinator& c) { return c.recoveryKeeper(); }
    static StateFiles& files(Coordinator& c) { return c.files(); }

    // ---- What it is doing and what it keeps.
    static Coordinator::Activity activity(const Coordinator& c) { return c.activity(); }
    static Coordinator::Bookkeeping bookkeeping(const Coordinator& c) { return c.bookkeeping(); }
    static Coordinator::Traces traces(const Coordinator& c) { return c.traces(); }
    static const NavigationHistory& navigation(const Coordinator& c) { return c.navigation(); }
    static Rect camera(const Coordinator& c, const std::string& displayID) { return c.camera(displayID); }
    static LayoutArea layoutArea(const Coordinator& c, const DisplayInfo& display) { return c.layoutArea(display); }
    static bool misfit(const Coordinator& c, const Tile& tile) { return c.misfit(tile); }
    static SpatialLayout::RectTable worldRects(const Coordinator& c, const std::string& displayID) {
        return c.worldRects(displayID);
    }
    static std::set<std::string> managedHere(const Coordinator& c) { return c.managedHere(); }
    static auto arrangedKeys(const Coordinator& c) { return c.arrangedKeys(); }
    static std::optional<std::string> focusedWindowKey(const Coordinator& c) { return c.focusedWindowKey(); }

    // ---- Its steps, one at a time.
    static void scanNow(Coordinator& c) { c.scanNow(); }
    static void suspendChrome(Coordinator& c, bool suspended) { c.suspendChrome(suspended); }
    static bool removeUnavailableWindows(Coordinator& c) { return c.removeUnavailableWindows(); }
    static void writeLayoutDiagnostics(Coordinator& c) { c.writeLayoutDiagnostics(); }
    static void processTick(Coordinator& c) { c.processTick(); }
    static bool tabOverflow(Coordinator& c) { return c.tabOverflow(); }
    static void recordNavigation(Coordinator& c) { c.recordNavigation(); }
    static void applyNavigation(Coordinator& c, const NavigationStep& step) { c.applyNavigation(step); }
    static void holdClicks(Coordinator& c, double seconds) { c.holdClicks(seconds); }
    static void recall(Coordinator& c, const SavedView& view) { c.recall(view); }

    // ---- Scenes.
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
