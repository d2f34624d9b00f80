// SPDX-License-Identifier: MIT
// DescriptorWatchTests.cpp: the file-descriptor watch on the virtual clock: a reserve is held
// from the start; the open descriptors are looked at within a second of work noted (once for
// all the work of that second) and never while nothing is noted, and once fewer than eight are
// left, or the list cannot even be read, or a connection could not be taken for want of one,
// the reserve is let go and the shortage told once (on the main queue); a look before work
// finds it at once. The start's own limit: raised to the hard one, and the lines said.
#include "Arvelo/Shell/DescriptorWatch.h"

#include "Platform/Sim/VirtualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/resource.h>

using namespace arvelo;

namespace {

constexpr std::size_t kLimit = 100;

TEST(DescriptorWatch, AShortageLetsTheReserveGoAndIsToldOnce) {
    struct Case {
        std::string name;
        std::optional<std::size_t> openLater;  // from 2.5 s on (none: not countable)
        bool ranOut;                           // a connection found none at the second second
        bool work;                             // work is noted at 3 s
        int told;
        double toldBy;  // seconds
    };
    const Case cases[] = {
        {"plenty left", 50, false, true, 0, 0},
        {"eight left", kLimit - DescriptorWatch::kLowWater, false, true, 0, 0},
        {"seven left", kLimit - DescriptorWatch::kLowWater + 1, false, true, 1, 4},
        {"seven left, and no work", kLimit - DescriptorWatch::kLowWater + 1, false, false, 0, 0},
        {"the list cannot be read", std::nullopt, false, true, 1, 4},
        {"a connection found none", 50, true, false, 1, 2},
    };
    for (const Case& c : cases) {
        auto clock = std::make_shared<platform::sim::VirtualClock>();
        int told = 0;
        double toldAt = 0;
        std::optional<std::size_t> open = 40;
        const auto watch = DescriptorWatch::start(
            clock,
            [&] {
                ++told;
                toldAt = clock->elapsed();
            },
            [&] { return open; }, [] { return kLimit; });
        EXPECT_TRUE(watch->holdsReserve()) << c.name;
        clock->advance(2);
        if (c.ranOut) watch->ranOut();
        clock->advance(0.5);
        open = c.openLater;
        clock->advance(0.5);
        if (c.work) watch->noteWork();
        clock->advance(10);
        EXPECT_EQ(told, c.told) << c.name;
        if (c.told) {
            EXPECT_LE(toldAt, c.toldBy) << c.name;
            EXPECT_FALSE(watch->holdsReserve()) << c.name;
        } else {
            EXPECT_TRUE(watch->holdsReserve()) << c.name;
        }
    }
}

// Nothing noted, nothing is scheduled: an idle program is not woken to count. Work noted
// again and again is looked after once a second at most.
TEST(DescriptorWatch, OnlyWorkNotedIsLookedAfterAndAtMostOnceASecond) {
    auto clock = std::make_shared<platform::sim::VirtualClock>();
    int looks = 0;
    const auto watch = DescriptorWatch::start(
        clock, [] {},
        [&] {
            ++looks;
            return std::optional<std::size_t>(40);
        },
        [] { return kLimit; });
    clock->advance(30);
    EXPECT_EQ(looks, 0);
    EXPECT_EQ(clock->nextDueTime(), std::nullopt);

    for (int i = 0; i < 30; ++i) {  // work every 0.1 s for 3 s
        watch->noteWork();
        clock->advance(0.1);
    }
    EXPECT_EQ(looks, 3);
    clock->advance(30);
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(clock->nextDueTime(), std::nullopt);
}

TEST(DescriptorWatch, ALookBeforeWorkFindsALoweredLimitAtOnce) {
    auto clock = std::make_shared<platform::sim::VirtualClock>();
    int told = 0;
    std::size_t limit = kLimit;
    const auto watch = DescriptorWatch::start(
        clock, [&] { ++told; }, [] { return std::optional<std::size_t>(40); }, [&] { return limit; });
    EXPECT_FALSE(watch->shortNow());
    // Another process lowers the limit under it (prlimit).
    limit = 45;
    EXPECT_TRUE(watch->shortNow()) << "between two looks of the clock";
    EXPECT_FALSE(watch->holdsReserve());
    clock->drain();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(watch->shortNow()) << "still, once told";
    clock->advance(5);
    EXPECT_EQ(told, 1);
}

TEST(DescriptorWatch, TheStartRaisesTheSoftLimitToTheHardOne) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 200);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::size_t raised = DescriptorWatch::raiseLimit();
    EXPECT_EQ(raised, before.rlim_max == RLIM_INFINITY ? std::size_t(-1) : std::size_t(before.rlim_max));
    EXPECT_EQ(DescriptorWatch::limit(), raised);
    const auto open = DescriptorWatch::openCount();
    ASSERT_TRUE(open);
    EXPECT_GE(*open, 3u) << "stdin, stdout and stderr at least";
    EXPECT_NE(DescriptorWatch::tooFewToStart(24).find("only 24 file descriptors may be open"), std::string::npos);
}

}  // namespace
