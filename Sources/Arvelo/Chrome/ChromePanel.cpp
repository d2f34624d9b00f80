// SPDX-License-Identifier: MIT
// ChromePanel.cpp: a chrome panel's model operations, passed on to the platform's panel and
// the view layer's hooks.
#include "Arvelo/Chrome/ChromePanel.h"

namespace arvelo {

ChromePanel::ChromePanel(ChromePanelKind kind, std::string displayID, const Rect& frame,
                         std::shared_ptr<platform::Panels> platformPanels, platform::PanelID id)
    : kind(kind), displayID(std::move(displayID)), frame_(frame), platformPanels_(std::move(platformPanels)), id_(id) {}

void ChromePanel::show() {
    visible_ = true;
    if (platformPanels_) platformPanels_->show(id_);
    if (presenter_.show) presenter_.show(*this);
}

void ChromePanel::hide() {
    visible_ = false;
    if (platformPanels_) platformPanels_->hide(id_);
    if (presenter_.hide) presenter_.hide(*this);
}

void ChromePanel::close() {
    visible_ = false;
    closed_ = true;
    if (platformPanels_) platformPanels_->close(id_);
    if (presenter_.close) presenter_.close(*this);
}

void ChromePanel::redraw() {
    if (presenter_.redraw) presenter_.redraw(*this);
}

void ChromePanel::setLevel(platform::PanelLevel newLevel) {
    level_ = newLevel;
    if (platformPanels_) platformPanels_->setLevel(id_, newLevel);
}

void ChromePanel::setIgnoresMouse(bool ignores) {
    ignoresMouse_ = ignores;
    if (platformPanels_) platformPanels_->setIgnoresMouse(id_, ignores);
}

void ChromePanel::setFrame(const Rect& newFrame) {
    frame_ = newFrame;
    if (platformPanels_) platformPanels_->setFrame(id_, newFrame);
}

void ChromePanel::markOrderedAbove(std::uint32_t number) {
    visible_ = true;
    level_ = platform::PanelLevel::normal;
    orderedAbove_ = number;
    if (presenter_.orderAbove) presenter_.orderAbove(*this, number);
}

void ChromePanel::renew(ChromePanelKind newKind, std::string newDisplayID, const Rect& newFrame) {
    ChromePanel fresh(newKind, std::move(newDisplayID), newFrame, std::move(platformPanels_), id_);
    fresh.presenter_ = std::move(presenter_);
    *this = std::move(fresh);
    if (platformPanels_) {
        platformPanels_->setLevel(id_, level_);
        platformPanels_->setFrame(id_, frame_);
    }
}

}  // namespace arvelo
