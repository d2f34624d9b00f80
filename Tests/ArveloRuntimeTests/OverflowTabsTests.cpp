// SPDX-License-Identifier: MIT
// OverflowTabsTests.cpp: a window that cannot shrink to its tile is tucked into a neighbour's
// tab group (the neighbour stays in front) and comes back to a tile of its own once there is
// room for it again; windows placed by hand keep their place while the others can make room.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

#include <algorithm>

using namespace arvelo;
using arvelo::testing::TickScene;

namespace {

class OverflowTabs : public TickScene {};

TEST_F(OverflowTabs, AWindowTooLargeForItsTileBecomesAHiddenTabAndReturnsWhenRoomReturns) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto big = app.openWindow("c", {120, 120, 500, 350});
    big.minimumSize({1300, 820});  // refuses any smaller size, beyond what a shared display offers
    start();
    ASSERT_EQ(tree().allWindows().size(), 3u);

    // The first write teaches the refused size (capped at 90 % of the display), and the same
    // apply tabs the misfit behind the first pane that fits.
    wait(3.5);
    const auto group = tree().leaf(keyOf(big));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->windows, keys({a, big}));
    EXPECT_EQ(group->selected, keyOf(a)) << "the pane keeps showing its own window";
    EXPECT_TRUE(recordOf(big).parked);
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed, (std::set<std::string>{keyOf(big)}));
    EXPECT_EQ(recordOf(big).minimum, (Size{1296, 810}));

    // The display grows and b closes: at the next apply the tab gets a pane of its own again,
    // right of the largest pane.
    desktop.world().displays()[0].frame = {0, 0, 2880, 1800};
    desktop.world().displays()[0].visibleFrame = {0, 0, 2880, 1800};
    b.vanish();
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().axis, SplitAxis::horizontal);
    EXPECT_EQ(tree().allWindows(), keys({a, big}));
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty());
    EXPECT_FALSE(recordOf(big).parked);
    EXPECT_GE(big.frame().width, 1296);
    EXPECT_GT(big.frame().minX(), a.frame().maxX());
}

TEST_F(OverflowTabs, RecallingASavedLayoutForgetsTheOverflowTabsAndKeepsItsWindowsWhereItSays) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto big = app.openWindow("c", {120, 120, 500, 350});
    big.minimumSize({1300, 820});
    start();
    coordinator->saveView(1);  // before the refused size is learnt: every window in a pane of its own
    const LayoutNode saved = tree();
    wait(3.5);
    ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed, (std::set<std::string>{keyOf(big)}));

    coordinator->recallView(1);
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree(), saved);
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty());
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced,
              (std::set<std::string>{keyOf(a), keyOf(b), keyOf(big)}))
        << "placed where the layout says: never tucked away again";
}

// A drop at the screen's edge takes a window out of a column it shared, so the columns no
// longer fit side by side: overflow tabbing settles the tree before anything is written, so a
// window shown at the end is never parked on the way (each park minimises and waits for the
// window manager; showing a minimised window again waits for its animation).
TEST_F(OverflowTabs, ADropThatLeavesTooLittleRoomIsSettledBeforeAnyWindowIsParked) {
    // Room for six columns of windows at least 300 wide side by side, and for two windows one
    // above the other.
    desktop.addDisplay("Built-in", {1920, 400});
    auto app = desktop.launch("org.example.Editor", "Editor");
    std::vector<platform::sim::WindowHandle> windows;
    for (int i = 0; i < 7; ++i) {
        windows.push_back(app.openWindow("w" + std::to_string(i), {40.0 + 60 * i, 40, 300, 300}));
        windows.back().minimumSize({300, 150});
    }
    start();
    desktop.world().offScreenWindowsStayInSight = true;
    wait(3.5);
    ASSERT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty());
    const auto stacked =
        std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.frame().height < 300; });
    ASSERT_NE(stacked, windows.end()) << "two windows share a column";
    // Each window's least size as a refusal would have taught it.
    for (const auto& window : windows) {
        ASSERT_FALSE(recordOf(window).parked);
        editRecord(window).minimum = {300, 150};
    }

    const std::size_t before = desktop.calls().all().size();
    coordinator->dock(keyOf(*stacked), tree().id, "1", DockEdge::left);

    std::vector<std::string> tucked, minimised;
    for (const auto& key : CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed)
        tucked.push_back("minimise " + key);
    for (std::size_t i = before; i < desktop.calls().all().size(); ++i) {
        const auto& call = desktop.calls().all()[i];
        if (call.request != platform::sim::Request::set || call.name != platform::ax::kMinimized) continue;
        for (const auto& window : windows)
            if (window.number() == call.element.window)
                minimised.push_back((call.value.boolean().value_or(false) ? "minimise " : "show ") + keyOf(window));
    }
    std::sort(minimised.begin(), minimised.end());
    EXPECT_EQ(minimised, tucked) << "only the windows tucked away are minimised";
    for (const auto& window : windows)
        EXPECT_EQ(recordOf(window).parked,
                  CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.contains(keyOf(window)));
}

// The user drops a window too wide to share the display at its right edge: it keeps the place
// the user gave it, and the other window is tucked away behind it (never drawn over each other).
TEST_F(OverflowTabs, AWindowPlacedByHandKeepsItsPlaceAndTheOtherIsTuckedBehindIt) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto big = app.openWindow("c", {120, 120, 500, 350});
    big.minimumSize({1300, 820});
    start();
    coordinator->dock(keyOf(big), tree().id, "1", DockEdge::right);  // the user drops it at the right edge

    wait(3.5);
    const auto group = tree().leaf(keyOf(big));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->selected, keyOf(big));
    EXPECT_EQ(tree().allWindows().size(), 2u);
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed, (std::set<std::string>{keyOf(a)}));
    EXPECT_FALSE(recordOf(big).parked);
    EXPECT_TRUE(recordOf(a).parked);
}

}  // namespace
