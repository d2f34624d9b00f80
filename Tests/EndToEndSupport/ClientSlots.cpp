// SPDX-License-Identifier: MIT
#include "ClientSlots.h"

#include <cstdlib>

namespace e2e {
namespace {

bool holds(xcb_connection_t* c, std::uint32_t id) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    return (id & ~setup->resource_id_mask) == setup->resource_id_base;
}

void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

ClientSlots::~ClientSlots() {
    for (xcb_connection_t* c : held_) xcb_disconnect(c);
}

xcb_connection_t* ClientSlots::connectInto(std::uint32_t id, int tries) {
    for (int i = 0; i < tries; ++i) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        if (holds(c, id)) return c;
        held_.push_back(c);
    }
    return nullptr;
}

bool ClientSlots::freeFor(std::uint32_t id, int tries) {
    xcb_connection_t* c = connectInto(id, tries);
    if (!c) return false;
    // A connection to wait on, in a slot above the range's.
    if (held_.empty()) held_.push_back(xcb_connect(nullptr, nullptr));
    xcb_disconnect(c);
    // The server has read the closing by the time it answers a request sent after it (it
    // handles a closed connection in the pass that finds it closed); callers check the ids.
    roundTrip(held_.back());
    return true;
}

}  // namespace e2e
