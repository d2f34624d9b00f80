// SPDX-License-Identifier: MIT
// LostServer.h: the one line the program says when its X server goes away under the Xlib
// connection Qt keeps (Xlib's own handler would print only "XIO: fatal IO error" and exit).
#pragma once

#include <string>

namespace arvelo {

// The line, for display `display`.
std::string lostServerMessage(const std::string& display);

// Makes a broken Xlib connection end the program with that line on stderr and exit status 1.
// Installed before Qt connects and again once it has (Qt sets a handler of its own meanwhile).
void endOnLostXlibConnection(const std::string& display);

// Says the line on stderr, once whoever finds the server gone first (Qt, Xlib, the backend,
// from any thread). True when this call said it; a call while another says it returns once it
// has been said.
bool sayLostServer();

// The line as endOnLostXlibConnection last set it, ending in a newline; safe to read in a
// signal handler.
const char* lostServerLine();

}  // namespace arvelo
