// SPDX-License-Identifier: MIT
// TestHold.h: a hold for end-to-end tests at a named step of the program. With
// VOMIRA_TEST_HOLD="<step>:<seconds>" in the environment, the thread that reaches that step logs
// that it holds there and sleeps that long, so a test can kill the process, or let a quit's
// bound pass, at exactly that moment. Without the variable (every ordinary run) it does nothing.
#pragma once

#include "Platform/Environment.h"
#include "Platform/Log.h"

#include <string_view>

namespace platform {

inline constexpr const char* kTestHoldVariable = "VOMIRA_TEST_HOLD";

// Holds the calling thread at `step` when the environment asks for it.
void holdForTest(const Environment& environment, std::string_view step, const Logger& logger);

}  // namespace platform
