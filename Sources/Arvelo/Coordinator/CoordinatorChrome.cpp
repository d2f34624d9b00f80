// SPDX-License-Identifier: MIT
// CoordinatorChrome.cpp: the coordinator's side of the chrome: the scene it pushes with each
// display's layout, the panels it shows for others, and what it does with the presses, drags
// and drops the chrome reports.
#include "Arvelo/Coordinator/Coordinator.h"

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Commands/ShortcutHints.h"
#include "Arvelo/Input/DropHandling.h"

namespace arvelo {

void Coordinator::showChrome(const DisplayInfo& display) {
    const auto state = states->find(display.id);
    if (!managing.get() || state == states->end() || state->second.root.allWindows().empty()) return;
    const ChromeScene scene{access_->records(), previewImages.get(), state->second.focus || state->second.camera,
                            access_->includeFixture(), zoomBarToolTip(heldShortcuts.get())};
    chrome_->show(layout(display.id), display, scene);
}

void Coordinator::followChrome(const DisplayInfo& display) {
    const auto state = states->find(display.id);
    if (!managing.get() || state == states->end() || state->second.root.allWindows().empty()) return;
    const ChromeScene scene{access_->records(), previewImages.get(), state->second.focus || state->second.camera,
                            access_->includeFixture()};
    chrome_->follow(layout(display.id), display, scene);
}

std::map<std::string, std::vector<Seam>> Coordinator::comingSeams() const {
    std::map<std::string, std::vector<Seam>> seams;
    if (!managing.get()) return seams;
    for (const auto& display : displays.get()) {
        const auto state = states->find(display.id);
        if (state == states->end() || state->second.root.allWindows().empty()) continue;
        seams[display.id] = layout(display.id).seams;
    }
    return seams;
}

const ChromePanelsView& Coordinator::chromePanels() const { return *chrome_; }

void Coordinator::zoomOutOf(const std::string& displayID) {
    selectedDisplay = displayID;
    zoomOut();
}

void Coordinator::chromeDragBegan() {
    chromeDragging_ = true;
    noteRequest();
}

void Coordinator::chromeDragEnded() {
    chromeDragging_ = false;
    noteRequest();
}

void Coordinator::chromeDragCancelled() { apply(); }

void Coordinator::seamDragBegan() {
    resizingSeam_ = true;
    noteRequest();
}

void Coordinator::seamDragEnded() {
    resizingSeam_ = false;
    apply();
}

void Coordinator::traceProxyInput(std::map<std::string, std::string> entry) {
    // The trace keeps the newest entries only.
    const bool full = proxyInputTrace_.size() >= ChromeController::kProxyTraceLimit;
    proxyInputTrace_.push_back(std::move(entry));
    if (full) proxyInputTrace_.erase(proxyInputTrace_.begin());
    noteRequest();
}

}  // namespace arvelo
