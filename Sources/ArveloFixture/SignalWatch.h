// SPDX-License-Identifier: MIT
// SignalWatch: runs an action on the Qt event loop for each arrival of some signals, read
// through a signalfd the loop watches. The signals must be blocked in every thread of the
// process (block() before any thread starts), so that only the signalfd sees them.
#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

class QSocketNotifier;

namespace fixture {

class SignalWatch final : public QObject {
public:
    // Blocks the signals in the calling thread and in every thread it starts from now on.
    static void block(std::initializer_list<int> signalNumbers);

    // Without a signalfd (none can be made) the signals stay blocked and nothing runs.
    SignalWatch(std::initializer_list<int> signalNumbers, std::function<void()> action, QObject* parent = nullptr);
    ~SignalWatch() override;

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> action_;
};

}  // namespace fixture
