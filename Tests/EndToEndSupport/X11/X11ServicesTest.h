// SPDX-License-Identifier: MIT
// X11ServicesTest.h: the set-up the end-to-end tests of the platform services share: the X11
// backend on the test's own desktop, its services delivering on Qt's event loop.
#pragma once

#include "Platform/Qt/QtDispatcher.h"
#include "Platform/Services.h"
#include "Platform/X11/X11Backend.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

class X11ServicesTest : public ::testing::Test {
protected:
    // Connects to the X server of $DISPLAY and fills `services` (over `base`) with the backend's
    // services, Qt's dispatcher as their dispatch and clock. False without an X server.
    bool connectX11(platform::Services base = {});

    std::shared_ptr<platform::qt::QtDispatcher> dispatch;
    std::shared_ptr<platform::x11::X11Backend> backend;
    platform::Services services;
};

}  // namespace e2e
