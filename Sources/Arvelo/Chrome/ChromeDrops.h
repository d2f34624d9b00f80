// SPDX-License-Identifier: MIT
// ChromeDrops.h: where the chrome hands the drags of its panels: a tab or a miniature tile (one
// window) and a tab bar's header (its tile's group), while they move and where they are
// dropped. Points are in the top-left-origin space. The drop handling answers it, and shows the
// preview through the chrome's DropPreview; the chrome holds it weakly.
#pragma once

#include <string>

#include "ArveloCore/Geometry.h"

namespace arvelo {

class ChromeDrops {
public:
    virtual ~ChromeDrops() = default;
    virtual void updateDropPreview(const std::string& key, Point at) = 0;
    virtual void finishChromeDrop(const std::string& key, Point at) = 0;
    virtual void updateGroupDropPreview(const std::string& nodeID, const std::string& displayID, Point at) = 0;
    // Answers whether the trees changed.
    virtual bool finishGroupDrop(const std::string& nodeID, const std::string& displayID, Point at) = 0;
    // A drag that ends without a drop (Escape): its preview goes.
    virtual void cancelChromeDrop() = 0;
};

}  // namespace arvelo
