// SPDX-License-Identifier: MIT
// DropPreviewLook.cpp: the preview's inside sampled on a grid and compared with the screen
// without it; the label box found on the middle line and its letters' contrast.
#include "DropPreviewLook.h"

#include <algorithm>
#include <cmath>

namespace e2e {

namespace {

// The grid's reach: this far in from the preview's edges (its frame, the title bars and tab bar
// of the window under it, shadows falling across the gaps) and from its middle line (the label
// box is 32 high), and this far around a rectangle to stay away from (a window's shadow).
constexpr int kEdgeMargin = 72;
constexpr int kLabelBand = 24;
constexpr int kShadow = 48;
constexpr int kGridSteps = 6;
constexpr int kLeastPoints = 4;
constexpr int kUntouched = 6;  // colour tolerance where nothing is painted
constexpr int kTint = 14;      // and where the light tint is
constexpr double kReadable = 4.5;
constexpr std::size_t kFaultsShown = 5;

std::vector<std::pair<int, int>> insidePoints(const Frame& preview, const std::vector<Frame>& away) {
    std::vector<std::pair<int, int>> points;
    const int left = preview.x + kEdgeMargin, right = preview.x + preview.width - kEdgeMargin;
    const int top = preview.y + kEdgeMargin, bottom = preview.y + preview.height - kEdgeMargin;
    const int middle = preview.y + preview.height / 2;
    if (right <= left || bottom <= top) return points;
    for (int i = 0; i <= kGridSteps; ++i)
        for (int j = 0; j <= kGridSteps; ++j) {
            const int x = left + (right - left) * i / kGridSteps, y = top + (bottom - top) * j / kGridSteps;
            if (std::abs(y - middle) <= kLabelBand) continue;
            const bool clear = std::none_of(away.begin(), away.end(), [&](const Frame& f) {
                return x >= f.x - kShadow && x < f.x + f.width + kShadow && y >= f.y - kShadow &&
                       y < f.y + f.height + kShadow;
            });
            if (clear) points.emplace_back(x, y);
        }
    return points;
}

}  // namespace

double luminance(const Colour& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

double contrast(const Colour& a, const Colour& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour tinted(const Colour& under) {
    auto mix = [](int u, int a) { return static_cast<int>(std::lround(0.78 * u + 0.22 * a)); };
    return {mix(under.red, 10), mix(under.green, 132), mix(under.blue, 255)};
}

std::optional<LabelLook> labelLook(const ScreenImage& shown, const Frame& preview) {
    const int row = preview.y + preview.height / 2;
    const int centre = preview.x + preview.width / 2;
    // The box's ground: three dark pixels alike, 4 apart, before the tile shows again; the
    // search from the middle leftwards meets them in the box's margin left of the first letter.
    for (int x = centre; x > preview.x + 8; x -= 4) {
        const Colour pixel = shown.at(x, row);
        if (luminance(pixel) >= 0.1 || !pixel.near(shown.at(x - 4, row), 4) || !pixel.near(shown.at(x - 8, row), 4))
            continue;
        LabelLook look{pixel, pixel};
        // The letters lie between that margin and its mirror right of the middle.
        for (int between = x; between <= centre + (centre - x); ++between)
            if (luminance(shown.at(between, row)) > luminance(look.lightest)) look.lightest = shown.at(between, row);
        return look;
    }
    return std::nullopt;
}

std::string dropPreviewFaults(const ScreenImage& under, const ScreenImage& shown, const Frame& preview, bool composited,
                              const std::vector<Frame>& away) {
    std::string faults;
    const auto points = insidePoints(preview, away);
    if (points.size() < kLeastPoints)
        faults += "only " + std::to_string(points.size()) + " points of the preview " + preview.text() +
                  " lie clear of its frame, its label and the dragged window\n";
    std::size_t wrong = 0;
    for (const auto& [x, y] : points) {
        const Colour before = under.at(x, y), now = shown.at(x, y);
        const Colour expected = composited ? tinted(before) : before;
        if (now.near(expected, composited ? kTint : kUntouched)) continue;
        if (++wrong <= kFaultsShown)
            faults += "at (" + std::to_string(x) + ", " + std::to_string(y) + ") the tile shows " + before.text() +
                      (composited ? ", its light tint " + expected.text() : std::string()) + ", the preview shows " +
                      now.text() + "\n";
    }
    if (wrong > kFaultsShown) faults += std::to_string(wrong) + " of " + std::to_string(points.size()) + " points so\n";
    const auto label = labelLook(shown, preview);
    if (!label)
        faults += "no dark box behind the label on the middle line of the preview " + preview.text() + "\n";
    else if (contrast(label->lightest, label->box) < kReadable)
        faults += "the label of the preview " + preview.text() + ", " + label->lightest.text() + " on its box " +
                  label->box.text() + ", has a contrast of " + std::to_string(contrast(label->lightest, label->box)) +
                  "\n";
    return faults;
}

}  // namespace e2e
