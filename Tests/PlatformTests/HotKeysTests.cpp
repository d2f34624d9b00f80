// SPDX-License-Identifier: MIT
// HotKeysTests.cpp: the hot-key service on the simulated desktop: registration statuses, the
// handler chain that lets two owners' keys share the keyboard, and releasing keys.
#include "Platform/Sim/Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Two parts of the program, each registering keys of its own.
constexpr std::uint32_t kArranger = 1;
constexpr std::uint32_t kKit = 2;

// A handler that takes presses of its owner's keys and passes the others on, recording both.
HotKeys::Handler ownerHandler(std::uint32_t owner, std::vector<std::string>& seen) {
    return [owner, &seen](HotKeyID identity) {
        const bool mine = identity.owner == owner;
        seen.push_back((owner == kArranger ? "arranger:" : "kit:") + std::to_string(identity.id) +
                       (mine ? "" : " declined"));
        return mine ? kStatusOK : kStatusNotHandled;
    };
}

TEST(HotKeys, TwoOwnersShareTheKeyboardThroughDeclines) {
    sim::Desktop desktop;
    HotKeys& keys = *desktop.services().hotKeys;
    std::vector<std::string> seen;
    keys.installHandler(ownerHandler(kArranger, seen));
    keys.installHandler(ownerHandler(kKit, seen));

    HotKeyRef arranger = 0, kit = 0;
    ASSERT_EQ(keys.registerHotKey(49, 0x1800, {kArranger, 1}, arranger), kStatusOK);
    ASSERT_EQ(keys.registerHotKey(35, 0x900, {kKit, 1}, kit), kStatusOK);
    EXPECT_NE(arranger, 0u);
    EXPECT_NE(kit, arranger);

    EXPECT_TRUE(desktop.hotKeys().press(49, 0x1800));
    EXPECT_TRUE(desktop.hotKeys().press(35, 0x900));
    // The most recently installed handler is asked first and declines the other's key.
    EXPECT_EQ(seen, (std::vector<std::string>{"kit:1 declined", "arranger:1", "kit:1"}));
}

TEST(HotKeys, TakenCombinationsFailAndLeaveTheRestWorking) {
    sim::Desktop desktop;
    HotKeys& keys = *desktop.services().hotKeys;
    desktop.hotKeys().occupy(49, 0x1800);

    HotKeyRef ref = 99;
    EXPECT_EQ(keys.registerHotKey(49, 0x1800, {kArranger, 1}, ref), kStatusKeyTaken);
    EXPECT_EQ(ref, 0u);
    ASSERT_EQ(keys.registerHotKey(125, 0x1800, {kArranger, 2}, ref), kStatusOK);
    // The same combination twice in this program is refused too, whatever the identity.
    HotKeyRef again = 0;
    EXPECT_EQ(keys.registerHotKey(125, 0x1800, {kKit, 9}, again), kStatusKeyTaken);
    EXPECT_EQ(keys.registrations().size(), 1u);

    std::vector<std::string> seen;
    keys.installHandler(ownerHandler(kArranger, seen));
    EXPECT_FALSE(desktop.hotKeys().press(49, 0x1800));  // reaches the other application
    EXPECT_TRUE(desktop.hotKeys().press(125, 0x1800));
    EXPECT_EQ(seen, (std::vector<std::string>{"arranger:2"}));
}

TEST(HotKeys, UnregisteredKeysAndRemovedHandlersNoLongerSeePresses) {
    sim::Desktop desktop;
    HotKeys& keys = *desktop.services().hotKeys;
    std::vector<std::string> seen;
    const HotKeyHandlerRef handler = keys.installHandler(ownerHandler(kArranger, seen));
    HotKeyRef w = 0, space = 0;
    ASSERT_EQ(keys.registerHotKey(13, 0x1800, {kArranger, 7}, w), kStatusOK);
    ASSERT_EQ(keys.registerHotKey(49, 0x1800, {kArranger, 1}, space), kStatusOK);

    EXPECT_EQ(keys.unregisterHotKey(w), kStatusOK);
    EXPECT_EQ(keys.unregisterHotKey(w), kStatusInvalidKey);
    EXPECT_FALSE(desktop.hotKeys().holds(13, 0x1800));
    EXPECT_FALSE(desktop.hotKeys().press(13, 0x1800));

    // A released combination can be taken again.
    ASSERT_EQ(keys.registerHotKey(13, 0x1800, {kArranger, 7}, w), kStatusOK);

    keys.removeHandler(handler);
    EXPECT_TRUE(desktop.hotKeys().press(49, 0x1800));
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace platform
