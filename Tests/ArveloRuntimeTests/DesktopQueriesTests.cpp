// SPDX-License-Identifier: MIT
// DesktopQueriesTests.cpp: the desktop a display shows and the desktops of a window, and their answers
// where the platform cannot tell.
#include "Arvelo/Windows/DesktopQueries.h"
#include "Platform/Sim/Desktop.h"

#include <gtest/gtest.h>

namespace arvelo {
namespace {

TEST(DesktopQueries, AnswerFromThePlatform) {
    platform::sim::Desktop desktop;
    desktop.addDisplay("Left", {1440, 900});
    desktop.addDisplay("Right", {1920, 1080});
    desktop.switchDesktop(1, 4);
    auto app = desktop.launch("org.example.App", "App");
    auto window = app.openWindow("Window", {1500, 100, 800, 600});
    const auto services = desktop.services();
    const auto screens = services.screens->screens();
    platform::VirtualDesktops* desktops = services.desktops.get();

    EXPECT_EQ(DesktopQueries::current(desktops, screens[0]), 1u);
    EXPECT_EQ(DesktopQueries::current(desktops, screens[1]), 4u);
    EXPECT_EQ(DesktopQueries::of(desktops, window.number()), std::set<std::uint64_t>{4});
    window.setDesktops({2, 3});
    EXPECT_EQ(DesktopQueries::of(desktops, window.number()), (std::set<std::uint64_t>{2, 3}));
}

TEST(DesktopQueries, AnswerZeroOrNothingWhereThePlatformCannotTell) {
    platform::sim::Desktop desktop;
    desktop.addDisplay("Main", {1440, 900});
    auto window = desktop.launch("org.example.App", "App").openWindow("Window", {0, 0, 800, 600});
    const auto services = desktop.services();
    platform::Screen screen = services.screens->screens()[0];

    EXPECT_TRUE(DesktopQueries::of(services.desktops.get(), 0).empty());
    screen.number.reset();
    EXPECT_EQ(DesktopQueries::current(services.desktops.get(), screen), 0u);

    desktop.setDesktopsAvailable(false);
    EXPECT_EQ(DesktopQueries::current(services.desktops.get(), services.screens->screens()[0]), 0u);
    EXPECT_TRUE(DesktopQueries::of(services.desktops.get(), window.number()).empty());
    EXPECT_EQ(DesktopQueries::current(nullptr, services.screens->screens()[0]), 0u);
    EXPECT_TRUE(DesktopQueries::of(nullptr, window.number()).empty());
}

}  // namespace
}  // namespace arvelo
