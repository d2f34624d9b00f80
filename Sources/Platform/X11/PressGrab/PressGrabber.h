// SPDX-License-Identifier: MIT
// PressGrabber: the press-grab helper's loop. It owns the synchronous passive button grabs on
// the root that let arvelo's event tap hold a press back, so that only this small process, never
// arvelo, can leave the pointer frozen: every grabbed press is handed to arvelo over the socket
// and let go on arvelo's verdict, or through after the time-out when no verdict came (arvelo
// stopped by SIGSTOP, Ctrl+Z or a debugger, or busy). The releases and drags of a kept press
// go to arvelo too. The loop ends when arvelo's end of the socket closes or the X connection
// fails; the server drops the grabs with the connection.
#pragma once

#include "PressGrabMessage.h"
#include "PressHold.h"

#include <xcb/xcb.h>

namespace platform::x11::pressgrab {

class PressGrabber {
public:
    // `socket`: the helper's end of the socket pair; `timeout`: how long a press waits (seconds).
    PressGrabber(xcb_connection_t* connection, int socket, double timeout);

    // Runs until arvelo's end closes (0) or the X connection fails (1).
    int run();

private:
    void take(const xcb_generic_event_t& event);
    // False once arvelo's end is closed.
    bool readMessages();
    void applyGate(std::uint8_t gate, std::uint32_t serial);
    void release(const PressHold::Step& step);
    // Sends without waiting; false when the message could not go (arvelo does not read).
    bool send(const Message& message);

    xcb_connection_t* c_;
    xcb_window_t root_;
    int socket_;
    PressHold hold_;
};

}  // namespace platform::x11::pressgrab
