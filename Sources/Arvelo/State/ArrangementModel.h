// SPDX-License-Identifier: MIT
// ArrangementModel.h: the arrangement as the coordinator publishes it: the windows, displays
// and per-display states, the selections, the status line, the user's switches, the saved
// layouts, the window pictures, what an earlier run left behind and the arranger's keys that
// another program holds. Every write of a field
// tells `onChange`; views read the fields and observe the notifier. Only the coordinator
// writes them (it is the coordinator's private base): everyone else holds the model as const.
#pragma once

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
        : status(onChange, std::move(initialStatus)), gap(onChange, initialGap) {}
    ArrangementModel(const ArrangementModel&) = delete;
    ArrangementModel& operator=(const ArrangementModel&) = delete;

    // Observing the model changes nothing in it: a const model can still be subscribed to.
    mutable platform::ChangeNotifier onChange;

    platform::Published<WindowList> windows{onChange, {}};
    platform::Published<std::vector<DisplayInfo>> displays{onChange, {}};
    platform::Published<std::map<std::string, WorkspaceState>> states{onChange, {}};
    platform::Published<std::string> selectedDisplay{onChange, ""};
    platform::Published<std::optional<std::string>> selectedWindow{onChange, std::nullopt};
    // The status line; written with its severity by the coordinator's setStatus, severity first.
    platform::Published<std::string> status;
    platform::Published<StatusSeverity> statusSeverity{onChange, StatusSeverity::ok};
    platform::Published<bool> managing{onChange, false};
    platform::Published<bool> trusted{onChange, false};
    platform::Published<double> gap;
    platform::Published<std::vector<SavedView>> saved{onChange, {}};
    platform::Published<bool> dragDocking{onChange, true};
    platform::Published<bool> previewsEnabled{onChange, true};
    platform::Published<std::map<std::string, WindowPicture>> previewImages{onChange, {}};
    platform::Published<std::set<std::string>> excluded{onChange, {}};
    platform::Published<bool> recoveryAvailable{onChange, false};
    platform::Published<bool> resumeAvailable{onChange, false};
    platform::Published<bool> autoTile{onChange, true};
    // The arranger's keys that another program (often the window manager) holds, by the key as
    // the desktop writes it ("Ctrl+Alt+Up"), each with the sentence saying who holds it.
    platform::Published<std::map<std::string, std::string>> heldShortcuts{onChange, {}};
};

}  // namespace arvelo
