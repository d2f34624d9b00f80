// SPDX-License-Identifier: MIT
// HandshakeRetry: the next try scheduled on the main thread, asked on a background queue (the
// handshake's waits block), and the answer handed back to the main thread.
#include "Platform/X11/HandshakeRetry.h"

namespace platform::x11 {

std::shared_ptr<HandshakeRetry> HandshakeRetry::start(std::shared_ptr<Dispatcher> dispatch, Ask ask,
                                                      Answered answered) {
    std::shared_ptr<HandshakeRetry> retry(new HandshakeRetry(std::move(dispatch), std::move(ask), std::move(answered)));
    retry->scheduleNext();
    return retry;
}

HandshakeRetry::HandshakeRetry(std::shared_ptr<Dispatcher> dispatch, Ask ask, Answered answered)
    : dispatch_(std::move(dispatch)),
      queue_(dispatch_->makeSerialQueue("org.vomira.Arvelo.input-handshake")),
      ask_(std::move(ask)),
      answered_(std::move(answered)) {}

HandshakeRetry::~HandshakeRetry() { next_.invalidate(); }

void HandshakeRetry::scheduleNext() {
    next_ = dispatch_->after(kInterval, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, ask = self->ask_, dispatch = self->dispatch_] {
            const RawInput::Answer answer = ask(kTimeout);
            dispatch->async([weak, answer] {
                if (auto self = weak.lock()) self->heard(answer);
            });
        });
    });
}

void HandshakeRetry::heard(RawInput::Answer answer) {
    if (answer == RawInput::Answer::unknown) {
        scheduleNext();
        return;
    }
    if (answered_) std::exchange(answered_, {})(answer);
}

}  // namespace platform::x11
