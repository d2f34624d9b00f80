// SPDX-License-Identifier: MIT
// SyncAnswer: answers sync requests once the arranger has nothing of its own still to come, so
// a test or a script waits for the program instead of for the screen to hold still. A request
// reaches it after every event that came before it was handled; it is answered once the
// arranger reads settled twice, a turn of the main queue apart (so work queued by the first
// look's neighbours counts), or with "not settled" after kLongestWait.
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/SyncRequests.h"

#include <functional>
#include <memory>

namespace arvelo {

class SyncAnswer : public std::enable_shared_from_this<SyncAnswer> {
public:
    // How often a waiting request looks again, and how long it waits at most.
    static constexpr platform::Seconds kLookEvery = 0.02;
    static constexpr platform::Seconds kLongestWait = 10;

    // Answers the requests of `requests` (none when null) by `settled`.
    static std::shared_ptr<SyncAnswer> make(std::shared_ptr<platform::SyncRequests> requests,
                                            std::shared_ptr<platform::Dispatcher> dispatch,
                                            std::shared_ptr<platform::Clock> clock, std::function<bool()> settled);
    ~SyncAnswer();
    SyncAnswer(const SyncAnswer&) = delete;
    SyncAnswer& operator=(const SyncAnswer&) = delete;

private:
    SyncAnswer(std::shared_ptr<platform::SyncRequests> requests, std::shared_ptr<platform::Dispatcher> dispatch,
               std::shared_ptr<platform::Clock> clock, std::function<bool()> settled);
    void look(const platform::SyncRequest& request, platform::Seconds deadline);
    void confirm(const platform::SyncRequest& request, platform::Seconds deadline);
    void lookAgain(const platform::SyncRequest& request, platform::Seconds deadline);

    std::shared_ptr<platform::SyncRequests> requests_;
    std::shared_ptr<platform::Dispatcher> dispatch_;
    std::shared_ptr<platform::Clock> clock_;
    std::function<bool()> settled_;
    platform::Subscription subscription_;
};

}  // namespace arvelo
