// SPDX-License-Identifier: MIT
// ArrangementModel.h: the arrangement as the coordinator publishes it: the windows, displays
// and per-display states, the selections, the status line, the user's switches, the saved
// layouts, the window pictures, what an earlier run left behind and the arranger's keys that
// another program holds. Every write of a field
// notifies `didChange`; views read the fields and observe the signal. Only the coordinator
// writes them (it is the coordinator's private base): everyone else holds the model as const.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arvelo/State/DisplayInfo.h"
#include "Arvelo/State/SavedView.h"
#include "Arvelo/State/StatusSeverity.h"
#include "Arvelo/State/WindowPicture.h"
#include "Arvelo/State/WorkspaceState.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "Platform/Published.h"

namespace arvelo {

// The windows listed now, sorted for showing; their records are the coordinator's to write.
using WindowList = std::vector<std::shared_ptr<const WindowRecord>>;

struct ArrangementModel {
    ArrangementModel(std::string initialStatus, double initialGap)
        : status(didChange, std::move(initialStatus)), gap(didChange, initialGap) {}
    ArrangementModel(const ArrangementModel&) = delete;
    ArrangementModel& operator=(const ArrangementModel&) = delete;

    // Observing the model changes nothing in it: a const model can still be subscribed to.
    mutable platform::Signal<> didChange;
    // How many changes were notified so far: what was worked out from the whole model stands
    // while this count does.
    std::uint64_t changeCount() const { return changeCount_; }

    platform::Published<WindowList> windows{didChange, {}};
    platform::Published<std::vector<DisplayInfo>> displays{didChange, {}};
    platform::Published<std::map<std::string, WorkspaceState>> states{didChange, {}};
    platform::Published<std::string> selectedDisplay{didChange, ""};
    platform::Published<std::optional<std::string>> selectedWindow{didChange, std::nullopt};
    // The status line; written with its severity by the coordinator's setStatus, severity first.
    platform::Published<std::string> status;
    platform::Published<StatusSeverity> statusSeverity{didChange, StatusSeverity::ok};
    platform::Published<bool> managing{didChange, false};
    platform::Published<bool> trusted{didChange, false};
    platform::Published<double> gap;
    platform::Published<std::vector<SavedView>> saved{didChange, {}};
    platform::Published<bool> dragDocking{didChange, true};
    platform::Published<bool> previewsEnabled{didChange, true};
    platform::Published<std::map<std::string, WindowPicture>> previewImages{didChange, {}};
    platform::Published<std::set<std::string>> excluded{didChange, {}};
    platform::Published<bool> recoveryAvailable{didChange, false};
    platform::Published<bool> resumeAvailable{didChange, false};
    platform::Published<bool> autoTile{didChange, true};
    // The arranger's keys that another program (often the window manager) holds, by the key as
    // the desktop writes it ("Ctrl+Alt+Up"), each with the sentence saying who holds it.
    platform::Published<std::map<std::string, std::string>> heldShortcuts{didChange, {}};

private:
    std::uint64_t changeCount_ = 0;
    platform::Subscription counting_ = didChange.connect([this] { ++changeCount_; });
};

}  // namespace arvelo
