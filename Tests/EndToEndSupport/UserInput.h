// SPDX-License-Identifier: MIT
// UserInput.h: the user, played by xdotool, and what the user would look at, saved by
// ImageMagick's import. Each tool must end with status 0 within its time-out; when it does
// not, the test fails there, and the call answers false (for a caller that cannot go on).
#pragma once

#include "XProbe.h"

#include <string>
#include <vector>

namespace e2e {

// Runs xdotool with `arguments`.
bool xdotool(const std::vector<std::string>& arguments, double seconds = 20);

// A click (or a double click, 60 ms apart) of the first button at the point.
bool click(int x, int y);
bool doubleClick(int x, int y);

// Presses on the title bar of the window whose outer frame is `frame` (in the middle, 6 pixels
// below its top) and drags it 60 pixels right and 42 down in six steps 50 ms apart; the button
// stays down until releaseButton().
bool dragByTitleBar(const Frame& frame);
bool releaseButton();

// The whole screen saved as `file` (its format from its extension).
bool saveScreenshot(const std::string& file);

}  // namespace e2e
