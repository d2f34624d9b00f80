// SPDX-License-Identifier: MIT
// The event thread's hand-off to the main thread: one post per batch, every record in order,
// nothing delivered to an owner that is gone, records noted from another thread all arrive.
#include "Platform/Sim/VirtualClock.h"
#include "Platform/X11/EventBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::x11::EventBatch;

// The virtual clock's main queue, counting the posts to it.
class CountingClock : public platform::sim::VirtualClock {
public:
    void async(std::function<void()> work) override {
        ++posts;
        VirtualClock::async(std::move(work));
    }
    int posts = 0;
};

// An owner as the event hubs are: notes records, takes them in its delivery.
class Owner : public std::enable_shared_from_this<Owner> {
public:
    explicit Owner(std::shared_ptr<platform::Dispatcher> dispatch) : batch_(std::move(dispatch)) {}
    void note(int record) { batch_.add(record, weak_from_this(), &Owner::deliver); }
    std::vector<std::vector<int>> delivered;

private:
    void deliver() { delivered.push_back(batch_.take()); }
    EventBatch<int> batch_;
};

TEST(EventBatch, RecordsNotedBeforeTheDeliveryArriveTogetherInOrderAfterOnePost) {
    auto clock = std::make_shared<CountingClock>();
    auto owner = std::make_shared<Owner>(clock);
    for (int record : {1, 2, 3}) owner->note(record);
    EXPECT_EQ(clock->posts, 1);
    EXPECT_TRUE(owner->delivered.empty()) << "nothing is delivered before the main queue runs";
    clock->drain();
    owner->note(4);
    clock->drain();
    EXPECT_EQ(clock->posts, 2) << "a record after a delivery starts a new batch";
    EXPECT_EQ(owner->delivered, (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
}

TEST(EventBatch, NothingIsDeliveredToAnOwnerThatIsGone) {
    auto clock = std::make_shared<CountingClock>();
    auto owner = std::make_shared<Owner>(clock);
    owner->note(1);
    const std::weak_ptr<Owner> weak = owner;
    owner.reset();
    clock->drain();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(clock->posts, 1);
}

TEST(EventBatch, RecordsNotedOnAnotherThreadAllArriveInOrder) {
    auto clock = std::make_shared<CountingClock>();
    auto owner = std::make_shared<Owner>(clock);
    constexpr int kRecords = 1000;
    std::thread events([&] {
        for (int record = 0; record < kRecords; ++record) owner->note(record);
    });
    events.join();
    clock->drain();
    std::vector<int> all, expected;
    for (const auto& batch : owner->delivered) all.insert(all.end(), batch.begin(), batch.end());
    for (int record = 0; record < kRecords; ++record) expected.push_back(record);
    EXPECT_EQ(all, expected);
}

}  // namespace
