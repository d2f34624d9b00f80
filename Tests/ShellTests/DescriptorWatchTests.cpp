// SPDX-License-Identifier: MIT
// DescriptorWatchTests.cpp: the file-descriptor watch on the virtual clock: a reserve is held
// from the start; the open descriptors are looked at every second, and once fewer than eight
// are left, or the list cannot even be read, or a connection could not be taken for want of
// one, the reserve is let go and the shortage told once (on the main queue); a look before work
// finds it at once. The start's own
// limit: raised to the hard one, and the lines said.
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
        std::optional<std::size_t> openLater;  // from the third second on (none: not countable)
        bool ranOut;                           // a connection found none at the second second
        int told;
        double toldBy;  // seconds
    };
    const Case cases[] = {
        {"plenty left", 50, false, 0, 0},
        {"eight left", kLimit - DescriptorWatch::kLowWater, false, 0, 0},
        {"seven left", kLimit - DescriptorWatch::kLowWater + 1, false, 1, 3},
        {"the list cannot be read", std::nullopt, false, 1, 3},
        {"a connection found none", 50, true, 1, 2},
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
