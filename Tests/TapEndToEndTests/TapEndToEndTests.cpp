// SPDX-License-Identifier: MIT
// TapEndToEndTests.cpp: the spatial canvas's event tap on a virtual X desktop with openbox and
// the real arvelo arranging the fixture's three windows. A double click (xdotool) on an
// arranged window's title strip focuses its tile (the window then fills the work area, read
// back from the X server) and a second one steps out; a single click on a title bar still
// activates the window (openbox got the press), and a title-bar drag right after still moves
// the window. After every test the pointer is free: no grab is left behind, and a click still
// activates an ordinary window. With arvelo stopped (SIGSTOP), a Shift-click the tap's grab
// covers still reaches a window of the test's own and the pointer still moves; continued, the
// tap works again. The press-grab helper that holds the grab runs in a session of its own and
// never outlives arvelo.
#include "ArveloTest.h"
#include "PressCatcher.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace e2e;

namespace {

const std::vector<std::string> kFixture = {"org.vomira.ArveloFixture"};
constexpr double kFewBeats = 15;

class TapEndToEnd : public ArveloTest {
protected:
    TapEndToEnd() : ArveloTest("arvelo-tap-e2e", ARVELO_PATH) {}

    void TearDown() override {
        if (!session.probe.connected()) return;
        // The pointer is never left grabbed, whatever the test did.
        EXPECT_TRUE(waitUntil(1.0, [&] { return session.probe.pointerFree(); })) << "the pointer stays grabbed";
    }

    // The fixture's three windows, tiled by arvelo, once they hold still.
    Frames arranged() {
        Frames original;
        const Frames tiled = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original);
        EXPECT_EQ(original.size(), 3u);
        return tiled;
    }
    Frames settle(const std::function<bool(const Frames&)>& done) {
        return session.probe.settledFrames(kFixture, done, kFewBeats);
    }
    // The window filling most of the work area.
    bool fills(const Frame& frame) const {
        return frame.width >= area.width * 9 / 10 && frame.height >= area.height * 9 / 10;
    }

    Frame area;
};

// A running process's parent, session and name, read from /proc (none once it has ended or is
// a zombie).
struct ProcessFacts {
    pid_t parent = 0;
    pid_t session = 0;
    std::string name;
};
std::optional<ProcessFacts> processFacts(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    ProcessFacts facts;
    facts.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t group = 0;
    rest >> state >> facts.parent >> group >> facts.session;
    if (!rest || state == 'Z' || state == 'X') return std::nullopt;
    return facts;
}

// The press-grab helper arvelo (`parent`) started; 0 while there is none.
pid_t pressHelperOf(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto facts = processFacts(pid);
        // The kernel keeps 15 characters of a program's name.
        if (facts && facts->parent == parent && std::string("arvelo-press-grab").starts_with(facts->name)) return pid;
    }
    return 0;
}

// Sends SIGCONT when it goes, so a failed check never leaves arvelo stopped.
struct Continue {
    ChildProcess& process;
    ~Continue() { process.signal(SIGCONT); }
};

}  // namespace

TEST_F(TapEndToEnd, DoubleClickOnATitleStripFocusesTheTileAndASecondOneStepsOut) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << session.describe(tiled);
    area = session.probe.workArea();
    // The smallest tile: far from filling the screen.
    const auto [window, frame] = *std::min_element(tiled.begin(), tiled.end(), [](const auto& a, const auto& b) {
        return a.second.width * a.second.height < b.second.width * b.second.height;
    });
    ASSERT_FALSE(fills(frame));

    doubleClick(frame.x + 120, frame.y + 10);
    const Frames focused =
        settle([&, &window = window](const Frames& f) { return f.count(window) && fills(f.at(window)); });
    ASSERT_TRUE(focused.count(window) && fills(focused.at(window))) << session.describe(focused);

    // Arvelo zoomed onto the tile (openbox's own double click would only maximise the window):
    // the other tiles left their places.
    bool othersMoved = false;
    for (const auto& [other, f] : tiled)
        if (other != window && (!focused.count(other) || !(focused.at(other) == f))) othersMoved = true;
    EXPECT_TRUE(othersMoved) << session.describe(focused);

    const Frame big = focused.at(window);
    doubleClick(big.x + 160, big.y + 10);
    const Frames out =
        settle([&, &window = window](const Frames& f) { return f.count(window) && !fills(f.at(window)); });
    ASSERT_TRUE(out.count(window)) << session.describe(out);
    EXPECT_FALSE(fills(out.at(window))) << "stepped out\n" << session.describe(out);
}

TEST_F(TapEndToEnd, SingleClicksAndTitleBarDragsStillReachTheWindowManager) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << session.describe(tiled);
    area = session.probe.workArea();
    std::vector<std::pair<xcb_window_t, Frame>> windows(tiled.begin(), tiled.end());
    // A single click on each title bar activates that window: openbox had the press.
    for (const auto& [window, frame] : windows) {
        click(frame.x + 120, frame.y + 10);
        EXPECT_TRUE(waitUntil(3, [&, &window = window] { return session.probe.activeWindow() == window; }))
            << "click on the title bar of " << window;
        waitUntil(0.5, [] { return false; });  // not a double click with the next one
    }
    // A click on one title bar, then at once a drag of another by its title bar: the second
    // press passes through the tap to openbox, which moves that window.
    const auto [first, firstFrame] = windows[0];
    const auto [second, secondFrame] = windows[1];
    xdotool({"mousemove",
             std::to_string(firstFrame.x + 120),
             std::to_string(firstFrame.y + 10),
             "click",
             "1",
             "mousemove",
             std::to_string(secondFrame.x + 120),
             std::to_string(secondFrame.y + 10),
             "mousedown",
             "1",
             "sleep",
             "0.1",
             "mousemove_relative",
             "--",
             "0",
             "40",
             "sleep",
             "0.1",
             "mousemove_relative",
             "--",
             "0",
             "40",
             "sleep",
             "0.3"});
    const Frames moving = session.probe.framesOf(kFixture);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(moving.count(second)) << session.describe(moving);
    EXPECT_GT(moving.at(second).y, secondFrame.y + 20) << "openbox moved the dragged window\n"
                                                       << session.describe(moving);
    (void)first;
}

TEST_F(TapEndToEnd, AStoppedArveloNeverFreezesThePointerAndTheTapWorksOnceItContinues) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << session.describe(tiled);
    area = session.probe.workArea();
    ChildProcess& arvelo = *session.arvelo();
    pid_t helper = 0;
    ASSERT_TRUE(waitUntil(5, [&] { return (helper = pressHelperOf(arvelo.pid())) != 0; })) << "no press helper runs";

    const Frame screen = session.probe.screen();
    const int x = screen.width - 160, y = screen.height - 160;
    PressCatcher catcher(x, y, 120);
    ASSERT_TRUE(catcher.ready());

    {
        arvelo.signal(SIGSTOP);
        Continue resume{arvelo};
        // Shift+left is inside the tap's gate: the helper's grab freezes the press, nobody
        // answers, and it goes through to the window under the pointer. (Shift stays down until
        // then: a frozen press carries the modifiers of the moment it is let go.)
        for (int press = 1; press <= 2; ++press) {
            xdotool({"keydown", "shift"});
            xdotool({"mousemove", std::to_string(x + 30 * press), std::to_string(y + 30), "click", "1"});
            EXPECT_TRUE(waitUntil(3, [&] { return catcher.shiftPresses() >= press; }))
                << "Shift-click " << press << " did not reach the window under the pointer";
            xdotool({"keyup", "shift"});
        }
        // The pointer moves, and nobody holds it.
        xdotool({"mousemove", std::to_string(x + 90), std::to_string(y + 90)});
        EXPECT_TRUE(waitUntil(3, [&] { return session.probe.pointer() == std::pair(x + 90, y + 90); }))
            << "the pointer does not move";
        EXPECT_TRUE(waitUntil(3, [&] { return session.probe.pointerFree(); })) << "the pointer stays grabbed";
    }

    // Continued, the tap holds a press back again: a double click on a title strip focuses
    // the tile (openbox alone would only maximise that window, and leave the others).
    const auto [window, frame] = *std::min_element(tiled.begin(), tiled.end(), [](const auto& a, const auto& b) {
        return a.second.width * a.second.height < b.second.width * b.second.height;
    });
    waitUntil(0.6, [] { return false; });  // the Shift-clicks are not the first half of a double click
    doubleClick(frame.x + 120, frame.y + 10);
    const Frames focused =
        settle([&, &window = window](const Frames& f) { return f.count(window) && fills(f.at(window)); });
    ASSERT_TRUE(focused.count(window) && fills(focused.at(window))) << session.describe(focused);
    bool othersMoved = false;
    for (const auto& [other, f] : tiled)
        if (other != window && (!focused.count(other) || !(focused.at(other) == f))) othersMoved = true;
    EXPECT_TRUE(othersMoved) << session.describe(focused);
    EXPECT_EQ(pressHelperOf(arvelo.pid()), helper) << "the same helper serves on";
}

TEST_F(TapEndToEnd, ThePressHelperRunsInASessionOfItsOwnAndEndsWithArvelo) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << session.describe(tiled);
    ChildProcess& arvelo = *session.arvelo();
    pid_t helper = 0;
    ASSERT_TRUE(waitUntil(5, [&] { return (helper = pressHelperOf(arvelo.pid())) != 0; })) << "no press helper runs";
    const auto facts = processFacts(helper);
    ASSERT_TRUE(facts);
    // Job control in arvelo's terminal (Ctrl+Z) reaches arvelo's session, not the helper's.
    EXPECT_NE(facts->session, ::getsid(arvelo.pid()));
    EXPECT_EQ(facts->session, helper) << "the helper leads a session of its own";

    // However arvelo ends, the helper goes with it.
    arvelo.signal(SIGKILL);
    ASSERT_TRUE(arvelo.waitForExit(10));
    EXPECT_TRUE(waitUntil(5, [&] { return !processFacts(helper) || processFacts(helper)->parent != arvelo.pid(); }))
        << "the helper outlived arvelo";
    EXPECT_TRUE(waitUntil(5, [&] { return !processFacts(helper); })) << "the helper outlived arvelo";
}
