// SPDX-License-Identifier: MIT
// ChromePanelsView.h: the chrome's panels as the fixture runs read them (tab bars, seam
// handles, miniature tiles, zoom bar of the current build), read only.
#pragma once

#include <memory>
#include <vector>

#include "Arvelo/Chrome/ChromePanel.h"

namespace arvelo {

class ChromePanelsView {
public:
    virtual ~ChromePanelsView() = default;
    // The panels of the current build, in the order they were made (the drop preview apart).
    virtual std::vector<std::shared_ptr<const ChromePanel>> currentPanels() const = 0;
};

}  // namespace arvelo
