// SPDX-License-Identifier: MIT
// RepaintAnswer: brings every window up to date with the X server on SIGUSR1 and says so.
#include "RepaintAnswer.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace fixture {

namespace {
sigset_t repaintSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    return set;
}
}  // namespace

void RepaintAnswer::blockSignal() {
    const sigset_t set = repaintSignal();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

RepaintAnswer::RepaintAnswer(QObject* parent) : QObject(parent) {
    const sigset_t set = repaintSignal();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        while (read(fd_, &info, sizeof info) == sizeof info) {}
        answer();
    });
}

RepaintAnswer::~RepaintAnswer() {
    if (fd_ >= 0) close(fd_);
}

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
