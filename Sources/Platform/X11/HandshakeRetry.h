// SPDX-License-Identifier: MIT
// HandshakeRetry: the XInput2 handshake asked again while the X server leaves it unanswered. A
// handshake that runs out of time says nothing about the server's extensions (a busy server
// answers late), so the question stays open: it is asked again every 2 s on a background queue,
// each time waiting up to 5 s, until the server answers either way; the answer is told once, on
// the main thread. Dropping the retry ends it.
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/X11/RawInput.h"

#include <functional>
#include <memory>

namespace platform::x11 {

class HandshakeRetry : public std::enable_shared_from_this<HandshakeRetry> {
public:
    // Asks once, waiting at most `timeout` seconds; runs on a background queue.
    using Ask = std::function<RawInput::Answer(double timeout)>;
    // Told the answer (on or absent), on the main thread.
    using Answered = std::function<void(RawInput::Answer)>;

    static constexpr double kInterval = 2.0;
    static constexpr double kTimeout = 5.0;

    static std::shared_ptr<HandshakeRetry> start(std::shared_ptr<Dispatcher> dispatch, Ask ask, Answered answered);
    ~HandshakeRetry();
    HandshakeRetry(const HandshakeRetry&) = delete;
    HandshakeRetry& operator=(const HandshakeRetry&) = delete;

private:
    HandshakeRetry(std::shared_ptr<Dispatcher> dispatch, Ask ask, Answered answered);
    void scheduleNext();                  // main thread
    void heard(RawInput::Answer answer);  // main thread

    std::shared_ptr<Dispatcher> dispatch_;
    std::shared_ptr<SerialQueue> queue_;
    Ask ask_;
    Answered answered_;
    TimerHandle next_;
};

}  // namespace platform::x11
