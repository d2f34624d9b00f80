// SPDX-License-Identifier: MIT
// SyncAnswer.cpp: each request looks at the arranger until it is settled, then answers.
#include "Arvelo/Commands/SyncAnswer.h"

namespace arvelo {

std::shared_ptr<SyncAnswer> SyncAnswer::make(std::shared_ptr<platform::SyncRequests> requests,
                                             std::shared_ptr<platform::Dispatcher> dispatch,
                                             std::shared_ptr<platform::Clock> clock, std::function<bool()> settled) {
    std::shared_ptr<SyncAnswer> answer(
        new SyncAnswer(requests, std::move(dispatch), std::move(clock), std::move(settled)));
    if (requests) {
        answer->subscription_ =
            requests->didAsk.connect([weak = std::weak_ptr<SyncAnswer>(answer)](const platform::SyncRequest& request) {
                if (const auto self = weak.lock()) self->look(request, self->clock_->uptime() + kLongestWait);
            });
    }
    return answer;
}

SyncAnswer::SyncAnswer(std::shared_ptr<platform::SyncRequests> requests, std::shared_ptr<platform::Dispatcher> dispatch,
                       std::shared_ptr<platform::Clock> clock, std::function<bool()> settled)
    : requests_(std::move(requests)),
      dispatch_(std::move(dispatch)),
      clock_(std::move(clock)),
      settled_(std::move(settled)) {}

SyncAnswer::~SyncAnswer() = default;

void SyncAnswer::look(const platform::SyncRequest& request, platform::Seconds deadline) {
    if (!settled_()) return lookAgain(request, deadline);
    dispatch_->async([weak = weak_from_this(), request, deadline] {
        if (const auto self = weak.lock()) self->confirm(request, deadline);
    });
}

void SyncAnswer::confirm(const platform::SyncRequest& request, platform::Seconds deadline) {
    if (settled_())
        requests_->answer(request, true);
    else
        lookAgain(request, deadline);
}

void SyncAnswer::lookAgain(const platform::SyncRequest& request, platform::Seconds deadline) {
    if (clock_->uptime() >= deadline) return requests_->answer(request, false);
    dispatch_->after(kLookEvery, [weak = weak_from_this(), request, deadline] {
        if (const auto self = weak.lock()) self->look(request, deadline);
    });
}

}  // namespace arvelo
