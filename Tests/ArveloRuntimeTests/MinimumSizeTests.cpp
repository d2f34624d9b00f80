// SPDX-License-Identifier: MIT
// MinimumSizeTests.cpp: windows whose least size does not fit their tile. A dock that shrinks a
// window's tile below its least size makes room for it (or tucks a window away) in the apply
// that docks, whether the window states its least size or refuses the rest at once: no clock
// step ever shows two windows over each other. A window whose least size no screen holds is
// never arranged: it floats where it opened and nothing is written to it; one that only the
// panels leave too little room for is arranged as a tab.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

#include <algorithm>
#include <optional>

using namespace arvelo;
using arvelo::testing::TickScene;
using platform::sim::SizeRules;
using platform::sim::WindowHandle;

namespace {

class MinimumSizes : public TickScene {
protected:
    // Two shown windows that overlap, named with their frames; none when none do.
    std::optional<std::string> overlap(const std::vector<WindowHandle>& windows) const {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            for (std::size_t j = i + 1; j < windows.size(); ++j) {
                if (recordOf(windows[i]).parked || recordOf(windows[j]).parked) continue;
                const Rect both = windows[i].frame().intersection(windows[j].frame());
                if (!both.isNull() && both.width > 0 && both.height > 0)
                    return windows[i].state().title + " " + toString(windows[i].frame()) + " over " +
                           windows[j].state().title + " " + toString(windows[j].frame());
            }
        }
        return std::nullopt;
    }

    // Lets `seconds` pass in small steps, failing at the first step that shows an overlap.
    void waitWithoutOverlap(double seconds, const std::vector<WindowHandle>& windows, const std::string& when) {
        constexpr double kStep = 0.05;
        for (double waited = 0; waited < seconds; waited += kStep) {
            if (const auto both = overlap(windows)) {
                ADD_FAILURE() << when << ", " << waited << " s later: " << *both;
                return;
            }
            wait(kStep);
        }
    }
};

// How a window keeps to its least size: it states it (X11's size hints), or it refuses any
// smaller size when written.
enum class Least { stated, refused };

class MinimumSizeDock : public MinimumSizes, public ::testing::WithParamInterface<Least> {};

TEST_P(MinimumSizeDock, ADockThatShrinksATileBelowItsWindowsLeastSizeMakesRoomInTheSameApply) {
    desktop.addDisplay("Built-in", {1920, 1080});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto wide = app.openWindow("wide", {120, 120, 800, 350});
    if (GetParam() == Least::stated)
        wide.sizeRules(SizeRules{{700, 200}});
    else
        wide.minimumSize({700, 200});
    const std::vector<WindowHandle> all{a, b, wide};
    start();
    waitWithoutOverlap(3.5, all, "arranged");

    // b is docked right of the wide window: their column is too narrow for both unless the
    // columns move, and a window asked for less than it takes grows over its right neighbour.
    const auto column = tree().leaf(keyOf(wide));
    ASSERT_TRUE(column);
    coordinator->dock(keyOf(b), column->id, "1", DockEdge::right);
    waitWithoutOverlap(4, all, "b docked beside it");
    EXPECT_GE(wide.frame().width, 700);
    EXPECT_FALSE(recordOf(wide).parked);
}

INSTANTIATE_TEST_SUITE_P(LeastSizes, MinimumSizeDock, ::testing::Values(Least::stated, Least::refused),
                         [](const auto& info) { return info.param == Least::stated ? "Stated" : "Refused"; });

// A recalled layout marks every window as placed by the user; a dock then leaves no room for
// the wide window beside its new neighbour: one of them is tucked away as a tab at once.
TEST_F(MinimumSizes, WindowsPlacedByHandAreTuckedAwayRatherThanLeftOverlapping) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto wide = app.openWindow("wide", {120, 120, 1200, 350});
    wide.sizeRules(SizeRules{{1200, 200}});
    const std::vector<WindowHandle> all{a, b, wide};
    start();
    waitWithoutOverlap(3.5, all, "arranged");
    coordinator->saveView(1);
    coordinator->recallView(1);
    waitWithoutOverlap(1, all, "recalled");

    const auto column = tree().leaf(keyOf(wide));
    ASSERT_TRUE(column);
    coordinator->dock(keyOf(a), column->id, "1", DockEdge::left);
    waitWithoutOverlap(4, all, "a docked beside it");
    EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty()) << encodeLayoutNode(tree());
}

// A desktop of five windows, one of them stating a least width of 382 points (as gtk3-demo does
// through its size hints): a title-bar drop at the left edge, another at the right edge, the
// saved layout recalled and a window docked on the left of the whole layout (the dashboard's
// Dock beside Left with no tile picked). Each squeezes some tile below that width: from the
// release or the press on, the windows never lie over one another, and once placed they stay
// where that apply put them (nothing jumps when the check 3 s after the placement comes).
TEST_F(MinimumSizes, EdgeDropsARecallAndADockBesideTheWholeLayoutLeaveNoWindowOverAnother) {
    desktop.addDisplay("Built-in", {1920, 1080});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto term = app.openWindow("term", {52, 71, 484, 316});
    auto clock = app.openWindow("clock", {400, 300, 200, 200});
    auto logo = app.openWindow("logo", {700, 150, 300, 300});
    auto calc = app.openWindow("calc", {900, 500, 245, 410});
    auto demo = app.openWindow("demo", {1100, 10, 800, 600});
    demo.sizeRules(SizeRules{{382, 130}});
    const std::vector<WindowHandle> all{term, clock, logo, calc, demo};
    start();
    waitWithoutOverlap(3.5, all, "arranged");
    coordinator->saveView(1);

    // Apart from now on, and still from a moment after the action until past the late check.
    const auto apartAndStill = [&](const std::string& when) {
        waitWithoutOverlap(1, all, when);
        std::vector<Rect> placed;
        for (const auto& window : all) placed.push_back(window.frame());
        waitWithoutOverlap(4, all, when);
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].frame(), placed[i]) << all[i].state().title << " moved after " << when;
        EXPECT_TRUE(recordOf(demo).parked || demo.frame().width >= 382) << toString(demo.frame()) << " " << when;
    };
    // A press on the title bar, a drag in steps to the point, a release.
    const auto dropByTitleBar = [&](const WindowHandle& window, Point to) {
        const Point from{window.frame().x + 60, window.frame().y + 8};
        desktop.mouseDown(from);
        for (int step = 1; step <= 4; ++step) {
            wait(0.06);
            desktop.mouseDrag({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
        }
        wait(0.06);
        desktop.mouseUp(0);
    };
    dropByTitleBar(logo, {3, 540});
    apartAndStill("a drop at the left edge");
    EXPECT_EQ(logo.frame().x, 8) << "docked on the left: " << toString(logo.frame());
    dropByTitleBar(calc, {1917, 540});
    apartAndStill("a drop at the right edge");
    EXPECT_EQ(calc.frame().maxX(), 1912) << "docked on the right: " << toString(calc.frame());
    coordinator->recallView(1);
    apartAndStill("the recall");
    coordinator->dock(keyOf(logo), tree().id, "1", DockEdge::left);
    apartAndStill("the dock beside the whole layout");
    // On the left of all the rest (the wide window may have been given room beside it).
    const auto left = tree().children.front().allWindows();
    EXPECT_NE(std::find(left.begin(), left.end(), keyOf(logo)), left.end()) << encodeLayoutNode(tree());
}

// A least size a little taller than the room the panels leave, which the screen itself holds:
// the window is arranged like any large one (behind another window as its tab), not left
// floating over the tiles. Shown, it takes the whole screen with the other windows as its tabs.
TEST_F(MinimumSizes, AWindowTallerThanThePanelsLeaveButNotThanTheScreenIsArrangedAsATab) {
    platform::sim::Display display;
    display.name = "Built-in";
    display.frame = {0, 0, 1280, 800};
    display.visibleFrame = {0, 24, 1280, 776};
    desktop.addDisplay(display);
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto large = app.openWindow("large", {120, 40, 1100, 785});
    large.sizeRules(SizeRules{{1100, 785}});
    const std::vector<WindowHandle> all{a, b, large};
    start();
    waitWithoutOverlap(3.5, all, "arranged");
    ASSERT_TRUE(tree().leaf(keyOf(large))) << encodeLayoutNode(tree());
    EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).floated.contains(keyOf(large)));
    EXPECT_EQ(tree().leaf(keyOf(large))->windows.size(), 2u) << encodeLayoutNode(tree());
    EXPECT_FALSE(logMentions("floats where it is"));

    coordinator->selectTab(keyOf(large), "1");
    waitWithoutOverlap(4, all, "its tab selected");
    EXPECT_FALSE(recordOf(large).parked);
    EXPECT_EQ(tree().leaf(keyOf(large))->windows.size(), 3u) << encodeLayoutNode(tree());
}

TEST_F(MinimumSizes, AWindowNoScreenHoldsFloatsWhereItOpenedAndIsNeverWritten) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    struct Case {
        const char* what;
        SizeRules rules;
    };
    const Case cases[] = {
        {"a least size of 32767 x 32767", SizeRules{{32767, 32767}}},
        {"steps of 30000 above nothing", SizeRules{{0, 0}, std::nullopt, {0, 0}, {30000, 30000}}},
    };
    std::vector<WindowHandle> hostile;
    for (const auto& c : cases) {
        hostile.push_back(app.openWindow(c.what, {300, 200, 400, 300}));
        hostile.back().sizeRules(c.rules);
    }
    start();
    wait(3.5);
    EXPECT_EQ(tree().allWindows(), keys({a, b}));

    // A new window docks as ever; the hostile ones stay out, beat after beat.
    auto c = app.openWindow("c", {120, 120, 500, 350});
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows().size(), 3u);
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FALSE(tree().leaf(keyOf(hostile[i])));
        EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).floated.contains(keyOf(hostile[i])));
        for (const auto& call : desktop.calls().of(platform::sim::Request::set))
            EXPECT_NE(call.element.window, hostile[i].number()) << call.description();
    }
    EXPECT_TRUE(logMentions("floats where it is"));
}

}  // namespace
