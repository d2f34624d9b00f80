// SPDX-License-Identifier: MIT
// DetachedQueue.cpp: the work's hold on its queue and the guarded hand-back.
#include "Platform/DetachedQueue.h"

namespace platform {

DetachedQueue::DetachedQueue(std::shared_ptr<Dispatcher> dispatch, std::string label)
    : link_(std::make_shared<Link>()), queue_(dispatch->makeSerialQueue(std::move(label))) {
    link_->dispatch = std::move(dispatch);
}

DetachedQueue::~DetachedQueue() {
    // Work under way holds the queue: its end is then left to the queue's own thread.
    queue_.reset();
    std::lock_guard lock(link_->mutex);
    link_->dispatch.reset();
}

void DetachedQueue::async(std::function<std::function<void()>()> work) {
    queue_->async([link = link_, weakQueue = std::weak_ptr<SerialQueue>(queue_), work = std::move(work)] {
        // Held while the work runs, so an owner going meanwhile does not wait for it.
        const std::shared_ptr<SerialQueue> keep = weakQueue.lock();
        if (!keep) return;
        std::function<void()> answer = work();
        std::lock_guard lock(link->mutex);
        if (!link->dispatch) return;
        link->dispatch->async([link, answer = std::move(answer)] {
            if (link->dispatch) answer();
        });
    });
}

}  // namespace platform
