// SPDX-License-Identifier: MIT
// SignalWatch: the signal set, the signalfd and the notifier that drains it.
#include "SignalWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace fixture {

namespace {
sigset_t setOf(std::initializer_list<int> signalNumbers) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : signalNumbers) sigaddset(&set, signalNumber);
    return set;
}
}  // namespace

void SignalWatch::block(std::initializer_list<int> signalNumbers) {
    const sigset_t set = setOf(signalNumbers);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, std::function<void()> action, QObject* parent)
    : QObject(parent), action_(std::move(action)) {
    const sigset_t set = setOf(signalNumbers);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Every signal that arrived since the last read: the action runs once for them all.
        signalfd_siginfo info;
        while (read(fd_, &info, sizeof info) == sizeof info) {}
        action_();
    });
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace fixture
