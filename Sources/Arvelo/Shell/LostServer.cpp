// SPDX-License-Identifier: MIT
// LostServer.cpp: Xlib's I/O error handler replaced by one that says which X server went away.
#include "Arvelo/Shell/LostServer.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace arvelo {

namespace {

// Written once before any X connection exists; read only by the handler.
char gMessage[512] = "arvelo: lost the connection to the X server.\n";

int endProgram(Display*) {
    std::fputs(gMessage, stderr);
    std::fflush(stderr);
    // As Xlib's own handler ends it; the windows cannot be put back without the server, the next
    // start does that from the recovery file.
    std::exit(1);
}

}  // namespace

std::string lostServerMessage(const std::string& display) {
    return "lost the connection to the X server of display " + display +
           " (it ended or stopped answering); windows are put back at the next start.";
}

void endOnLostXlibConnection(const std::string& display) {
    std::snprintf(gMessage, sizeof gMessage, "arvelo: %s\n", lostServerMessage(display).c_str());
    XSetIOErrorHandler(endProgram);
}

}  // namespace arvelo
