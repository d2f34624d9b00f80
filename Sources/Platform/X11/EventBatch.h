// SPDX-License-Identifier: MIT
// EventBatch: records noted on an event thread and handed to the main thread in batches. The
// first record of a batch posts one delivery to the main queue; the delivery takes every record
// noted until it runs, in order, so a burst of events costs one post.
#pragma once

#include "Platform/Dispatch.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::x11 {

template <class Record>
class EventBatch {
public:
    explicit EventBatch(std::shared_ptr<Dispatcher> dispatch) : dispatch_(std::move(dispatch)) {}

    // Any thread: notes one record. The first of a batch posts `deliver` of `owner` to the main
    // queue; it is not called once the owner is gone, and the owner lives while it runs.
    template <class Owner>
    void add(Record record, std::weak_ptr<Owner> owner, void (Owner::*deliver)()) {
        bool first;
        {
            std::lock_guard lock(mutex_);
            first = records_.empty();
            records_.push_back(std::move(record));
        }
        if (first)
            dispatch_->async([owner = std::move(owner), deliver] {
                if (auto self = owner.lock()) (self.get()->*deliver)();
            });
    }

    // Main thread, in the delivery: the records noted so far, oldest first; the next record
    // starts a new batch.
    std::vector<Record> take() {
        std::vector<Record> batch;
        std::lock_guard lock(mutex_);
        batch.swap(records_);
        return batch;
    }

private:
    std::shared_ptr<Dispatcher> dispatch_;
    std::mutex mutex_;
    std::vector<Record> records_;
};

}  // namespace platform::x11
