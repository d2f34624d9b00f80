// SPDX-License-Identifier: MIT
// CanvasLabel.cpp: a label in the canvas's font.
#include "Arvelo/Views/Overview/CanvasLabel.h"

#include "Arvelo/Views/Overview/CanvasPainter.h"

#include <QPalette>

namespace arvelo::views {

namespace {
// How much of the text colour a secondary text keeps.
constexpr double kSecondaryAlpha = 0.55;
}  // namespace

QLabel* canvasLabel(const QString& text, double scale, int weight, bool secondary) {
    auto* label = new QLabel(text);
    label->setFont(canvasFont(scale, weight));
    if (secondary) {
        QPalette palette = label->palette();
        QColor color = palette.color(QPalette::WindowText);
        color.setAlphaF(kSecondaryAlpha);
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

}  // namespace arvelo::views
