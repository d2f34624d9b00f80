// SPDX-License-Identifier: MIT
// WindowDrops.h: a window's drag ended as a drop, as the fixture runs end one: the drop
// handling docks the window where its preview would have shown.
#pragma once

#include <optional>
#include <string>

#include "ArveloCore/Geometry.h"

namespace arvelo {

class WindowDrops {
public:
    virtual ~WindowDrops() = default;
    // `native`: dragged by its own title bar; `moved`: how far the window itself moved since
    // the press (absent for chrome drags and unreadable frames).
    virtual void finishWindowDrop(const std::string& key, Point point, bool native, std::optional<Point> moved) = 0;
};

}  // namespace arvelo
