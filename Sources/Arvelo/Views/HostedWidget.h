// SPDX-License-Identifier: MIT
// HostedWidget.h: one of this program's windows (the dashboard, the overview) handed to the
// arranger as its HostedWindow: placed in the middle of the primary screen's free area, and
// shown, raised and activated when presented. The face holds the window for its own life.
#pragma once

#include "Arvelo/Chrome/HostedWindow.h"

#include <QSize>
#include <QWidget>

#include <memory>

namespace arvelo::views {

std::shared_ptr<HostedWindow> hostCentred(const std::shared_ptr<QWidget>& window, QSize size);

}  // namespace arvelo::views
