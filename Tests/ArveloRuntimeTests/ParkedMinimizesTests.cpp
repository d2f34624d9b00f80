// SPDX-License-Identifier: MIT
// ParkedMinimizesTests.cpp: where parked windows are minimised, a window manager that takes
// each minimise slowly is never sent more than a batch of them ahead of whatever comes next,
// and a quit that begins while they still go out sends no further minimise; a minimise the
// manager applies only after the batch was given up is still watched, and what it hides after
// the quit showed the window is shown again.
#include "TickScene.h"

#include <string>
#include <vector>

using namespace arvelo;
using arvelo::testing::TickScene;
using platform::sim::Request;

namespace {

class ParkedMinimizes : public TickScene {
protected:
    // The minimise requests (not the requests to show) sent since call `from` of the log.
    std::size_t minimizesSentSince(std::size_t from) {
        std::size_t count = 0;
        const auto& calls = desktop.calls().all();
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].request == Request::set && calls[i].name == platform::ax::kMinimized &&
                calls[i].value.boolean() == true)
                ++count;
        return count;
    }
};

// A zoom onto one of thirty windows parks the other twenty-nine. The window manager takes each
// request to minimise or show a third of a second after the one before (it animates each, or
// the machine is loaded): the minimises go out a batch at a time, so the quit's restore is
// never queued behind more than a batch of them, and the quit stops the rest; a window one
// already sent hides after the quit showed it is shown again.
TEST_F(ParkedMinimizes, ASlowManagerIsNeverSentMoreThanABatchAheadAndAQuitSendsNoMore) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    std::vector<platform::sim::WindowHandle> windows;
    std::vector<Rect> opened;
    for (int i = 0; i < 30; ++i) {
        opened.emplace_back(20.0 + 10 * i, 20.0 + 10 * i, 400, 300);
        windows.push_back(app.openWindow("w" + std::to_string(i), opened.back()));
    }
    desktop.world().offScreenWindowsStayInSight = true;
    start();
    wait(3.5);
    desktop.world().minimizePace = 0.3;
    const std::size_t before = desktop.calls().all().size();

    coordinator->focus(keyOf(windows[0]));
    wait(3);
    std::size_t parked = 0;
    for (const auto& window : windows) parked += recordOf(window).parked ? 1 : 0;
    ASSERT_GE(parked, 20u) << "the zoom parks the windows it does not show";
    const std::size_t sent = minimizesSentSince(before);
    EXPECT_GT(sent, WindowAccess::kMinimizeBatch) << "a second batch went out once the manager took the first";
    EXPECT_LT(sent, parked) << "the rest still wait for the manager";
    EXPECT_LE(desktop.world().mostMinimizeRequestsWaiting, WindowAccess::kMinimizeBatch);

    // The quit begins while minimises still go out. It ends once the manager has applied
    // those already sent, as the application's quit waits for them (within its bound).
    const std::size_t atQuit = desktop.calls().all().size();
    coordinator->restoreForQuit();
    wait(1.5);
    for (int retry = 0; retry < 6 && coordinator->minimizesOutstanding(); ++retry) wait(1.5);
    EXPECT_FALSE(coordinator->minimizesOutstanding());
    coordinator->shutDown();
    // The manager works through the rest of what it was sent.
    wait(20);
    EXPECT_EQ(minimizesSentSince(atQuit), 0u) << "no minimise after the quit began";
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(windows[i].state().minimized);
        EXPECT_EQ(windows[i].frame(), opened[i]);
    }
}

// The manager takes two and a half seconds for each minimise, longer than a batch is waited
// for. A zoom parks two windows; the quit begins once the batch was given up, before either
// minimise landed. The first lands while the quit waits and its window is shown again; the
// second lands after the quit stopped waiting (the manager applied none for the bound): the
// end of the program asked for the window to show behind it, and its window keeps its original
// for the next start meanwhile.
TEST_F(ParkedMinimizes, AMinimiseLandingAfterItsBatchWasGivenUpNeverLeavesAWindowHiddenAndForgotten) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    std::vector<platform::sim::WindowHandle> windows;
    std::vector<Rect> opened;
    for (int i = 0; i < 3; ++i) {
        opened.emplace_back(40.0 + 200 * i, 40.0 + 60 * i, 400, 300);
        windows.push_back(app.openWindow("w" + std::to_string(i), opened.back()));
    }
    desktop.world().offScreenWindowsStayInSight = true;
    start();
    wait(3.5);
    desktop.world().minimizePace = 2.5;

    coordinator->focus(keyOf(windows[0]));
    wait(WindowAccess::kMinimizeStallBound + 0.2);
    ASSERT_TRUE(recordOf(windows[1]).parked && recordOf(windows[2]).parked);
    ASSERT_FALSE(windows[1].state().minimized || windows[2].state().minimized) << "neither minimise landed yet";

    coordinator->restoreForQuit();
    EXPECT_TRUE(coordinator->minimizesOutstanding()) << "the quit waits for minimises still on their way";
    for (int step = 0; step < 100 && coordinator->minimizesOutstanding(); ++step) wait(0.1);
    EXPECT_FALSE(coordinator->minimizesOutstanding())
        << "a manager that applies none for the bound holds the quit no longer";
    coordinator->shutDown();
    // The manager works through what it was sent, two and a half seconds a request.
    wait(60);

    EXPECT_FALSE(windows[0].state().minimized);
    EXPECT_EQ(windows[0].frame(), opened[0]);
    EXPECT_FALSE(windows[1].state().minimized) << "hidden by a minimise that landed during the quit, and shown again";
    EXPECT_EQ(windows[1].frame(), opened[1]);
    EXPECT_FALSE(windows[2].state().minimized) << "hidden by a minimise that landed after the program ended";
    EXPECT_EQ(windows[2].frame(), opened[2]);
    EXPECT_TRUE(recordOf(windows[2]).originalFrame.has_value()) << "not confirmed back: kept for the next start";
}

}  // namespace

namespace {

// Where parked windows are minimised, a zoom onto one of four windows and the step back out,
// with a window manager that takes each request to minimise or show a while after the one
// before (xfwm4 on a loaded machine): until the manager takes the request to show a window
// again, a read still finds it minimised. That minimise is the arranger's own, not the user's:
// every window stays in its tile and the layout is as it was.
TEST_F(ParkedMinimizes, AWindowShownAgainIsNoUsersMinimiseWhileTheManagerIsSlowToShowIt) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    std::vector<platform::sim::WindowHandle> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(app.openWindow("w" + std::to_string(i), {20.0 + 40 * i, 20.0 + 40 * i, 400, 300}));
    desktop.world().offScreenWindowsStayInSight = true;
    start();
    wait(Coordinator::kBeatInterval * 5);
    const std::vector<Rect> arranged = framesOf(windows);
    const LayoutNode seams = tree();
    for (const double pace : {0.3, 0.7, 1.2}) {
        SCOPED_TRACE("each request taken " + std::to_string(pace) + " s after the one before");
        desktop.world().minimizePace = pace;
        coordinator->focus(keyOf(windows[1]));
        wait(pace * 4 + Coordinator::kBeatInterval * 3);
        for (const std::size_t i : {0u, 2u, 3u}) ASSERT_TRUE(windows[i].state().minimized) << i;

        coordinator->showEverything();
        wait(pace * 4 + WindowAccess::kLateCheckDelay + Coordinator::kBeatInterval * 3);
        EXPECT_EQ(tree(), seams) << "no window left the layout";
        EXPECT_EQ(framesOf(windows), arranged);
        for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_FALSE(windows[i].state().minimized) << i;
        if (HasFailure()) break;
    }
}

}  // namespace
