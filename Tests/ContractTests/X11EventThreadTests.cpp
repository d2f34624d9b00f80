// SPDX-License-Identifier: MIT
// The connection's event thread against a real X server: a thread that waits for replies reads
// them itself and leaves the event thread asleep, and no event is lost on the way: those that
// came with replies, those that came while no one waited, and those that a wait which ran out
// read along; an event being dispatched counts as kept until it has been. A thread that waits
// for a window's configure sleeps through events about other things. A batch of reads takes its
// replies itself even when they come back before it is collected.
#include "Platform/X11/Connection.h"
#include "Platform/X11/FactBatch.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace platform::x11;
using Clock = std::chrono::steady_clock;

constexpr double kTimeout = 5.0;
constexpr const char* kThreadName = "x11-ev-test";

// How often the thread of this process with this name was switched out so far (each time it
// slept and was woken ends in one); -1 when no such thread runs.
long switchesOf(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (!std::getline(comm, line) || line != name) continue;
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string field; std::getline(status, field);)
            if (field.rfind("voluntary_ctxt_switches:", 0) == 0 || field.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::atol(field.c_str() + field.find(':') + 1);
        return switches;
    }
    return -1;
}

class X11EventThread : public testing::Test {
protected:
    void SetUp() override {
        connection_ = Connection::open(nullptr, kTimeout, Connection::Events::own);
        ASSERT_TRUE(connection_) << "no X server to run on (run under scripts/with-xvfb)";
        // A window of the connection's own whose property changes it hears.
        window_ = xcb_generate_id(c().xcb());
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c().xcb(), XCB_COPY_FROM_PARENT, window_, c().root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        ASSERT_TRUE(c().sync(Deadline::in(kTimeout)));
        c().start(
            [this](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
                ++dispatching_;
                while (held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --dispatching_;
                ++changes_;
            },
            [] {}, kThreadName);
    }

    void TearDown() override {
        if (connection_) connection_->stop();
    }

    Connection& c() { return *connection_; }

    // Changes the window's name from a connection of its own (another client of the desktop).
    void renameFromElsewhere(int times) {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        for (int i = 0; i < times; ++i) {
            const std::string name = "name " + std::to_string(i);
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(name.size()), name.data());
        }
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        xcb_disconnect(other);
    }

    // Whether the event thread has dispatched `count` property changes within the time-out.
    bool heard(int count) {
        const auto until = Clock::now() + std::chrono::duration<double>(kTimeout);
        while (changes_ < count && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return changes_ == count;
    }

    std::shared_ptr<Connection> connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::atomic<int> changes_{0};
    // While set, the event thread holds on in the middle of dispatching a property change.
    std::atomic<bool> held_{false};
    std::atomic<int> dispatching_{0};
};

TEST_F(X11EventThread, RepliesAwaitedOneByOneLeaveTheEventThreadAsleep) {
    constexpr int kWaits = 200;
    const long before = switchesOf(kThreadName);
    ASSERT_GE(before, 0);
    for (int i = 0; i < kWaits; ++i) ASSERT_TRUE(c().sync(Deadline::in(kTimeout)));
    // Each wait used to wake the event thread at its end to hand it the socket back.
    EXPECT_LT(switchesOf(kThreadName) - before, kWaits / 10);
}

TEST_F(X11EventThread, RepliesThatComeBeforeABatchIsCollectedLeaveTheEventThreadAsleep) {
    constexpr int kBatches = 50;
    const long before = switchesOf(kThreadName);
    ASSERT_GE(before, 0);
    for (int i = 0; i < kBatches; ++i) {
        FactBatch batch(c(), 0, {window_}, fact::kTitle | fact::kGeometry, true);
        // Time for the server to answer before anyone asks for the answers.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto& facts = batch.windows(Deadline::in(kTimeout));
        ASSERT_TRUE(facts.front().exists && facts.front().answered);
    }
    // Each batch used to wake the event thread to read its replies off the socket.
    EXPECT_LT(switchesOf(kThreadName) - before, kBatches / 10);
}

TEST_F(X11EventThread, NoEventIsLostAroundTheWaits) {
    // Events that come while no thread waits wake the event thread.
    renameFromElsewhere(3);
    EXPECT_TRUE(heard(3));

    // Events read by a waiter along with its reply are handed to the event thread.
    for (int i = 0; i < 5; ++i) {
        const char name[] = "own";
        xcb_change_property(c().xcb(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        ASSERT_TRUE(c().sync(Deadline::in(kTimeout)));
    }
    EXPECT_TRUE(heard(8));

    // A wait that runs out before its reply came hands over what it read meanwhile.
    {
        xcb_change_property(c().xcb(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "x");
        auto reply = c().await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(c().xcb()), Deadline::in(0));
        EXPECT_NE(reply.status, ReplyStatus::lost);
    }
    EXPECT_TRUE(c().sync(Deadline::in(kTimeout)));
    EXPECT_TRUE(heard(9));

    // Once the waits are over the event thread hears the socket again.
    renameFromElsewhere(4);
    EXPECT_TRUE(heard(13));
}

TEST_F(X11EventThread, AnEventBeingDispatchedStillCountsAsKept) {
    held_ = true;
    renameFromElsewhere(2);
    const auto until = Clock::now() + std::chrono::duration<double>(kTimeout);
    while (dispatching_ == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(dispatching_, 1) << "the event thread never dispatched the change";
    // A reader of what the events tell (the held buttons) would otherwise take the state from
    // before the event as the present one.
    EXPECT_GE(c().keptEvents(), 1u);
    held_ = false;
    EXPECT_TRUE(heard(2));
    EXPECT_EQ(c().keptEvents(), 0u);
}

TEST_F(X11EventThread, AWaitForAConfigureSleepsThroughEventsOfOtherKinds) {
    Connection::ConfigureWatch watch(c(), window_);
    std::atomic<bool> waiting{false};
    int looks = 0;
    // Once the wait has begun: 50 renames, each seen by the server before the next, then a move.
    std::thread elsewhere([&] {
        while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 50; ++i) renameFromElsewhere(1);
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        const std::uint32_t place[] = {40, 30};
        xcb_configure_window(other, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        xcb_disconnect(other);
    });
    const bool moved = watch.waitUntil(
        [&](const std::vector<Connection::ConfigureAnswer>& answers) {
            ++looks;
            waiting = true;
            return !answers.empty();
        },
        Deadline::in(kTimeout));
    elsewhere.join();
    EXPECT_TRUE(moved);
    EXPECT_TRUE(heard(50));
    // Each batch of renames the event thread read used to wake the waiter to look again.
    EXPECT_LT(looks, 5) << looks << " looks";
}

}  // namespace
