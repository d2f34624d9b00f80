// SPDX-License-Identifier: MIT
// DesktopSwitchTests.cpp: each desktop of a display keeps its own arrangement: switching away
// stores it, a desktop seen for the first time is arranged afresh, switching back brings the
// stored one back without the windows that left meanwhile.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

using namespace arvelo;
using arvelo::testing::TickScene;

namespace {

class DesktopSwitch : public TickScene {};

TEST_F(DesktopSwitch, TwoDesktopsKeepTheirArrangementsApart) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    start();
    const LayoutNode first = tree();
    ASSERT_EQ(first.allWindows(), keys({a, b}));

    // To desktop 2, where two other windows are open: they are arranged there on their own.
    desktop.switchDesktop(0, 2);
    auto c = app.openWindow("c", {120, 120, 500, 350});
    auto d = app.openWindow("d", {160, 160, 500, 350});
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), keys({c, d}));
    ASSERT_TRUE(CoordinatorTestAccess::desktops(*coordinator).kept().contains("1#1"));
    EXPECT_EQ(CoordinatorTestAccess::desktops(*coordinator).kept().at("1#1").root, first);
    EXPECT_EQ(c.frame(), Rect(8, 8, 708, 884));
    EXPECT_EQ(d.frame(), Rect(724, 8, 708, 884));

    // Meanwhile b leaves desktop 1 for desktop 2. Back on desktop 1, the stored arrangement returns
    // without it, and desktop 2's is stored in turn.
    b.setDesktops({2});
    desktop.switchDesktop(0, 1);
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), keys({a}));
    EXPECT_FALSE(CoordinatorTestAccess::desktops(*coordinator).kept().contains("1#1"));
    ASSERT_TRUE(CoordinatorTestAccess::desktops(*coordinator).kept().contains("1#2"));
    EXPECT_EQ(CoordinatorTestAccess::desktops(*coordinator).kept().at("1#2").root.allWindows(), keys({c, d}));
    EXPECT_EQ(a.frame(), Rect(8, 8, 1424, 884));
    EXPECT_EQ(c.frame(), Rect(8, 8, 708, 884)) << "windows of the desktop not shown are left alone";
}

TEST_F(DesktopSwitch, WithTilingOffANewDesktopStartsEmpty) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();
    CoordinatorTestAccess::setAutoTile(*coordinator, false);

    desktop.switchDesktop(0, 2);
    auto c = app.openWindow("c", {120, 120, 500, 350});
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree(), WorkspaceState{}.root);
    EXPECT_EQ(c.frame(), Rect(120, 120, 500, 350));
    EXPECT_EQ(CoordinatorTestAccess::desktops(*coordinator).kept().at("1#1").root.allWindows(), keys({a}));
}

}  // namespace
