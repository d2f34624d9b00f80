// SPDX-License-Identifier: MIT
// SyncRequester.h: asks a running arvelo to answer once it has handled everything that reached
// it before the request and the work that set going is done (its windows docked, frames written
// and read back, state files written), so a test waits for the program instead of for the
// screen to hold still. The request is a client message to arvelo's sync window (docs/x11.md,
// "Sync requests"); the answer comes back to a window of this connection's own.
#pragma once

#include <xcb/xcb.h>

#include <sys/types.h>

#include <cstdint>

namespace e2e {

class SyncRequester {
public:
    enum class Answer {
        settled,    // it answered once its work was done
        unsettled,  // it answered that it stopped waiting for its work
        none,       // no answer within the time given
        noProgram,  // no arvelo of that process has a sync window (not started yet, or ended)
    };

    // Requests go out on `connection` (which this object does not own), answers come back to a
    // window made on it.
    SyncRequester(xcb_connection_t* connection, xcb_window_t root);
    ~SyncRequester();
    SyncRequester(const SyncRequester&) = delete;
    SyncRequester& operator=(const SyncRequester&) = delete;

    // Asks the arvelo of process `pid` and waits at most `seconds` for its answer.
    Answer ask(pid_t pid, double seconds);

private:
    // The sync window of the process among the root's children; 0 when none.
    xcb_window_t syncWindowOf(pid_t pid);
    xcb_atom_t intern(const char* name);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t requester_ = 0;
    xcb_atom_t type_ = 0;
    xcb_atom_t pidAtom_ = 0;
    std::uint32_t serial_ = 0;
    pid_t knownPid_ = 0;
    xcb_window_t known_ = 0;
};

}  // namespace e2e
