// SPDX-License-Identifier: MIT
// QuitDeadlineTests.cpp: the quit's deadline: nothing is due before a quit, the earliest
// deadline stays, the latest status given is the one the process ends with, a quit signal arms
// it from the handler, and a deadline that has passed puts back what the quit had not (its
// put-back, for at most its own bound) and then ends the process (here: the end the test gives
// it, waited for as a condition), saying what was left undone and how far the put-back got.
#include "Arvelo/Shell/QuitDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

using namespace arvelo;

namespace {

using Clock = QuitDeadline::Clock;

double secondsUntil(Clock::time_point when) { return std::chrono::duration<double>(when - Clock::now()).count(); }

// Asks `condition` until it holds, for at most five seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(QuitDeadline, TheEarliestDeadlineStaysAndTheLatestStatusCounts) {
    std::atomic<int> ended{-1};
    QuitDeadline deadline({}, [&](int status) { ended = status; });
    EXPECT_FALSE(deadline.due()) << "no quit, nothing due";

    deadline.arm(600);
    ASSERT_TRUE(deadline.due());
    EXPECT_NEAR(secondsUntil(*deadline.due()), 600, 5);
    EXPECT_EQ(deadline.status(), QuitDeadline::kUnfinishedStatus) << "a quit that did not go through";

    deadline.arm(900);
    EXPECT_NEAR(secondsUntil(*deadline.due()), 600, 5) << "a later deadline never postpones the end";

    deadline.arm(300, 0);  // every window back, only the teardown left
    EXPECT_NEAR(secondsUntil(*deadline.due()), 300, 5);
    EXPECT_EQ(deadline.status(), 0);

    deadline.arm(900);  // the event loop's own end: the status stays
    EXPECT_NEAR(secondsUntil(*deadline.due()), 300, 5);
    EXPECT_EQ(deadline.status(), 0);
    EXPECT_EQ(ended, -1);
}

TEST(QuitDeadline, AQuitSignalArmsItFromTheHandler) {
    QuitDeadline deadline({}, [](int) {});
    QuitDeadline second({}, [](int) {});  // only the first instance hears signals
    QuitDeadline::armFromSignal();
    ASSERT_TRUE(eventually([&] { return deadline.due().has_value(); }));
    EXPECT_NEAR(secondsUntil(*deadline.due()), QuitDeadline::kQuitBound, 1);
    EXPECT_EQ(deadline.status(), QuitDeadline::kUnfinishedStatus);
    EXPECT_FALSE(second.due());

    // A quit under way keeps its deadline.
    deadline.arm(300, 0);
    QuitDeadline::armFromSignal();
    deadline.arm(900);  // passes the pipe after the signal's byte
    EXPECT_LT(secondsUntil(*deadline.due()), QuitDeadline::kQuitBound + 1);
    EXPECT_EQ(deadline.status(), 0);
}

TEST(QuitDeadline, APassedDeadlineEndsTheProcessWithItsStatusAndSaysWhatWasLeftUndone) {
    const auto log = std::make_shared<platform::CapturedLog>();
    std::atomic<int> ended{-1};
    QuitDeadline deadline(platform::Logger(log, "org.vomira.Arvelo", "shell"), [&](int status) { ended = status; });
    deadline.note("every window was shown and sent back, but 2 windows not yet confirmed back");
    deadline.arm(0, 3);
    EXPECT_TRUE(eventually([&] { return ended == 3; }));
    ASSERT_FALSE(log->entries().empty());
    EXPECT_EQ(log->entries().back().message,
              "The quit did not finish within its bound: every window was shown and sent back, but 2 windows not yet "
              "confirmed back. Vomira ends now; the windows not confirmed back are put back at the next start");
}

// A quit that reaches its bound before every window is put back (a busy main thread): the
// deadline's put-back runs before the end, and the line says how far it got; a put-back that
// does not finish within its own bound (a stalled X server) is cut short.
TEST(QuitDeadline, APassedDeadlinePutsBackWhatTheQuitHadNotBeforeItEndsTheProcess) {
    const auto log = std::make_shared<platform::CapturedLog>();
    std::atomic<int> ended{-1};
    std::atomic<bool> putBackRan{false};
    QuitDeadline deadline(platform::Logger(log, "org.vomira.Arvelo", "shell"), [&](int status) {
        EXPECT_TRUE(putBackRan) << "the put-back comes before the end";
        ended = status;
    });
    deadline.setPutBack([&](Clock::time_point until, const QuitDeadline::Say& say) {
        EXPECT_NEAR(secondsUntil(until), QuitDeadline::kPutBackLongest, 1);
        say("3 windows sent back", true);
        say("3 windows sent back, 3 confirmed", true);
        putBackRan = true;
    });
    deadline.note("the windows were not yet all shown and sent back to their original frames");
    deadline.arm(0);
    ASSERT_TRUE(eventually([&] { return ended == QuitDeadline::kUnfinishedStatus; }));
    EXPECT_EQ(log->entries().back().message,
              "The quit did not finish within its bound: the windows were not yet all shown and sent back to their "
              "original frames; 3 windows sent back, 3 confirmed. Vomira ends now; the windows not confirmed back "
              "are put back at the next start");
}

TEST(QuitDeadline, APutBackThatOutlastsItsBoundIsCutShort) {
    const auto log = std::make_shared<platform::CapturedLog>();
    std::atomic<int> ended{-1};
    constexpr double kPutBackBound = 0.2;
    QuitDeadline deadline(
        platform::Logger(log, "org.vomira.Arvelo", "shell"), [&](int status) { ended = status; },
        QuitDeadline::kQuitBound, kPutBackBound);
    // Stalled past its bound (the X server does not finish the handshake); the test's own
    // thread lets it go once the end is made.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    deadline.setPutBack([release](Clock::time_point until, const QuitDeadline::Say& say) {
        say("restore.json named 2 windows", false);
        while (!*release && Clock::now() < until + std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    deadline.arm(0);
    const bool endedInTime = eventually([&] { return ended != -1; });
    *release = true;
    ASSERT_TRUE(endedInTime) << "a stalled put-back holds the end up";
    EXPECT_EQ(ended, QuitDeadline::kUnfinishedStatus);
    EXPECT_NE(log->entries().back().message.find(
                  "restore.json named 2 windows when the put-back's bound ran out. Vomira ends now"),
              std::string::npos)
        << log->entries().back().message;
}

// The put-back is made ready (its X connection) once a quit begins, once, long before the bound.
TEST(QuitDeadline, APutBackIsPreparedOnceWhenAQuitBegins) {
    std::atomic<int> prepared{0};
    QuitDeadline deadline({}, [](int) {});
    deadline.setPutBack([](Clock::time_point, const QuitDeadline::Say&) {}, [&] { ++prepared; });
    EXPECT_EQ(prepared, 0) << "no quit, nothing made ready";
    deadline.arm(600);
    ASSERT_TRUE(eventually([&] { return prepared == 1; }));
    deadline.arm(300, 0);
    deadline.note("only the teardown was left (every window back)");
    // The watch loop takes a re-arm at once; a second preparation would start within a few
    // milliseconds, so a fifth of a second is ample to see it (the test's whole wait).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(prepared, 1) << "made ready once";
}

// While the put-back tells of progress (the window manager still moving windows) it is waited
// for past its bound, up to the longest; one that never ends is cut short there.
TEST(QuitDeadline, APutBackThatMakesProgressIsWaitedForUpToTheLongest) {
    constexpr double kPutBackBound = 0.2, kPutBackLongest = 1.5;
    const struct {
        const char* what;
        double progressFor;  // seconds of progress, told every 20 ms, before it returns
        bool cutShort;
    } cases[] = {
        {"progress for three bounds, then done", 0.6, false},
        {"progress past the longest", 30, true},
    };
    for (const auto& c : cases) {
        const auto log = std::make_shared<platform::CapturedLog>();
        std::atomic<int> ended{-1};
        QuitDeadline deadline(
            platform::Logger(log, "org.vomira.Arvelo", "shell"), [&](int status) { ended = status; },
            QuitDeadline::kQuitBound, kPutBackBound, kPutBackLongest);
        const auto release = std::make_shared<std::atomic<bool>>(false);
        deadline.setPutBack([release, seconds = c.progressFor](Clock::time_point, const QuitDeadline::Say& say) {
            const auto until =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            while (!*release && Clock::now() < until) {
                say("windows moving", true);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            say("windows back", false);
        });
        deadline.arm(0);
        const bool endedInTime = eventually([&] { return ended != -1; });
        *release = true;
        ASSERT_TRUE(endedInTime) << c.what;
        const std::string line = log->entries().back().message;
        EXPECT_NE(line.find(c.cutShort ? "windows moving when the put-back's bound ran out. Vomira ends now"
                                       : "; windows back. Vomira ends now"),
                  std::string::npos)
            << c.what << ": " << line;
    }
}

}  // namespace
