// SPDX-License-Identifier: MIT
// ClientSlots.h: the X server gives a client that connects the lowest free client slot, and
// with the slot the range of resource ids the slot's last client had. ClientSlots holds
// connections in the free slots below the one whose range holds a closed client's id, so that
// the next client to connect is certain to get that range (and, making its resources in the
// same order, the closed client's ids).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace e2e {

class ClientSlots {
public:
    ClientSlots() = default;
    // Closes every connection it holds.
    ~ClientSlots();
    ClientSlots(const ClientSlots&) = delete;
    ClientSlots& operator=(const ClientSlots&) = delete;

    // Connects until a connection gets the range that holds `id`, holding those that get a
    // slot below it: that connection is answered, for the caller to use and close. Null when
    // none got it within `tries` connections (the slot is not free, or the server gives ranges
    // out otherwise).
    xcb_connection_t* connectInto(std::uint32_t id, int tries = 256);
    // The same, but the connection that got the range is closed again, and the server has
    // taken the closing in: the next client that connects gets the range. False when no
    // connection got it.
    bool freeFor(std::uint32_t id, int tries = 256);

private:
    std::vector<xcb_connection_t*> held_;
};

}  // namespace e2e
