// SPDX-License-Identifier: MIT
// LostServer.cpp: Xlib's I/O error handler replaced by one that says which X server went away.
#include "Arvelo/Shell/LostServer.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace arvelo {

namespace {

// Written once before any X connection exists; read only by the handler.
char gMessage[512] = "arvelo: lost the connection to the X server.\n";

// Whether the line is being said (1) or has been said (2).
std::atomic<int> gSaying{0};

int endProgram(Display*) {
    // Xlib may call this again, from another thread or from the exit's own teardown; a later
    // call ends the program at once.
    if (!sayLostServer()) std::_Exit(1);
    // As Xlib's own handler ends it; the windows cannot be put back without the server, the next
    // start does that from the recovery file.
    std::exit(1);
}

}  // namespace

std::string lostServerMessage(const std::string& display) {
    return "lost the connection to the X server of display " + display +
           " (it ended or stopped answering); windows are put back at the next start.";
}

const char* lostServerLine() { return gMessage; }

bool sayLostServer() {
    int none = 0;
    if (!gSaying.compare_exchange_strong(none, 1)) {
        while (gSaying.load() != 2) std::this_thread::yield();
        return false;
    }
    std::fputs(gMessage, stderr);
    std::fflush(stderr);
    gSaying = 2;
    return true;
}

void endOnLostXlibConnection(const std::string& display) {
    std::snprintf(gMessage, sizeof gMessage, "arvelo: %s\n", lostServerMessage(display).c_str());
    XSetIOErrorHandler(endProgram);
}

}  // namespace arvelo
