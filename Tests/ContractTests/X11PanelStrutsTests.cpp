// SPDX-License-Identifier: MIT
// Struts of a panel the window manager does not frame (an override-redirect child of the root,
// such as a desktop's own taskbar) over a real X server: the screens' visible frame leaves out
// its room as soon as it is mapped, follows its strut's changes, and gets the room back when it
// is unmapped or destroyed; mapped again, it takes its room again.
#include "ContractDesktop.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace contract {
namespace {

constexpr double kSeconds = 5;

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

TEST(X11PanelStruts, AnUnframedPanelsStrutIsFollowedAsItComesChangesAndGoes) {
    const auto desktop = makeX11Desktop();
    ASSERT_TRUE(desktop) << "no X server to run on (run under scripts/with-xvfb)";
    platform::Screens& screens = *desktop->services.screens;
    const arvelo::Rect before = screens.screens().front().visibleFrame;

    // The panel on a connection of its own, along the top of the screen (the tray is along
    // the bottom).
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t partial = atomNamed(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_window_t panel = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, s->root, 0, 0, s->width_in_pixels, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    const auto reserve = [&](std::uint32_t top) {
        const std::array<std::uint32_t, 12> strut{0, 0, top, 0, 0, 0, 0, 0, 0, s->width_in_pixels - 1u, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, partial, XCB_ATOM_CARDINAL, 32, 12, strut.data());
        xcb_flush(c);
    };
    const auto visibleHeightBecomes = [&](std::uint32_t height) {
        return e2e::waitWithEvents(kSeconds, [&] { return screens.screens().front().visibleFrame.height == height; });
    };

    struct Step {
        const char* what;
        std::function<void()> happen;
        std::uint32_t reserved;
    };
    const Step steps[] = {
        {"mapped with a strut",
         [&] {
             reserve(40);
             xcb_map_window(c, panel);
             xcb_flush(c);
         },
         40},
        {"its strut grown", [&] { reserve(60); }, 60},
        {"unmapped",
         [&] {
             xcb_unmap_window(c, panel);
             xcb_flush(c);
         },
         0},
        {"mapped again",
         [&] {
             xcb_map_window(c, panel);
             xcb_flush(c);
         },
         60},
        {"its strut changed while unmapped",
         [&] {
             xcb_unmap_window(c, panel);
             reserve(30);
             xcb_map_window(c, panel);
             xcb_flush(c);
         },
         30},
        {"destroyed",
         [&] {
             xcb_destroy_window(c, panel);
             xcb_flush(c);
         },
         0},
    };
    for (const Step& step : steps) {
        step.happen();
        EXPECT_TRUE(visibleHeightBecomes(before.height - step.reserved))
            << step.what << ": visible height " << screens.screens().front().visibleFrame.height << ", expected "
            << before.height - step.reserved;
    }
    xcb_disconnect(c);
}

}  // namespace
}  // namespace contract
