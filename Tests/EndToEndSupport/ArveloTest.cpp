// SPDX-License-Identifier: MIT
// ArveloTest.cpp: the shared set-up of the tests of the real arvelo.
#include "ArveloTest.h"

#include <cstdlib>

namespace e2e {

void ArveloTest::SetUp() {
    if (environmentValue("DISPLAY").empty()) GTEST_SKIP() << "needs an X display (run through scripts/with-xvfb)";
    ASSERT_TRUE(session.probe.connected());
    ASSERT_TRUE(session.home.ready());
    if (!arvelo_.empty()) setenv("ARVELO", arvelo_.c_str(), 1);
    if (!defaults_.empty()) session.home.writeDefaults(defaults_);
}

}  // namespace e2e
