// SPDX-License-Identifier: MIT
// QtDispatcher.h: the scheduler and clock bound to Qt's event loop: the main queue is one posted
// event per piece of work on the thread that created the dispatcher, delays and timers are
// QTimers, and each serial queue has its own worker thread. Serial queues must not outlive the
// dispatcher.
#pragma once

#include "Platform/Dispatch.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::qt {

class QtDispatcher : public Dispatcher, public Clock {
public:
    QtDispatcher();
    ~QtDispatcher() override;
    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;

    void async(std::function<void()> work) override;
    TimerHandle after(Seconds delay, std::function<void()> work) override;
    TimerHandle scheduleTimer(Seconds interval, bool repeats, RunLoopMode mode, std::function<void()> fire) override;
    std::shared_ptr<SerialQueue> makeSerialQueue(std::string label) override;

    Seconds now() const override;
    Seconds uptime() const override;

private:
    // Work handed to the main thread and not yet run, oldest first. Any thread adds to it and
    // posts one event per piece while it holds the lock; the main thread takes one piece per
    // event. Qt's event queue orders the hand-over too, but inside Qt, where the thread
    // sanitizer cannot see it: this lock shows it what a thread wrote before handing work over.
    struct MainQueue {
        std::mutex mutex;
        std::deque<std::function<void()>> work;
    };
    // The main thread's receiver of the main queue's events and the context of the timers.
    class MainQueueReceiver;

    void retire(std::uint64_t id);

    MainQueue mainQueue_;
    std::unique_ptr<QObject> context_;  // lives on the main thread; receives the main queue's events
    std::map<std::uint64_t, std::unique_ptr<QTimer>> timers_;
    std::vector<std::unique_ptr<QTimer>> retired_;  // stopped timers, freed on the next turn
    std::uint64_t nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform::qt
