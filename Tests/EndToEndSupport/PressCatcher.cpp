// SPDX-License-Identifier: MIT
// PressCatcher.cpp: the catching window and its count of presses.
#include "PressCatcher.h"

#include <cstdint>
#include <cstdlib>

namespace e2e {

PressCatcher::PressCatcher(int x, int y, int side) {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {screen->white_pixel, 1,
                                    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(side), std::uint16_t(side), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_, window_);
    // A round trip: the window is shown once this returns.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

PressCatcher::~PressCatcher() {
    if (c_) xcb_disconnect(c_);
}

int PressCatcher::shiftPresses() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (press->event == window_ && (press->state & XCB_MOD_MASK_SHIFT)) ++shiftPresses_;
        }
        std::free(event);
    }
    return shiftPresses_;
}

}  // namespace e2e
