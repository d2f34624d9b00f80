// SPDX-License-Identifier: MIT
// DropPreview.h: the chrome's labelled drop preview as the drop handling sees it: shown over a
// rectangle (top-left space) with its label ("Split left", "Make tabs", ...), or ordered out.
// The chrome controller answers it; the shell hands it to the drop handling.
#pragma once

#include <string>

#include "ArveloCore/Geometry.h"

namespace arvelo {

class DropPreview {
public:
    virtual ~DropPreview() = default;
    virtual void showDropPreview(const Rect& rect, const std::string& label) = 0;
    virtual void hideDropPreview() = 0;
};

}  // namespace arvelo
