// SPDX-License-Identifier: MIT
// HostedWidget.cpp: a window of ours as the arranger's HostedWindow.
#include "Arvelo/Views/HostedWidget.h"

#include <QGuiApplication>
#include <QScreen>

namespace arvelo::views {

std::shared_ptr<HostedWindow> hostCentred(const std::shared_ptr<QWidget>& window, QSize size) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    auto hosted = std::make_shared<HostedWindow>();
    hosted->isVisible = [window] { return window->isVisible(); };
    hosted->hideWindow = [window] { window->hide(); };
    hosted->present = [window] {
        window->show();
        window->raise();
        window->activateWindow();
    };
    return hosted;
}

}  // namespace arvelo::views
