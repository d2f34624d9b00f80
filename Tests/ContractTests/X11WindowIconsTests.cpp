// SPDX-License-Identifier: MIT
// Windows' own icons on a real X server with openbox: a window that brings its own picture in
// _NET_WM_ICON is read with it; on a window that brings none openbox writes its default icon
// there, which is no icon of the window's own (the views then take its application's icon).
#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11WindowIcons.h"

#include "Wait.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace {

using platform::x11::Connection;
using platform::x11::Deadline;

// Whether the window carries a _NET_WM_ICON now.
bool hasIcon(Connection& connection, xcb_window_t window) {
    auto reply = connection.await<xcb_get_property_reply_t>(
        xcb_get_property(connection.xcb(), 0, window, connection.ewmh()->_NET_WM_ICON, XCB_ATOM_CARDINAL, 0, 2),
        Deadline::in(1));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.value.get()) > 0;
}

TEST(X11WindowIcons, TheIconOpenboxPutsOnAWindowWithoutOneIsNotTheWindowsOwn) {
    auto dispatch = std::make_shared<platform::qt::QtDispatcher>();
    auto backend = platform::x11::X11Backend::connect(dispatch);
    ASSERT_TRUE(backend) << "no X server to run on (run under scripts/with-xvfb)";
    // The windows' client: a connection of the test's own.
    auto client = Connection::open(nullptr, 2.0);
    ASSERT_TRUE(client);
    xcb_connection_t* c = client->xcb();
    const xcb_atom_t icon = client->ewmh()->_NET_WM_ICON;

    // Two windows of this client's own, mapped for openbox to manage: one with a 16 × 16 picture.
    std::vector<std::uint32_t> own{16, 16};
    own.insert(own.end(), 16 * 16, 0xFF20A040);
    const auto open = [&](const std::vector<std::uint32_t>* picture) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, client->root(), 100, 100, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, client->screen().root_visual, 0, nullptr);
        if (picture)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, icon, XCB_ATOM_CARDINAL, 32,
                                static_cast<std::uint32_t>(picture->size()), picture->data());
        xcb_map_window(c, window);
        xcb_flush(c);
        return window;
    };
    const xcb_window_t withIcon = open(&own);
    const xcb_window_t without = open(nullptr);
    ASSERT_TRUE(e2e::waitUntil(5, [&] { return hasIcon(*client, without); }))
        << "openbox wrote no icon on the window that brought none";

    platform::x11::X11WindowIcons& icons = *backend->windowIcons();
    const auto read = icons.icon(withIcon, 32);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 16);
    EXPECT_EQ(read->argb.front(), 0xFF20A040u);
    EXPECT_FALSE(icons.icon(without, 32)) << "openbox's stand-in was taken for the window's own icon";
}

}  // namespace
