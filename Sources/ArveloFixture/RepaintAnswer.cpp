// SPDX-License-Identifier: MIT
// RepaintAnswer: brings every window up to date with the X server on SIGUSR1 and says so.
#include "RepaintAnswer.h"

#include <QApplication>
#include <QWidget>

#include <csignal>
#include <cstdio>

namespace fixture {

void RepaintAnswer::blockSignal() { SignalWatch::block({SIGUSR1}); }

RepaintAnswer::RepaintAnswer() : watch_({SIGUSR1}, [this] { answer(); }) {}

void RepaintAnswer::answer() {
    // A round trip to the X server takes in every event it sent before (configure notifies,
    // exposures), and Qt delivers them: each window has its current size.
    QGuiApplication::sync();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->repaint();
    // The pixels went out before this round trip's request: once it is answered, the server
    // has drawn them.
    QGuiApplication::sync();
    std::printf("repainted %d\n", ++answers_);
    std::fflush(stdout);
}

}  // namespace fixture
