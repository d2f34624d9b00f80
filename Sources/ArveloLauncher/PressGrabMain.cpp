// SPDX-License-Identifier: MIT
// PressGrabMain.cpp: the program entry of `arvelo-press-grab`, the helper arvelo starts to hold
// its event tap's button grabs (docs/input-tap.md). It is started by arvelo alone: its end of
// the socket pair on descriptor 3; its arguments are the display (empty: $DISPLAY) and how long
// a grabbed press waits for arvelo's verdict before it goes through (milliseconds).
#include "PressGrabber.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
    using namespace platform::x11::pressgrab;
    struct stat socketStat {};
    if (argc != 3 || ::fstat(kHelperSocket, &socketStat) != 0 || !S_ISSOCK(socketStat.st_mode)) {
        std::fprintf(stderr, "arvelo-press-grab is started by arvelo only\n");
        return 2;
    }
    const long milliseconds = std::strtol(argv[2], nullptr, 10);
    if (milliseconds <= 0 || milliseconds > 5000) {
        std::fprintf(stderr, "arvelo-press-grab: the time-out must lie between 1 and 5000 ms\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const char* display = argv[1][0] ? argv[1] : nullptr;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "arvelo-press-grab: cannot reach the X server\n");
        return 1;
    }
    PressGrabber grabber(connection, kHelperSocket, double(milliseconds) / 1000);
    const int status = grabber.run();
    xcb_disconnect(connection);
    return status;
}
