// SPDX-License-Identifier: MIT
// The pointer's buttons over a real X server: once a query anchored them, reads send no request
// and follow real presses and releases (XTest, through xdotool) from the raw events; with a
// button mapping that is not the identity every read asks the server again.
#include "UserInput.h"
#include "Wait.h"

#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/X11Backend.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kWaitSeconds = 5;

// How many requests the backend's connection sends while `reads` reads of the buttons run.
unsigned requestsDuring(platform::x11::Connection& connection, platform::Pointer& pointer, int reads) {
    const unsigned before = xcb_no_operation(connection.xcb()).sequence;
    for (int i = 0; i < reads; ++i) pointer.pressedMouseButtons();
    return xcb_no_operation(connection.xcb()).sequence - before - 1;
}

// Sets the pointer's button mapping of the first three buttons from a connection of its own (as
// xmodmap would); the others keep theirs.
void mapButtons(const std::array<std::uint8_t, 3>& first) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_get_pointer_mapping_reply_t* current = xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr);
    ASSERT_TRUE(current);
    std::vector<std::uint8_t> map(xcb_get_pointer_mapping_map(current),
                                  xcb_get_pointer_mapping_map(current) + xcb_get_pointer_mapping_map_length(current));
    std::free(current);
    ASSERT_GE(map.size(), first.size());
    std::copy(first.begin(), first.end(), map.begin());
    xcb_set_pointer_mapping_reply_t* set = xcb_set_pointer_mapping_reply(
        c, xcb_set_pointer_mapping(c, static_cast<std::uint8_t>(map.size()), map.data()), nullptr);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);
    std::free(set);
    xcb_disconnect(c);
}

TEST(X11HeldButtons, ReadsAfterTheFirstSendNothingAndFollowRealPresses) {
    auto dispatch = std::make_shared<platform::qt::QtDispatcher>();
    const auto backend = platform::x11::X11Backend::connect(dispatch);
    ASSERT_TRUE(backend) << "no X server to run on (run under scripts/with-xvfb)";
    ASSERT_TRUE(backend->rawInput()) << "the X server has no XInput 2.1";
    platform::Services services;
    backend->fill(services);
    platform::Pointer& pointer = *services.pointer;

    // Events read off the socket and not yet told to the held buttons may hold a press or a
    // release, so a read asks the server while the event thread has any: the reads are counted
    // once it has told them all (on a loaded machine it may still be busy with the start's).
    const auto caughtUp = [&] { return backend->connection().keptEvents() == 0; };
    EXPECT_EQ(pointer.pressedMouseButtons(), 0u);
    ASSERT_TRUE(e2e::waitUntil(kWaitSeconds, caughtUp));
    // Each read used to be a query of the pointer.
    EXPECT_EQ(requestsDuring(backend->connection(), pointer, 20), 0u);

    ASSERT_TRUE(e2e::xdotool({"mousedown", "1"}));
    EXPECT_TRUE(e2e::waitUntil(kWaitSeconds, [&] { return pointer.leftButtonDown(); }));
    ASSERT_TRUE(e2e::xdotool({"mouseup", "1"}));
    EXPECT_TRUE(e2e::waitUntil(kWaitSeconds, [&] { return pointer.pressedMouseButtons() == 0; }));
    ASSERT_TRUE(e2e::xdotool({"mousedown", "3"}));
    EXPECT_TRUE(
        e2e::waitUntil(kWaitSeconds, [&] { return pointer.pressedMouseButtons() == platform::kRightMouseButton; }));
    ASSERT_TRUE(e2e::xdotool({"mouseup", "3"}));
    EXPECT_TRUE(e2e::waitUntil(kWaitSeconds, [&] { return pointer.pressedMouseButtons() == 0; }));
    ASSERT_TRUE(e2e::waitUntil(kWaitSeconds, caughtUp));
    EXPECT_EQ(requestsDuring(backend->connection(), pointer, 20), 0u);

    // Swapped buttons: the raw events name them before the mapping, so every read asks.
    mapButtons({3, 2, 1});
    EXPECT_TRUE(e2e::waitUntil(kWaitSeconds, [&] { return requestsDuring(backend->connection(), pointer, 3) >= 3; }));
    EXPECT_GE(requestsDuring(backend->connection(), pointer, 5), 5u);
    mapButtons({1, 2, 3});
    EXPECT_TRUE(e2e::waitUntil(kWaitSeconds, [&] { return requestsDuring(backend->connection(), pointer, 3) == 0; }));
}

}  // namespace
