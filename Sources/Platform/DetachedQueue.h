// SPDX-License-Identifier: MIT
// DetachedQueue.h: a serial background queue for work that may hang (reading files on a slow or
// stuck file system) and hands its result back on the main queue. Dropping it never waits for
// the work under way: that work ends on its own thread, its result is dropped, and the queue's
// thread ends after it. Its one lock guards the hand-back against the owner going meanwhile.
#pragma once

#include "Platform/Dispatch.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class DetachedQueue {
public:
    DetachedQueue(std::shared_ptr<Dispatcher> dispatch, std::string label);
    ~DetachedQueue();
    DetachedQueue(const DetachedQueue&) = delete;
    DetachedQueue& operator=(const DetachedQueue&) = delete;

    // Runs `work` on the queue; the main-queue work it answers runs on the main thread while
    // this queue exists, never after. Both may be dropped on the queue's thread, so they hold
    // values and weak references only (a pointer to the owner is followed on the main thread).
    void async(std::function<std::function<void()>()> work);

private:
    // What the queue's thread shares with the owner: the way back to the main queue, cut when
    // the owner goes.
    struct Link {
        std::mutex mutex;
        std::shared_ptr<Dispatcher> dispatch;
    };
    std::shared_ptr<Link> link_;
    std::shared_ptr<SerialQueue> queue_;
};

}  // namespace platform
