// SPDX-License-Identifier: MIT
// SpaceArrangements.h: the Spaces (virtual desktops) of each display: the Space last seen on
// it, the arrangements kept for the Spaces not shown now (by "<display id>#<space id>") until
// the user returns to them, switching between them, and which Spaces hold a window. The shown
// Space's arrangement is the coordinator's (its published `states`): a switch is handed the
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
#include "Platform/Spaces.h"

namespace arvelo {

class SpaceArrangements {
public:
    // What the Spaces need of the arranger.
    class Host {
    public:
        virtual ~Host() = default;
        // The display whose full frame overlaps the frame most; absent without displays.
        virtual std::optional<DisplayInfo> displayOf(const Rect& frame) const = 0;
    };

    // `spaces` may be null (no Spaces: every query answers "cannot tell"); `host` outlives this.
    SpaceArrangements(std::shared_ptr<platform::Spaces> spaces, const Host& host, platform::Logger logger);

    // The Space last seen on each display, and the arrangements kept for the Spaces not shown.
    const std::map<std::string, platform::SpaceID>& shown() const { return shown_; }
    const std::map<std::string, WorkspaceState>& kept() const { return kept_; }

    // The Spaces that hold a window; empty when the platform cannot tell.
    std::set<platform::SpaceID> spacesOf(std::uint32_t windowNumber) const;
    // Whether the window lies on the Space its display shows; absent when that cannot be told
    // (its Spaces, its display or the display's Space unknown).
    std::optional<bool> onShownSpace(const WindowRecord& record) const;
    // Whether the display's tree may hold the window: the display's Space is not known yet, the
    // window's Spaces cannot be told, or it is on that Space.
    bool mayHold(const std::string& displayID, std::uint32_t windowNumber) const;

    // A display seen for the first time: the Space it shows now is its Space.
    void noteDisplays(const std::vector<DisplayInfo>& displays);
    // Some display now shows another Space than the one last seen on it.
    bool switched(const std::vector<DisplayInfo>& displays) const;

    // What a switch makes of the shown arrangements.
    struct Switch {
        std::map<std::string, WorkspaceState> states;
        // Whether some display showed another Space.
        bool switched = false;
        // The displays that show a Space with no arrangement kept: they start empty.
        std::set<std::string> fresh;
    };
    // Keeps the arrangements of the Spaces left and brings back (or starts) those shown now. A
    // kept arrangement comes back without the windows closed, or moved to another display or
    // Space, while it was away (a window whose Spaces cannot be told stays).
    Switch switchSpaces(const std::vector<DisplayInfo>& displays, std::map<std::string, WorkspaceState> states,
                        const WindowList& windows);
    // A window docked on the shown Space leaves every kept arrangement.
    void forget(const std::string& key);
    // Before a dragged window is dropped: where a display switched Space during the drag (a
    // window manager's edge warp), the window (when known) goes back to the Space the drag
    // started on and the display shows that Space again.
    void returnToDragSpace(const WindowRecord* record, const std::vector<DisplayInfo>& displays);

private:
    // The Space the display shows now; 0 when it cannot be told.
    platform::SpaceID showing(const DisplayInfo& display) const;

    std::shared_ptr<platform::Spaces> spaces_;
    const Host& host_;
    platform::Logger logger_;
    std::map<std::string, platform::SpaceID> shown_;
    std::map<std::string, WorkspaceState> kept_;
};

}  // namespace arvelo
