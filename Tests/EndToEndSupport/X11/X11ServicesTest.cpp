// SPDX-License-Identifier: MIT
// X11ServicesTest.cpp: connecting the X11 backend for a test.
#include "X11ServicesTest.h"

namespace e2e {

bool X11ServicesTest::connectX11(platform::Services base) {
    dispatch = std::make_shared<platform::qt::QtDispatcher>();
    backend = platform::x11::X11Backend::connect(dispatch);
    if (!backend) return false;
    services = std::move(base);
    services.dispatch = dispatch;
    services.clock = dispatch;
    backend->fill(services);
    return true;
}

}  // namespace e2e
