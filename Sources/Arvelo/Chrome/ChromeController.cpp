// SPDX-License-Identifier: MIT
// ChromeController.cpp: building, clearing and restacking the chrome panels of each display,
// the drop preview, telling the miniature tiles of new pictures, and the callbacks of every
// panel's view that report to the arranger.
#include "Arvelo/Chrome/ChromeController.h"

#include <algorithm>
#include <cstdio>

#include "Arvelo/Chrome/ChromeIntents.h"

namespace arvelo {

namespace {

using platform::PanelLevel;

// The platform's point-to-string form: "{x, y}".
std::string pointText(Point p) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

// Rough width of the zoom bar's button when no view can measure it: a 14-point symbol and the
// title in a 13-point semibold font.
constexpr double kEstimatedZoomButtonWidth = 150;

}  // namespace

ChromeController::ChromeController(std::weak_ptr<ChromeIntents> intents, platform::Services services,
                                   bool presentsPanels)
    : presentsPanels_(presentsPanels), intents_(std::move(intents)), services_(std::move(services)) {
    if (presentsPanels_ && services_.panels)
        translucency_ = services_.panels->translucencyChanged.connect([this](bool) { presentAgain(); });
}

void ChromeController::presentAgain() {
    if (host_.present) {
        for (const auto& panel : panels_)
            if (!panel->closed()) host_.present(*panel);
        if (dropPanel_) host_.present(*dropPanel_);
    }
    restackTabBars();
}

double ChromeController::primaryHeight() const {
    const auto screens = services_.screens->screens();
    return screens.empty() ? 0 : screens.front().frame.height;
}

Point ChromeController::toTopLeft(Point bottomLeft) const { return {bottomLeft.x, primaryHeight() - bottomLeft.y}; }

void ChromeController::clear() {
    hideDropPreview();
    clearForRebuild();
    for (auto& [kind, spares] : spare_)
        for (const auto& panel : spares) panel->close();
    spare_.clear();
}

void ChromeController::clearForRebuild(const std::map<std::string, std::vector<Seam>>& comingSeams) {
    tabBars_.clear();
    // The drop preview is the drag's, not the layout's: it stays while the window is held, and
    // its drag hides it (a rebuild while the pointer rests would leave no preview until the drop).
    // This build's panels become spares beside those earlier builds did not take (no more
    // than the largest build had), but for the seam handles the next build shows as they are.
    const double height = comingSeams.empty() ? 0 : primaryHeight();
    const auto comesUnchanged = [&](const ChromePanel& panel) {
        if (panel.kind != ChromePanelKind::seamHandle || !panel.seamHandle || !panel.visible()) return false;
        if (panel.seamHandle->primaryHeight != height) return false;
        const auto seams = comingSeams.find(panel.displayID);
        return seams != comingSeams.end() &&
               std::find(seams->second.begin(), seams->second.end(), panel.seamHandle->seam) != seams->second.end();
    };
    std::vector<std::shared_ptr<ChromePanel>> last = std::move(panels_);
    last.insert(last.end(), kept_.begin(), kept_.end());
    kept_.clear();
    for (const auto& panel : last) {
        if (comesUnchanged(*panel)) {
            kept_.push_back(panel);
            continue;
        }
        panel->hide();
        spare_[panel->kind].push_back(panel);
    }
    panels_.clear();
    representedMinis_.clear();
}

void ChromeController::finishBuild() {
    for (const auto& panel : kept_) {
        panel->hide();
        spare_[panel->kind].push_back(panel);
    }
    kept_.clear();
}

std::shared_ptr<ChromePanel> ChromeController::makePanel(ChromePanelKind kind, const DisplayInfo& display,
                                                         const Rect& frame) {
    auto& spares = spare_[kind];
    if (!spares.empty()) {
        // A hidden panel of the kind: its window moved into place, its model made afresh.
        auto panel = std::move(spares.back());
        spares.pop_back();
        panel->renew(kind, display.id, frame);
        return panel;
    }
    if (presentsPanels_ && services_.panels)
        return std::make_shared<ChromePanel>(kind, display.id, frame, services_.panels,
                                             services_.panels->create(frame));
    return std::make_shared<ChromePanel>(kind, display.id, frame);
}

void ChromeController::finish(const std::shared_ptr<ChromePanel>& panel) {
    if (host_.present) host_.present(*panel);
    if (presentsPanels_) panel->show();
    panels_.push_back(panel);
}

void ChromeController::show(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene) {
    if (scene.zoomed) addZoomBar(result, display, scene);
    for (const auto& tile : result.tiles) {
        if (!tile.miniature || tile.windows.empty()) continue;
        const auto record = scene.records.find(tile.selected);
        if (!record || !record->parked) continue;
        addMiniature(tile, *record, display, scene);
    }
    for (const auto& tile : result.tiles)
        if (tile.windows.size() > 1) addTabBar(tile, display, scene);
    for (const auto& seam : result.seams) addSeamHandle(seam, display);
}

std::vector<Rect> ChromeController::titleBarsUnder(const Rect& bar, const LayoutResult& result,
                                                   const ChromeScene& scene) const {
    std::vector<Rect> titleBars;
    if (!services_.windowList) return titleBars;
    for (const Tile& tile : result.tiles) {
        if (tile.miniature || tile.windows.empty()) continue;
        const auto record = scene.records.find(tile.selected);
        if (!record || record->parked || !record->onScreen || !record->frame.intersects(bar)) continue;
        // The window manager's title bar (its frame's top extent); a window whose strip is not
        // known keeps the bar where it is.
        const platform::WindowLookup found = services_.windowList->lookUp(record->windowNumber);
        if (!found.info || !found.info->titleStrip || *found.info->titleStrip <= 0) continue;
        const Rect& frame = record->frame;
        titleBars.emplace_back(frame.x, frame.y, frame.width, *found.info->titleStrip);
    }
    return titleBars;
}

void ChromeController::addZoomBar(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene) {
    const double fitting = host_.zoomButtonWidth ? host_.zoomButtonWidth() : kEstimatedZoomButtonWidth;
    const Rect top = chrome::zoomBarRect(fitting, display.frame);
    auto panel = makePanel(ChromePanelKind::zoomBar, display,
                           chrome::zoomBarRect(fitting, display.frame, titleBarsUnder(top, result, scene)));
    std::weak_ptr<ChromeIntents> weak = intents_;
    panel->zoomBar = ZoomBarContent{[weak] {
                                        if (auto c = weak.lock()) c->showEverything();
                                    },
                                    scene.zoomBarToolTip};
    finish(panel);
}

PressCallbacks ChromeController::windowPress(const std::string& key, const Tile& tile,
                                             const DisplayInfo& display) const {
    std::weak_ptr<ChromeIntents> weak = intents_;
    const ChromeController* self = this;
    PressCallbacks press;
    const bool miniature = tile.miniature;
    press.callback = [weak, key, miniature, displayID = display.id] {
        auto c = weak.lock();
        if (!c) return;
        if (miniature)
            c->focus(key);
        else
            c->selectTab(key, displayID);
    };
    std::weak_ptr<ChromeDrops> drops = drops_;
    press.dragUpdate = [drops, self, key](Point p) {
        if (auto d = drops.lock()) d->updateDropPreview(key, self->toTopLeft(p));
    };
    press.dragEnd = [drops, self, key](Point p) {
        if (auto d = drops.lock()) d->finishChromeDrop(key, self->toTopLeft(p));
    };
    press.dragBegin = [weak] {
        if (auto c = weak.lock()) c->chromeDragBegan();
    };
    press.dragStop = [weak] {
        if (auto c = weak.lock()) c->chromeDragEnded();
    };
    press.cancelDrag = [weak, drops] {
        // The preview stays through rebuilds while the window is held: the cancel takes it.
        if (auto d = drops.lock()) d->cancelChromeDrop();
        if (auto c = weak.lock()) c->chromeDragCancelled();
    };
    return press;
}

void ChromeController::addMiniature(const Tile& tile, const WindowRecord& record, const DisplayInfo& display,
                                    const ChromeScene& scene) {
    const std::string key = tile.selected;
    representedMinis_.insert(key);
    auto panel = makePanel(ChromePanelKind::miniature, display, tile.windowFrame());
    panel->nodeID = tile.nodeID;
    panel->windows = tile.windows;
    panel->selected = key;

    MiniatureContent content;
    content.identifier = key;
    content.icon = record.icon();
    content.windowNumber = record.windowNumber;
    content.identity = record.applicationID();
    content.title = record.title;
    content.requiresDoubleClick = false;
    if (const auto picture = scene.pictures.find(key); picture != scene.pictures.end()) content.image = picture->second;
    // A miniature is always its window's own tile: the click focuses the window.
    Tile asMiniature = tile;
    asMiniature.miniature = true;
    content.press = windowPress(key, asMiniature, display);
    std::weak_ptr<ChromeIntents> weak = intents_;
    content.zoomOut = [weak, displayID = display.id] {
        if (auto c = weak.lock()) c->zoomOutOf(displayID);
    };
    if (scene.traceInput) {
        content.inputTrace = [this, key](const std::string& phase, const std::optional<TraceEvent>& event) {
            traceProxyInput(key, phase, event);
        };
    }
    panel->miniature = std::move(content);
    finish(panel);
}

void ChromeController::traceProxyInput(const std::string& source, const std::string& phase,
                                       const std::optional<TraceEvent>& event) {
    const auto intents = intents_.lock();
    if (!intents) return;
    std::map<std::string, std::string> entry{{"phase", phase}, {"source", source}};
    if (event) {
        entry["local"] = pointText(event->local);
        entry["screen"] = pointText(event->screen);
        entry["root"] = event->root ? pointText(*event->root) : "unavailable";
    }
    intents->traceProxyInput(std::move(entry));
}

void ChromeController::addTabBar(const Tile& tile, const DisplayInfo& display, const ChromeScene& scene) {
    const auto selected = scene.records.find(tile.selected);
    const Rect bar = chrome::tabBarRect(tile, selected ? selected->expectedFrame : std::nullopt, display.frame);

    auto panel = makePanel(ChromePanelKind::tabBar, display, bar);
    panel->nodeID = tile.nodeID;
    panel->windows = tile.windows;
    panel->selected = tile.selected;

    TabBarContent content;
    int shown = 0;
    std::weak_ptr<ChromeIntents> weak = intents_;
    for (const auto& key : tile.windows) {
        const auto record = scene.records.find(key);
        if (!record) continue;  // no record, no tab
        ++shown;
        const WindowRecord& r = *record;
        TabItem tab;
        tab.window = key;
        tab.title = r.tabName();
        tab.icon = r.icon();
        tab.windowNumber = r.windowNumber;
        tab.identity = r.applicationID();
        tab.on = key == tile.selected;
        tab.toolTip = std::string(kTabToolTipStart) + r.app.name.value_or(r.applicationID()) + ".";
        tab.press = windowPress(key, tile, display);
        tab.minimize = [weak, key] {
            if (auto c = weak.lock()) c->minimizeWindow(key);
        };
        tab.close = [weak, key] {
            if (auto c = weak.lock()) c->closeWindow(key);
        };
        content.tabs.push_back(std::move(tab));
    }
    content.metrics = chrome::tabBarMetrics(bar.width, bar.height, static_cast<int>(tile.windows.size()), shown);

    // The header is pressed as its selected tab is; its drags carry the whole group.
    const ChromeController* self = this;
    PressCallbacks& header = content.header;
    header = windowPress(tile.selected, tile, display);
    std::weak_ptr<ChromeDrops> drops = drops_;
    header.dragUpdate = [drops, self, nodeID = tile.nodeID, displayID = display.id](Point p) {
        if (auto d = drops.lock()) d->updateGroupDropPreview(nodeID, displayID, self->toTopLeft(p));
    };
    header.dragEnd = [drops, self, nodeID = tile.nodeID, displayID = display.id](Point p) {
        if (auto d = drops.lock()) d->finishGroupDrop(nodeID, displayID, self->toTopLeft(p));
    };
    panel->tabBar = std::move(content);
    finish(panel);

    // A bar whose window has a number sits just above it; one without stays floating.
    if (!selected || selected->windowNumber == 0) return;
    panel->windowNumber = selected->windowNumber;
    tabBars_.push_back(panel);
    if (!presentsPanels_) return;
    panel->setLevel(PanelLevel::normal);
    panel->markOrderedAbove(panel->windowNumber);
    if (panel->platformPanels()) panel->platformPanels()->orderAbove({{panel->id(), panel->windowNumber}});
}

void ChromeController::addSeamHandle(const Seam& seam, const DisplayInfo& display) {
    // A handle left on screen for this build where it is, with the same seam: taken as it is.
    const double height = primaryHeight();
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const auto& panel) {
        return panel->displayID == display.id && panel->seamHandle->seam == seam &&
               panel->seamHandle->primaryHeight == height;
    });
    if (kept != kept_.end()) {
        auto panel = std::move(*kept);
        kept_.erase(kept);
        if (presentsPanels_) panel->show();
        panels_.push_back(std::move(panel));
        return;
    }
    auto panel = makePanel(ChromePanelKind::seamHandle, display, seam.frame);
    panel->nodeID = seam.nodeID;
    std::weak_ptr<ChromeIntents> weak = intents_;
    SeamContent content;
    content.seam = seam;
    content.primaryHeight = height;
    // The controller outlives its panels' views (it closes them).
    content.begin = [this, weak, dragged = std::pair(display.id, seam.nodeID)] {
        draggedSeam_ = dragged;
        if (auto c = weak.lock()) c->seamDragBegan();
    };
    content.callback = [weak, seam, displayID = display.id](double fraction) {
        if (auto c = weak.lock()) c->resizeSeam(seam, fraction, displayID, false);
    };
    content.end = [this, weak] {
        draggedSeam_.reset();
        if (auto c = weak.lock()) c->seamDragEnded();
    };
    panel->seamHandle = std::move(content);
    finish(panel);
}

void ChromeController::follow(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene) {
    for (const auto& panel : panels_) {
        if (panel->displayID != display.id || panel->closed()) continue;
        if (panel->seamHandle) {
            const auto seam = std::find_if(result.seams.begin(), result.seams.end(),
                                           [&](const Seam& s) { return s.nodeID == panel->nodeID; });
            if (seam == result.seams.end() || *seam == panel->seamHandle->seam) continue;
            // The handle's view turns the pointer into a fraction of its split's extent: one
            // whose split moved (a split inside the one dragged) is filled again.
            const bool splitMoved =
                seam->parentFrame != panel->seamHandle->seam.parentFrame || seam->axis != panel->seamHandle->seam.axis;
            const bool dragged = draggedSeam_ == std::pair(display.id, panel->nodeID);
            panel->seamHandle->seam = *seam;
            panel->setFrame(seam->frame);
            if (splitMoved && !dragged && host_.present) host_.present(*panel);
        } else if (panel->tabBar) {
            const auto tile = std::find_if(result.tiles.begin(), result.tiles.end(),
                                           [&](const Tile& t) { return t.nodeID == panel->nodeID; });
            if (tile == result.tiles.end()) continue;
            const auto selected = scene.records.find(tile->selected);
            const Rect bar =
                chrome::tabBarRect(*tile, selected ? selected->expectedFrame : std::nullopt, display.frame);
            if (bar == panel->frame()) continue;
            const bool resized = bar.width != panel->frame().width || bar.height != panel->frame().height;
            panel->setFrame(bar);
            if (!resized) continue;
            panel->tabBar->metrics =
                chrome::tabBarMetrics(bar.width, bar.height, static_cast<int>(tile->windows.size()),
                                      static_cast<int>(panel->tabBar->tabs.size()));
            if (host_.present) host_.present(*panel);
        }
    }
}

void ChromeController::restackTabBars() {
    // Nothing to restack asks nothing of the pointer.
    if (!presentsPanels_ || tabBars_.empty()) return;
    if (services_.pointer->leftButtonDown()) return;
    std::vector<std::pair<platform::PanelID, std::uint32_t>> batch;
    std::shared_ptr<platform::Panels> platformPanels;
    for (const auto& bar : tabBars_) {
        bar->markOrderedAbove(bar->windowNumber);
        if (bar->platformPanels()) {
            platformPanels = bar->platformPanels();
            batch.emplace_back(bar->id(), bar->windowNumber);
        }
    }
    if (platformPanels) platformPanels->orderAbove(batch);
}

void ChromeController::showDropPreview(const Rect& rect, const std::string& label) {
    if (!dropPanel_) {
        DisplayInfo none;
        dropPanel_ = makePanel(ChromePanelKind::dropPreview, none, rect);
        dropPanel_->setIgnoresMouse(true);
        dropPanel_->setLevel(PanelLevel::popUp);
    }
    dropPanel_->setFrame(rect);
    dropPanel_->label = label;
    if (host_.present) host_.present(*dropPanel_);
    if (presentsPanels_) dropPanel_->show();
}

void ChromeController::hideDropPreview() {
    if (dropPanel_) dropPanel_->hide();
}

void ChromeController::refreshPreviewImages(const std::map<std::string, WindowPicture>& pictures) {
    ++pictureRefreshes_;
    for (const auto& panel : panels_) {
        if (!panel->miniature || panel->miniature->identifier.empty()) continue;
        const auto picture = pictures.find(panel->miniature->identifier);
        // A tile whose picture is the one it shows already is not drawn again.
        if (picture == pictures.end() || panel->miniature->image == picture->second) continue;
        panel->miniature->image = picture->second;
        panel->redraw();
        if (host_.redraw) host_.redraw(*panel);
    }
}

void ChromeController::showEverything() {
    if (auto c = intents_.lock()) c->showEverything();
}

}  // namespace arvelo
