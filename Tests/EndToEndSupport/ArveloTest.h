// SPDX-License-Identifier: MIT
// ArveloTest.h: the set-up every end-to-end test of the real arvelo program shares: a session
// on the X desktop the test runs on (the test is skipped without one), its probe connected and
// its home ready, and $ARVELO naming the program under test.
#pragma once

#include "ArveloSession.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {

// The window map's switch turned on in the user defaults (ArveloTest's `defaults`).
inline constexpr const char* kWindowMapOn = R"("windowMapEnabled": true)";

class ArveloTest : public ::testing::Test {
protected:
    // `home`: the name of the session's home folder; `arvelo`: the program under test (none:
    // $ARVELO as the test's environment names it); `defaults`: user defaults of the test's
    // own (ArveloHome::writeDefaults).
    explicit ArveloTest(const std::string& home, std::string arvelo = {}, std::string defaults = {})
        : session(home), arvelo_(std::move(arvelo)), defaults_(std::move(defaults)) {}

    // A fixture with a set-up of its own calls this first and returns when it did not pass
    // (IsSkipped() or HasFatalFailure()).
    void SetUp() override;

    ArveloSession session;

private:
    std::string arvelo_;
    std::string defaults_;
};

}  // namespace e2e
