// SPDX-License-Identifier: MIT
// TestHold.cpp: reading VOMIRA_TEST_HOLD and holding there.
#include "Platform/TestHold.h"

#include <charconv>
#include <chrono>
#include <string>
#include <thread>

namespace platform {

void holdForTest(const Environment& environment, std::string_view step, const Logger& logger) {
    const auto value = environment.variable(kTestHoldVariable);
    if (!value) return;
    const auto colon = value->rfind(':');
    if (colon == std::string::npos || std::string_view(*value).substr(0, colon) != step) return;
    double seconds = 0;
    const char* first = value->data() + colon + 1;
    const char* last = value->data() + value->size();
    if (std::from_chars(first, last, seconds).ec != std::errc() || seconds <= 0) return;
    logger.info("Held at \"" + std::string(step) + "\" for " + std::string(first, last) + " s (" + kTestHoldVariable +
                ")");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace platform
