// SPDX-License-Identifier: MIT
// UserInput.cpp: xdotool and import runs, each bounded by its time-out.
#include "UserInput.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace e2e {

bool xdotool(const std::vector<std::string>& arguments, double seconds) {
    ChildProcess tool("/usr/bin/xdotool", arguments);
    const bool done = tool.waitForExit(seconds) == 0;
    EXPECT_TRUE(done) << "xdotool failed";
    return done;
}

bool click(int x, int y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

bool doubleClick(int x, int y) {
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "60", "1"});
}

bool dragByTitleBar(const Frame& frame) {
    const int x = frame.x + frame.width / 2, y = frame.y + 6;
    std::vector<std::string> drag{"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
    for (int i = 1; i <= 6; ++i)
        drag.insert(drag.end(), {"mousemove", std::to_string(x + 10 * i), std::to_string(y + 7 * i), "sleep", "0.05"});
    return xdotool(drag);
}

bool releaseButton() { return xdotool({"mouseup", "1"}); }

bool saveScreenshot(const std::string& file) {
    ChildProcess shot("/usr/bin/import", {"-window", "root", file});
    const bool saved = shot.waitForExit(20) == 0;
    EXPECT_TRUE(saved) << "screenshot " << file;
    return saved;
}

}  // namespace e2e
