// SPDX-License-Identifier: MIT
// DetachedQueueTests.cpp: work whose answer comes back on the main queue only while its queue
// exists, on the virtual clock; and over Qt's event loop, dropping the queue while its work
// hangs returns at once, the work's answer never runs, and the worker thread ends after it.
#include "Platform/DetachedQueue.h"
#include "Platform/Qt/QtDispatcher.h"
#include "Platform/Sim/VirtualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using platform::DetachedQueue;

namespace {

constexpr const char* kLabel = "org.vomira.Arvelo.test-detached";

TEST(DetachedQueue, AnswersOnTheMainQueueOnlyWhileItExists) {
    auto clock = std::make_shared<platform::sim::VirtualClock>();
    std::vector<std::string> events;
    auto queue = std::make_unique<DetachedQueue>(clock, kLabel);
    const auto work = [&events](std::string name) {
        return [&events, name]() -> std::function<void()> {
            events.push_back(name);
            return [&events, name] { events.push_back(name + " answered"); };
        };
    };
    queue->async(work("kept"));
    EXPECT_TRUE(events.empty());
    clock->runBackground(kLabel);
    EXPECT_EQ(events, (std::vector<std::string>{"kept"})) << "the answer waits for the main queue";
    clock->drain();
    EXPECT_EQ(events, (std::vector<std::string>{"kept", "kept answered"}));

    // Dropped while its work runs, or once the answer waits on the main queue: no answer.
    events.clear();
    queue->async([&]() -> std::function<void()> {
        queue.reset();
        return work("during")();
    });
    clock->runBackground(kLabel);
    clock->drain();
    queue = std::make_unique<DetachedQueue>(clock, kLabel);
    queue->async(work("after"));
    clock->runBackground(kLabel);
    queue.reset();
    clock->drain();
    EXPECT_EQ(events, (std::vector<std::string>{"during", "after"}));
}

// Tells when the thread that made it ends: thread-local objects die after everything else the
// thread runs.
struct ThreadEndSignal {
    std::promise<void>* ended = nullptr;
    ~ThreadEndSignal() {
        if (ended) ended->set_value();
    }
};

TEST(DetachedQueue, DroppedWhileItsWorkHangsItDoesNotWaitAndTheThreadEndsAfterTheWork) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "PlatformTests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    auto dispatch = std::make_shared<platform::qt::QtDispatcher>();
    std::promise<void> started;
    std::promise<void> released;
    std::promise<void> ended;
    std::shared_future<void> releasedByTest = released.get_future().share();
    std::atomic<bool> finished = false;
    std::atomic<bool> offMain = false;
    bool answered = false;
    const auto mainThread = std::this_thread::get_id();
    auto queue = std::make_unique<DetachedQueue>(dispatch, kLabel);
    queue->async([&, releasedByTest]() -> std::function<void()> {
        static thread_local ThreadEndSignal signal;
        signal.ended = &ended;
        offMain = std::this_thread::get_id() != mainThread;
        started.set_value();
        // A read that hangs; bounded so that a queue that waited fails the test, not hangs it.
        releasedByTest.wait_for(std::chrono::seconds(20));
        finished = true;
        return [&answered] { answered = true; };
    });
    started.get_future().wait();
    queue.reset();
    EXPECT_FALSE(finished) << "dropping the queue waited for the hanging work";
    released.set_value();
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(offMain);
}

}  // namespace
