// SPDX-License-Identifier: MIT
// The root's children kept between reads of the screens: a child read once is known until an
// event says its strut or map state may have changed, a map or unmap of a child read before
// keeps its strut, only a change that may change the reserved room moves the count readers
// keep their screens by (a child that reserved nothing leaves without moving it), a child whose facts changed while it was being read is not stored, and
// windows that are no longer children are forgotten.
#include "Platform/X11/RootChildStruts.h"

#include "Platform/X11/Monitors.h"

#include <functional>
#include <gtest/gtest.h>

namespace platform::x11 {
namespace {

constexpr xcb_window_t kRoot = 1;
constexpr xcb_window_t kPanel = 0x400001;
constexpr xcb_window_t kFrame = 0x400002;
constexpr xcb_atom_t kStrutPartial = 300;
constexpr xcb_atom_t kStrut = 301;
constexpr xcb_atom_t kTitle = 39;

const Strut kBottom = {0, 0, 0, 30};

class RootChildStrutsTest : public testing::Test {
protected:
    RootChildStruts kept_{kRoot, kStrutPartial, kStrut};

    void property(xcb_window_t window, xcb_atom_t atom) {
        xcb_property_notify_event_t e{};
        e.response_type = XCB_PROPERTY_NOTIFY;
        e.window = window;
        e.atom = atom;
        kept_.take(reinterpret_cast<const xcb_generic_event_t&>(e));
    }
    // Map, unmap and reparent notifications start alike: the window told, then the window.
    void structure(std::uint8_t type, xcb_window_t told, xcb_window_t window) {
        xcb_map_notify_event_t e{};
        e.response_type = type;
        e.event = told;
        e.window = window;
        kept_.take(reinterpret_cast<const xcb_generic_event_t&>(e));
    }
    void destroyed(xcb_window_t window) {
        xcb_destroy_notify_event_t e{};
        e.response_type = XCB_DESTROY_NOTIFY;
        e.event = kRoot;
        e.window = window;
        kept_.take(reinterpret_cast<const xcb_generic_event_t&>(e));
    }
    std::optional<RootChildStruts::Child> known(xcb_window_t window) const { return kept_.known({window}).front(); }
};

TEST_F(RootChildStrutsTest, AChildIsKnownUntilAnEventSaysItsStrutOrMapStateMayHaveChanged) {
    struct Case {
        const char* what;
        std::function<void()> happen;
        bool stillKnown;
        bool viewable;  // when still known
        bool moves;     // the count of room changes readers keep their screens by
    };
    const Case cases[] = {
        {"its title changed", [&] { property(kPanel, kTitle); }, true, true, false},
        {"another window's strut changed", [&] { property(kFrame, kStrutPartial); }, true, true, true},
        {"a window inside a frame was mapped", [&] { structure(XCB_MAP_NOTIFY, kFrame, kPanel); }, true, true, false},
        {"its partial strut changed", [&] { property(kPanel, kStrutPartial); }, false, false, true},
        {"its plain strut changed", [&] { property(kPanel, kStrut); }, false, false, true},
        {"it was unmapped", [&] { structure(XCB_UNMAP_NOTIFY, kRoot, kPanel); }, true, false, true},
        {"it was reparented", [&] { structure(XCB_REPARENT_NOTIFY, kRoot, kPanel); }, false, false, true},
        {"it was destroyed", [&] { destroyed(kPanel); }, false, false, true},
    };
    for (const Case& c : cases) {
        kept_.store(kPanel, {true, kBottom}, kept_.changes());
        ASSERT_TRUE(known(kPanel)) << c.what;
        const std::uint64_t before = kept_.roomChanges();
        c.happen();
        const auto after = known(kPanel);
        EXPECT_EQ(after.has_value(), c.stillKnown) << c.what;
        if (after) {
            EXPECT_EQ(after->viewable, c.viewable) << c.what;
            EXPECT_EQ(after->strut, c.viewable ? kBottom : Strut{}) << c.what;
        }
        EXPECT_EQ(kept_.roomChanges() != before, c.moves) << c.what;
    }
}

TEST_F(RootChildStrutsTest, AMappedAgainChildKeepsTheStrutItsEventsKeptExact) {
    kept_.store(kPanel, {true, kBottom}, kept_.changes());
    structure(XCB_UNMAP_NOTIFY, kRoot, kPanel);
    EXPECT_FALSE(known(kPanel)->viewable);
    structure(XCB_MAP_NOTIFY, kRoot, kPanel);
    ASSERT_TRUE(known(kPanel));
    EXPECT_EQ(known(kPanel)->strut, kBottom);

    // Its strut changed while unmapped: mapped again, it is read again.
    structure(XCB_UNMAP_NOTIFY, kRoot, kPanel);
    property(kPanel, kStrutPartial);
    EXPECT_FALSE(known(kPanel)->viewable);  // an unmapped child reserves nothing
    structure(XCB_MAP_NOTIFY, kRoot, kPanel);
    EXPECT_FALSE(known(kPanel));

    // A child never read and mapped is read.
    structure(XCB_MAP_NOTIFY, kRoot, kFrame);
    EXPECT_FALSE(known(kFrame));
}

TEST_F(RootChildStrutsTest, ChildrenKnownToReserveNoneComeAndGoWithoutChangingTheRoom) {
    kept_.store(kFrame, {true, {}}, kept_.changes());
    const std::uint64_t before = kept_.roomChanges();
    structure(XCB_UNMAP_NOTIFY, kRoot, kFrame);
    structure(XCB_MAP_NOTIFY, kRoot, kFrame);
    destroyed(kFrame);
    EXPECT_EQ(kept_.roomChanges(), before);

    // A strut set on one, or a child never read mapped, may change it.
    kept_.store(kFrame, {true, {}}, kept_.changes());
    property(kFrame, kStrutPartial);
    EXPECT_NE(kept_.roomChanges(), before);
    const std::uint64_t after = kept_.roomChanges();
    structure(XCB_MAP_NOTIFY, kRoot, kPanel);
    EXPECT_NE(kept_.roomChanges(), after);
}

TEST_F(RootChildStrutsTest, ChildrenThatReservedNothingLeaveWithoutChangingTheRoom) {
    struct Case {
        const char* what;
        std::function<void()> before;  // what was known of the child
        std::function<void()> leave;
        bool moves;
    };
    const auto unmapped = [&] { structure(XCB_UNMAP_NOTIFY, kRoot, kPanel); };
    const auto reparented = [&] { structure(XCB_REPARENT_NOTIFY, kRoot, kPanel); };
    const auto gone = [&] { destroyed(kPanel); };
    const auto neverSeen = [] {};
    const auto readUnmapped = [&] { kept_.store(kPanel, {false, kBottom}, kept_.changes()); };
    const auto readWithStrut = [&] { kept_.store(kPanel, {true, kBottom}, kept_.changes()); };
    const auto mappedUnread = [&] { structure(XCB_MAP_NOTIFY, kRoot, kPanel); };
    const Case cases[] = {
        {"a new client taken into a frame", neverSeen, reparented, false},
        {"a window never seen mapped, destroyed", neverSeen, gone, false},
        {"a window never seen mapped, unmapped", neverSeen, unmapped, false},
        {"a child read unmapped, destroyed", readUnmapped, gone, false},
        {"a child read unmapped, reparented", readUnmapped, reparented, false},
        {"a child with a strut, destroyed", readWithStrut, gone, true},
        {"a child with a strut, reparented", readWithStrut, reparented, true},
        {"a child mapped and not read yet, destroyed", mappedUnread, gone, true},
    };
    for (const Case& c : cases) {
        kept_.keepOnly({});
        c.before();
        const std::uint64_t before = kept_.roomChanges();
        c.leave();
        EXPECT_EQ(kept_.roomChanges() != before, c.moves) << c.what;
        // Whatever it was, it is read afresh should it come back.
        EXPECT_FALSE(known(kPanel) && known(kPanel)->viewable) << c.what;
    }
}

TEST_F(RootChildStrutsTest, WhatChangedWhileItWasBeingReadIsNotStored) {
    const std::uint64_t asked = kept_.changes();
    property(kPanel, kStrutPartial);
    kept_.store(kPanel, {true, kBottom}, asked);
    EXPECT_FALSE(known(kPanel));
    kept_.store(kPanel, {true, kBottom}, kept_.changes());
    EXPECT_TRUE(known(kPanel));

    // Another child's change does not hold this one back.
    const std::uint64_t askedAgain = kept_.changes();
    structure(XCB_MAP_NOTIFY, kRoot, kPanel);
    kept_.store(kFrame, {true, {}}, askedAgain);
    EXPECT_TRUE(known(kFrame));
}

TEST_F(RootChildStrutsTest, WindowsNoLongerChildrenAreForgotten) {
    kept_.store(kPanel, {true, kBottom}, kept_.changes());
    kept_.store(kFrame, {true, {}}, kept_.changes());
    kept_.keepOnly({kFrame});
    EXPECT_FALSE(known(kPanel));
    EXPECT_TRUE(known(kFrame));
}

}  // namespace
}  // namespace platform::x11
