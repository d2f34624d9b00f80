// SPDX-License-Identifier: MIT
// ShellHost.h: what the application delegate itself asks of the arranger: the published
// model behind the status menu, the display under the pointer, whether windows must go back
// before a quit, and the commands of the menu, the kit, the workspace observers and the quit
// path. The coordinator answers it; the delegate (Shell/Application) owns the coordinator and
// hands each other client its own face. It sits with the other command faces, below the Qt
// shell, so that the coordinator's header includes nothing from above the runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Arvelo/State/ArrangementModel.h"
#include "Arvelo/State/DisplayInfo.h"

namespace arvelo {

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // ---- Reads
    virtual const ArrangementModel& model() const = 0;
    virtual std::optional<DisplayInfo> displayUnderPointer() const = 0;
    // Windows are arranged, or some window still remembers the frame it had before it was moved
    // (this run's, or one an earlier run's recovery entry kept for it).
    virtual bool hasWindowsToRestore() const = 0;
    // How many windows are not yet confirmed back at their original frames.
    virtual std::size_t windowsNotYetBack() const = 0;
    // An earlier run's recovery file has entries and the first look at the desktop has not yet
    // found their windows: a quit waits for it, so that none of them is left hidden.
    virtual bool lookingForEarlierWindows() const = 0;
    // Minimises of parked windows were sent and the window manager has not applied them yet: a
    // quit waits for them, so that none lands after the quit showed its window and leaves it
    // hidden.
    virtual bool minimizesOutstanding() const = 0;

    // ---- The status menu
    virtual void showDashboard() = 0;
    virtual void showEverything() = 0;
    virtual void selectDisplay(const std::string& displayID) = 0;
    virtual void arrange() = 0;
    virtual void freeAllWindows() = 0;
    virtual void saveView(int slot) = 0;
    virtual void recallView(int slot) = 0;
    virtual void setStatus(std::string text, StatusSeverity severity) = 0;

    // ---- The kit and the workspace
    // The window numbers of every pinned window, each time the pins change.
    virtual void setPinned(const std::vector<std::uint32_t>& windowIDs) = 0;
    virtual void refresh(std::function<void()> completion = nullptr) = 0;
    // The active desktop changed (after a refresh).
    virtual void desktopChanged() = 0;

    // ---- Quitting
    virtual void restoreForQuit() = 0;
    virtual void shutDown() = 0;
};

}  // namespace arvelo
