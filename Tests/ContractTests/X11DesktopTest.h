// SPDX-License-Identifier: MIT
// X11DesktopTest.h: the fixture of the cases that run on the real desktop alone: the platform
// services of a new X11 backend on the X server of the test run (scripts/with-xvfb).
#pragma once

#include "ContractDesktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace contract {

class X11DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        desktop_ = makeX11Desktop();
        ASSERT_TRUE(desktop_) << "no X server to run on (run under scripts/with-xvfb)";
    }

    platform::Accessibility& ax() { return *desktop_->services.accessibility; }

    std::unique_ptr<ContractDesktop> desktop_;
};

}  // namespace contract
