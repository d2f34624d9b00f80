// SPDX-License-Identifier: MIT
// X11Pointer: xcb_query_pointer on the root window.
#include "Platform/X11/X11Pointer.h"

#include "Platform/X11/Monitors.h"
#include "Platform/X11/Pending.h"

namespace platform::x11 {

namespace {
constexpr double kReadTimeout = 0.25;
}  // namespace

arvelo::Point X11Pointer::location() {
    const Deadline deadline = Deadline::in(kReadTimeout);
    auto pointer = connection_->await<xcb_query_pointer_reply_t>(
        xcb_query_pointer(connection_->xcb(), connection_->root()), deadline);
    const auto monitors = readMonitors(*connection_, deadline);
    if (pointer) place_->seen(pointer->root_x, pointer->root_y);
    if (!monitors.empty()) primaryMaxY_.store(monitors.front().frame.maxY(), std::memory_order_relaxed);
    // Unanswered in time: where the pointer was last seen (unknown, not the origin).
    const auto place = place_->last();
    const double primaryMaxY = primaryMaxY_.load(std::memory_order_relaxed);
    if (!place || primaryMaxY <= 0) return {0, 0};
    return flipPoint(*place, primaryMaxY);
}

std::uint32_t X11Pointer::pressedMouseButtons() {
    if (held_) {
        // Events read and not yet told to the held buttons may hold a press or a release: then
        // the server is asked.
        connection_->flush();
        if (connection_->keptEvents() == 0)
            if (const auto buttons = held_->held()) return *buttons;
    }
    xcb_connection_t* c = connection_->xcb();
    const Deadline deadline = Deadline::in(kReadTimeout);
    const Connection::Waiting waiting(*connection_);
    const xcb_query_pointer_cookie_t asked = xcb_query_pointer(c, connection_->root());
    // The button mapping, asked along: the raw events that count from this answer on name
    // buttons before it.
    Pending<xcb_get_pointer_mapping_reply_t> mappingAsked;
    if (held_) mappingAsked = Pending(*connection_, xcb_get_pointer_mapping(c));
    auto pointer = connection_->await<xcb_query_pointer_reply_t>(asked, deadline);
    // An unanswered read cannot tell a released button from a held one: the left button counts
    // as held, so nothing is corrected under a drag the server kept us from seeing.
    if (!pointer) return kLeftMouseButton;
    std::uint32_t buttons = 0;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1) buttons |= kLeftMouseButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_3) buttons |= kRightMouseButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_2) buttons |= kOtherMouseButton;
    if (held_) {
        if (auto mapping = mappingAsked.await(deadline)) {
            const std::uint8_t* map = xcb_get_pointer_mapping_map(mapping.value.get());
            const int length = xcb_get_pointer_mapping_map_length(mapping.value.get());
            const bool identity = length >= 3 && map[0] == 1 && map[1] == 2 && map[2] == 3;
            held_->anchor(buttons, asked.sequence, identity);
        }
    }
    return buttons;
}

}  // namespace platform::x11
