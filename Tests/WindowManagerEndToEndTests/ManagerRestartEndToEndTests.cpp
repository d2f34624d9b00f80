// SPDX-License-Identifier: MIT
// ManagerRestartEndToEndTests.cpp: the real `arvelo` while openbox goes away and comes back
// under it: replaced by another openbox (`openbox --replace`), restarted in place
// (`openbox --restart`), killed and started again. After each the arranged xlogos are laid out
// again, and at quit every window goes back exactly where it opened.
#include "ArveloSession.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLogos = {"XLogo"};
constexpr std::size_t kWindows = 6;
constexpr double kFewBeats = 20;  // seconds: start-up plus a few 0.7 s beats on a busy machine
constexpr int kTolerance = 2;     // pixels

class ManagerRestartEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (environmentValue("DISPLAY").empty()) GTEST_SKIP() << "needs an X display (run through scripts/with-xvfb)";
        if (environmentValue("VOMIRA_XVFB_WM") != "openbox") GTEST_SKIP() << "drives openbox itself";
        ASSERT_TRUE(session.probe.connected());
        ASSERT_TRUE(session.home.ready());
    }

    // Laid out: every window on screen, none overlapping, none where it opened.
    bool tiled(const Frames& frames) {
        if (frames.size() != kWindows || anyOverlap(frames)) return false;
        for (const auto& [window, frame] : frames)
            if ((original.count(window) && original.at(window) == frame) || !frame.intersects(session.probe.screen()))
                return false;
        return true;
    }
    // The layout the arranger held before the manager went: every window back in its tile.
    bool inTiles(const Frames& frames) {
        if (frames.size() != tiles.size()) return false;
        for (const auto& [window, frame] : tiles)
            if (!frames.count(window) || !frames.at(window).near(frame, kTolerance)) return false;
        return true;
    }

    // A new manager has announced itself (a check window other than `before`; after none ran,
    // any: the X server may give a new client the ids of one that is gone) and has taken every
    // xlogo again, and the arranger has put them back into their tiles.
    // The arranger says so each time it lays the windows out again after waiting for a manager:
    // the `count`th time ends this step.
    void expectLaidOutAgain(xcb_window_t before, const std::string& step, std::size_t count) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitUntil(kFewBeats, [&] {
            const xcb_window_t now = session.probe.windowManagerCheck();
            return now != 0 && now != before;
        })) << "no new window manager";
        EXPECT_TRUE(waitUntil(kFewBeats, [&] { return laidOutAgain() >= count; })) << describe({});
        Frames frames;
        EXPECT_TRUE(waitUntil(kFewBeats, [&] {
            frames = session.probe.framesOf(kLogos);
            return inTiles(frames);
        })) << describe(frames);
    }

    std::size_t laidOutAgain() const {
        const std::string log = session.home.read("arvelo.log");
        const std::string line = "manages the arranged windows again";
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        return count;
    }

    std::string describe(const Frames& frames) {
        std::string text = "tiles:\n";
        for (const auto& [window, frame] : tiles) text += std::to_string(window) + " " + frame.text() + "\n";
        text += "restore.json: " + readFile(session.home.displayState("restore.json")) + "\nnow:\n";
        text += "openbox: " + session.home.read("openbox.log") + session.home.read("openbox-2.log") + "\n";
        return text + session.describe(frames);
    }

    ArveloSession session{"arvelo-restart-e2e"};
    Frames original;
    Frames tiles;
};

}  // namespace

TEST_F(ManagerRestartEndToEnd, ReplacedRestartedAndKilledManagersLoseNoOriginalFrame) {
    for (std::size_t i = 0; i < kWindows; ++i) {
        const int x = 40 + 130 * static_cast<int>(i), y = 60 + 70 * static_cast<int>(i);
        session.start("/usr/bin/xlogo", {"-geometry", "260x220+" + std::to_string(x) + "+" + std::to_string(y)});
    }
    original = session.probe.settledFrames(
        kLogos, [](const Frames& frames) { return frames.size() == kWindows; }, kFewBeats);
    ASSERT_EQ(original.size(), kWindows);

    // Debug lines say what the arranger made of each step when one fails.
    ChildProcess& arvelo = session.runArvelo({}, "arvelo.log", {{"ARVELO_LOG_DEBUG", "1"}});
    tiles = session.probe.settledFrames(
        kLogos, [&](const Frames& frames) { return tiled(frames); }, kFewBeats, 2);
    ASSERT_TRUE(tiled(tiles)) << describe(tiles);

    // Replaced: a second openbox takes the screen's selection and the first one lets its
    // windows go and ends.
    xcb_window_t check = session.probe.windowManagerCheck();
    ASSERT_NE(check, 0u);
    ChildProcess& manager =
        session.start("/usr/bin/openbox", {"--replace", "--sm-disable"}, {}, session.home.path("openbox.log").string());
    expectLaidOutAgain(check, "replaced", 1);

    // Restarted: the running openbox lets its windows go and runs itself again.
    check = session.probe.windowManagerCheck();
    ChildProcess restart("/usr/bin/openbox", {"--restart"});
    ASSERT_EQ(restart.waitForExit(10), 0);
    expectLaidOutAgain(check, "restarted", 2);
    ASSERT_TRUE(manager.running()) << "the restarted openbox is the same process";

    // Killed: the X server puts its clients back on the root; a new openbox takes them later.
    manager.signal(SIGKILL);
    ASSERT_TRUE(manager.waitForExit(10).has_value());
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return session.probe.windowManagerCheck() == 0; }));
    session.start("/usr/bin/openbox", {"--sm-disable"}, {}, session.home.path("openbox-2.log").string());
    expectLaidOutAgain(0, "killed and started again", 3);

    // Quit: every window is back exactly where it opened, and nothing is left to recover.
    arvelo.signal(SIGTERM);
    ASSERT_EQ(arvelo.waitForExit(15), 0) << describe({});
    Frames back;
    EXPECT_TRUE(waitUntil(5,
                          [&] {
                              back = session.probe.framesOf(kLogos);
                              return notBack(original, back).empty();
                          }))
        << notBack(original, back) << describe(back);
    EXPECT_FALSE(fs::exists(session.home.displayState("restore.json")));
}
