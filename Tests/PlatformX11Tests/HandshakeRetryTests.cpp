// SPDX-License-Identifier: MIT
// HandshakeRetryTests.cpp: an XInput2 handshake the X server left unanswered is asked again
// every 2 s, on a background queue and with a longer bound, for as long as no answer comes;
// the first answer (on or absent) is told once and nothing is asked after it; a dropped retry
// asks nothing more. On the virtual clock.
#include "Platform/Sim/VirtualClock.h"
#include "Platform/X11/HandshakeRetry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::x11;

namespace {

using Answer = RawInput::Answer;

TEST(HandshakeRetry, AskedAgainUntilTheServerAnswersAndTheAnswerToldOnce) {
    struct Case {
        std::string name;
        std::vector<Answer> answers;  // what each try hears
    };
    const Case cases[] = {
        {"on at the first try", {Answer::on}},
        {"on after two more time-outs", {Answer::unknown, Answer::unknown, Answer::on}},
        {"absent after a time-out", {Answer::unknown, Answer::absent}},
    };
    for (const Case& c : cases) {
        auto clock = std::make_shared<sim::VirtualClock>();
        clock->setRunsBackgroundAutomatically(true);
        std::vector<double> askedAt;
        std::vector<double> timeouts;
        std::vector<Answer> told;
        const auto retry = HandshakeRetry::start(
            clock,
            [&](double timeout) {
                askedAt.push_back(clock->elapsed());
                timeouts.push_back(timeout);
                return c.answers.at(askedAt.size() - 1);
            },
            [&](Answer answer) { told.push_back(answer); });
        clock->advance(60);

        std::vector<double> expected;
        for (std::size_t i = 1; i <= c.answers.size(); ++i) expected.push_back(2.0 * double(i));
        EXPECT_EQ(askedAt, expected) << c.name;
        EXPECT_EQ(timeouts, std::vector<double>(c.answers.size(), 5.0)) << c.name;
        EXPECT_EQ(told, std::vector<Answer>{c.answers.back()}) << c.name;
    }
}

TEST(HandshakeRetry, ADroppedRetryAsksNothingMore) {
    auto clock = std::make_shared<sim::VirtualClock>();
    clock->setRunsBackgroundAutomatically(true);
    int asked = 0;
    bool told = false;
    auto retry = HandshakeRetry::start(
        clock,
        [&](double) {
            ++asked;
            return Answer::unknown;
        },
        [&](Answer) { told = true; });
    clock->advance(5);
    EXPECT_EQ(asked, 2);
    retry.reset();
    clock->advance(60);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(told);
}

}  // namespace
