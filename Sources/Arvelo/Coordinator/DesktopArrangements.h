// SPDX-License-Identifier: MIT
// DesktopArrangements.h: the virtual desktops of each display: the desktop last seen on
// it, the arrangements kept for the desktops not shown now (by "<display id>#<desktop id>") until
// the user returns to them, switching between them, and which desktops hold a window. The shown
// desktop's arrangement is the coordinator's (its published `states`): a switch is handed the
// shown arrangements and answers what they become; the coordinator applies them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arvelo/State/ArrangementModel.h"
#include "Arvelo/State/DisplayInfo.h"
#include "Arvelo/State/WorkspaceState.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "Platform/Log.h"
#include "Platform/VirtualDesktops.h"

namespace arvelo {

class DesktopArrangements {
public:
    // What the desktops need of the arranger.
    class Host {
    public:
        virtual ~Host() = default;
        // The display whose full frame overlaps the frame most; absent without displays.
        virtual std::optional<DisplayInfo> displayOf(const Rect& frame) const = 0;
    };

    // `desktops` may be null (no desktops: every query answers "cannot tell"); `host` outlives this.
    DesktopArrangements(std::shared_ptr<platform::VirtualDesktops> desktops, const Host& host, platform::Logger logger);

    // The desktop last seen on each display, and the arrangements kept for the desktops not shown.
    const std::map<std::string, platform::DesktopID>& shown() const { return shown_; }
    const std::map<std::string, WorkspaceState>& kept() const { return kept_; }

    // The desktops that hold a window; empty when the platform cannot tell.
    std::set<platform::DesktopID> desktopsOf(std::uint32_t windowNumber) const;
    // Whether the window lies on the desktop its display shows; absent when that cannot be told
    // (its desktops, its display or the display's desktop unknown).
    std::optional<bool> onShownDesktop(const WindowRecord& record) const;
    // Whether the display's tree may hold the window: the display's desktop is not known yet, the
    // window's desktops cannot be told, or it is on that desktop.
    bool mayHold(const std::string& displayID, std::uint32_t windowNumber) const;

    // A display seen for the first time: the desktop it shows now is its desktop.
    void noteDisplays(const std::vector<DisplayInfo>& displays);
    // Some display now shows another desktop than the one last seen on it.
    bool switched(const std::vector<DisplayInfo>& displays) const;

    // What a switch makes of the shown arrangements.
    struct Switch {
        std::map<std::string, WorkspaceState> states;
        // Whether some display showed another desktop.
        bool switched = false;
        // The displays that show a desktop with no arrangement kept: they start empty.
        std::set<std::string> fresh;
    };
    // Keeps the arrangements of the desktops left and brings back (or starts) those shown now. A
    // kept arrangement comes back without the windows closed, or moved to another display or
    // desktop, while it was away (a window whose desktops cannot be told stays).
    Switch switchDesktops(const std::vector<DisplayInfo>& displays, std::map<std::string, WorkspaceState> states,
                          const WindowList& windows);
    // A window docked on the shown desktop leaves every kept arrangement.
    void forget(const std::string& key);
    // Before a dragged window is dropped: where a display switched desktop during the drag (a
    // window manager's edge warp), the window (when known) goes back to the desktop the drag
    // started on and the display shows that desktop again.
    void returnToDragDesktop(const WindowRecord* record, const std::vector<DisplayInfo>& displays);

private:
    // The desktop the display shows now; 0 when it cannot be told.
    platform::DesktopID showing(const DisplayInfo& display) const;

    std::shared_ptr<platform::VirtualDesktops> desktops_;
    const Host& host_;
    platform::Logger logger_;
    std::map<std::string, platform::DesktopID> shown_;
    std::map<std::string, WorkspaceState> kept_;
};

}  // namespace arvelo
