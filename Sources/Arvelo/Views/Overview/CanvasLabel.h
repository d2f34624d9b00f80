// SPDX-License-Identifier: MIT
// CanvasLabel.h: the text labels of the windows around the spatial canvas (the dashboard and
// the overview): the canvas's font at a scale and weight, a secondary text faded.
#pragma once

#include <QLabel>
#include <QString>

namespace arvelo::views {

QLabel* canvasLabel(const QString& text, double scale, int weight, bool secondary = false);

}  // namespace arvelo::views
