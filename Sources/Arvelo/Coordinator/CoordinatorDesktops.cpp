// SPDX-License-Identifier: MIT
// CoordinatorDesktops.cpp: following switches of virtual desktops. Each display's shown
// desktop has its arrangement in `states`; the desktops last seen and the arrangements of those not
// shown are kept by DesktopArrangements (`desktops_`). The coordinator says when to switch and
// applies what a switch brings back.
#include "Arvelo/Coordinator/Coordinator.h"

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Input/WindowDragController.h"

namespace arvelo {

void Coordinator::switchDesktops() {
    if (!managing.get() || applying_) return;
    // A window held by a title-bar drag is dropped on the desktop the drag started on.
    if (windowDrag_ && windowDrag_->source()) return;
    auto result = desktops_->switchDesktops(displays.get(), states.get(), windows.get());
    if (result.states != states.get()) states = std::move(result.states);
    if (!result.switched) return;
    navigation_.clear();
    chrome_->clear();
    if (overview_) overview_->hide();
    if (autoTile.get() && !result.fresh.empty())
        arrangeCurrentSnapshot(result.fresh);
    else
        apply();
}

bool Coordinator::onShownDesktop(const WindowRecord& record) const {
    return desktops_->onShownDesktop(record).value_or(record.onScreen || record.parked);
}

void Coordinator::desktopChanged() {
    if (!managing.get()) return;
    const std::weak_ptr<Coordinator> weak = weak_from_this();
    refresh([weak] {
        if (auto self = weak.lock()) self->switchDesktops();
    });
}

}  // namespace arvelo
