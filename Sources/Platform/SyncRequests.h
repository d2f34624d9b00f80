// SPDX-License-Identifier: MIT
// SyncRequests.h: requests from a test or a script to hear back once this program has handled
// everything that reached it before the request, and answering them. The program answers a
// request when the work that handling started is done. Main thread only.
#pragma once

#include "Platform/Signal.h"

#include <cstdint>

namespace platform {

struct SyncRequest {
    std::uint32_t requester = 0;  // where the answer goes (on X11, a window of the requester's)
    std::uint32_t serial = 0;     // the requester's number for the request, given back with the answer
    friend bool operator==(const SyncRequest&, const SyncRequest&) = default;
};

class SyncRequests {
public:
    virtual ~SyncRequests() = default;
    // A request, told once every event that reached the program before it has been handled
    // and what that handling queued on the main thread has run.
    Signal<const SyncRequest&> didAsk;
    // Answers the request: `settled` false when the program stopped waiting for its own work.
    virtual void answer(const SyncRequest& request, bool settled) = 0;
};

}  // namespace platform
