// SPDX-License-Identifier: MIT
// ApplicationIcon.h: the icon of an installed application from its desktop entry's "Icon="
// (a theme name through the icon theme, or a file path), else the theme's generic program
// icon, else a dashed rounded square (the "app.dashed" look of an application not found).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tenvik {

QIcon applicationIcon(const QString& iconName);
QPixmap missingApplicationPixmap(int size, const QColor& color);
// The application's icon as one size x size picture: a larger icon scaled down, a smaller one
// centred, none at all the dashed square in `color`. Rows of a list drawn from these all hold
// an icon of the same size, so none is taller than its row.
QIcon applicationRowIcon(const QString& iconName, int size, const QColor& color);

}  // namespace tenvik
