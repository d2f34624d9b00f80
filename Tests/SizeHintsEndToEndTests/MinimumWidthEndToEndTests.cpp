// SPDX-License-Identifier: MIT
// MinimumWidthEndToEndTests.cpp: the real `arvelo` arranging a window whose WM_NORMAL_HINTS
// state a minimum width wider than half the screen beside xlogo. Its stated minimum counts in
// the very first solve: from the moment arvelo starts until it has settled, the two windows are
// never drawn over each other and never pushed past the screen's edge (the window manager gives
// a window at least its minimum, whatever tile it is asked into).
#include "ArveloTest.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;

namespace {

constexpr double kFewBeats = 20;  // seconds: start-up plus a few 0.7 s beats on a busy machine
// Past the late check that used to teach the minimum, 3 s after the first write.
constexpr double kLateCheckPassed = 4.5;

const std::vector<std::string> kClasses = {"XLogo", "WideMinimum"};

class MinimumWidthEndToEnd : public ArveloTest {
protected:
    MinimumWidthEndToEnd() : ArveloTest("arvelo-minimum-width-e2e") {}
};

}  // namespace

TEST_F(MinimumWidthEndToEnd, AWindowWithALargeMinimumWidthIsNeverDrawnOverItsNeighbourNorOffTheScreen) {
    // Apart and on screen where they open.
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+1300+100"});
    session.start(HUGE_HINTS_CLIENT, {"--class", "WideMinimum", "--minimum", "1100", "200", "--at", "100", "600"});
    const Frames opened = session.probe.settledFrames(
        kClasses, [](const Frames& frames) { return frames.size() == 2; }, kFewBeats);
    ASSERT_EQ(opened.size(), 2u) << session.describe(opened);
    ASSERT_FALSE(anyOverlap(opened)) << session.describe(opened);
    const Frame screen = session.probe.screen();

    // Every look from arvelo's start on: two windows side by side, on screen.
    std::string seen;
    const auto wrong = [&](const Frames& frames) {
        if (frames.size() != 2) return false;
        for (const auto& [window, frame] : frames) {
            if (frame.x < screen.x || frame.x + frame.width > screen.x + screen.width) {
                seen = "off the screen: " + frame.text();
                return true;
            }
        }
        if (anyOverlap(frames)) {
            seen = "overlapping";
            return true;
        }
        return false;
    };
    session.runArvelo();
    Frames frames;
    const bool arranged = waitUntil(kFewBeats, [&] {
        frames = session.probe.framesOf(kClasses);
        if (wrong(frames)) return true;
        for (const auto& [window, frame] : frames)
            if (opened.count(window) && opened.at(window) == frame) return false;
        return frames.size() == 2;
    });
    ASSERT_TRUE(arranged && seen.empty()) << seen << "\n" << session.describe(frames);
    const bool wentWrong = waitUntil(kLateCheckPassed, [&] {
        frames = session.probe.framesOf(kClasses);
        return wrong(frames);
    });
    EXPECT_FALSE(wentWrong) << seen << "\n" << session.describe(frames);
    EXPECT_NE(session.probe.sync(kFewBeats), SyncRequester::Answer::none) << session.home.read("arvelo.log");
    frames = session.probe.framesOf(kClasses);
    EXPECT_FALSE(wrong(frames)) << seen << "\n" << session.describe(frames);
}
