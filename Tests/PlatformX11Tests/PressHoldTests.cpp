// SPDX-License-Identifier: MIT
// PressHoldTests.cpp: the press-grab helper's rules for the press the pointer is frozen on, on a
// clock the test moves: a verdict lets it go as asked, a press nobody decides goes through once
// the time-out has passed (never before), a press arvelo was not sent goes through at once, and
// after a time-out presses go through at once until arvelo says anything again.
#include "PressHold.h"

#include <gtest/gtest.h>

using platform::x11::pressgrab::PressHold;

namespace {

constexpr double kTimeout = 0.2;
using Step = PressHold::Step;
using Release = PressHold::Release;

TEST(PressHold, AVerdictOnTheFrozenPressLetsItGoAsAsked) {
    struct Case {
        bool keep;
        Release how;
    };
    for (const Case c : {Case{true, Release::keep}, Case{false, Release::replay}}) {
        PressHold hold(kTimeout);
        EXPECT_EQ(hold.pressed(100, 5.0, true), std::nullopt) << "a handed-over press waits";
        EXPECT_TRUE(hold.frozen());
        EXPECT_EQ(hold.deadline(), 5.0 + kTimeout);
        EXPECT_EQ(hold.verdict(99, c.keep), std::nullopt) << "a verdict on another press changes nothing";
        EXPECT_TRUE(hold.frozen());
        EXPECT_EQ(hold.verdict(100, c.keep), (Step{100, c.how, false}));
        EXPECT_FALSE(hold.frozen());
        EXPECT_EQ(hold.deadline(), std::nullopt);
        EXPECT_EQ(hold.expire(10.0), std::nullopt) << "nothing is left to run out";
        EXPECT_EQ(hold.verdict(100, c.keep), std::nullopt) << "a second verdict finds nothing";
    }
}

TEST(PressHold, AnUndecidedPressGoesThroughOnceTheTimeOutHasPassedAndNotBefore) {
    PressHold hold(kTimeout);
    ASSERT_EQ(hold.pressed(7, 1.0, true), std::nullopt);
    EXPECT_EQ(hold.expire(1.0), std::nullopt);
    EXPECT_EQ(hold.expire(1.0 + kTimeout * 0.99), std::nullopt);
    EXPECT_TRUE(hold.frozen());
    EXPECT_EQ(hold.expire(1.0 + kTimeout), (Step{7, Release::replay, true}));
    EXPECT_FALSE(hold.frozen());
    EXPECT_TRUE(hold.silent());
    // The verdict that comes late finds the press gone, and tells that arvelo runs again.
    EXPECT_EQ(hold.verdict(7, true), std::nullopt);
    EXPECT_FALSE(hold.silent());
}

TEST(PressHold, APressArveloWasNotSentGoesThroughAtOnce) {
    PressHold hold(kTimeout);
    EXPECT_EQ(hold.pressed(3, 0.0, false), (Step{3, Release::replay, true}));
    EXPECT_FALSE(hold.frozen());
    EXPECT_FALSE(hold.silent()) << "one lost message does not make arvelo silent";
    EXPECT_EQ(hold.pressed(4, 0.1, true), std::nullopt) << "the next press waits again";
}

TEST(PressHold, AfterATimeOutPressesGoThroughAtOnceUntilArveloSpeaks) {
    PressHold hold(kTimeout);
    ASSERT_EQ(hold.pressed(1, 0.0, true), std::nullopt);
    ASSERT_TRUE(hold.expire(kTimeout));
    // Arvelo is stopped: every later press goes at once, none waits out the time-out.
    for (std::uint32_t time = 2; time < 6; ++time) {
        EXPECT_EQ(hold.pressed(time, double(time), true), (Step{time, Release::replay, true})) << time;
        EXPECT_FALSE(hold.frozen());
    }
    // It runs again (any message, a gate or a late verdict): presses wait for it again.
    hold.heard();
    EXPECT_EQ(hold.pressed(9, 9.0, true), std::nullopt);
    EXPECT_EQ(hold.verdict(9, true), (Step{9, Release::keep, false}));
}

TEST(PressHold, ANewPressReplacesAStaleOne) {
    PressHold hold(kTimeout);
    ASSERT_EQ(hold.pressed(1, 0.0, true), std::nullopt);
    ASSERT_EQ(hold.pressed(2, 0.05, true), std::nullopt);
    EXPECT_EQ(hold.verdict(1, true), std::nullopt);
    EXPECT_EQ(hold.deadline(), 0.05 + kTimeout);
    EXPECT_EQ(hold.verdict(2, false), (Step{2, Release::replay, false}));
}

}  // namespace
