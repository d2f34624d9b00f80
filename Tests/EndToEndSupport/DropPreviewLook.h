// SPDX-License-Identifier: MIT
// DropPreviewLook.h: what arvelo's drop preview must look like on the screen, checked the way a
// person would look at it: the tile under it shows through (untouched where only its frame and
// its label box are painted, lightly tinted under a compositing manager), and its label reads
// on its box (a contrast of at least 4.5 : 1).
#pragma once

#include "ScreenPixel.h"
#include "XProbe.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Relative luminance and the contrast ratio of two colours, as readability is measured.
double luminance(const Colour& c);
double contrast(const Colour& a, const Colour& b);
// The accent's light tint over a colour: 22 % of the accent (10, 132, 255).
Colour tinted(const Colour& under);

// The label on the preview's middle line: its box's colour (found left of the first letter)
// and its lightest pixel (the letters).
struct LabelLook {
    Colour box;
    Colour lightest;
};
// None when no dark box lies on the middle line.
std::optional<LabelLook> labelLook(const ScreenImage& shown, const Frame& preview);

// What is wrong with the preview at `preview` on the screen `shown`, compared with the screen
// `under` without it: inside, away from its frame, its label's line and the rectangles in
// `away` (a dragged window and its shadow), `shown` must be `under` (no compositing manager:
// only the frame and the label box are painted) or its light tint (with one); and the label
// must read on its box. One line a fault; "" when the preview looks right.
std::string dropPreviewFaults(const ScreenImage& under, const ScreenImage& shown, const Frame& preview, bool composited,
                              const std::vector<Frame>& away = {});

}  // namespace e2e
