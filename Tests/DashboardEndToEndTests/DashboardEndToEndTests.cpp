// SPDX-License-Identifier: MIT
// DashboardEndToEndTests.cpp: the overview and the dashboard on a virtual X desktop
// (scripts/with-xvfb): with three standard X programs tiled, a second arvelo started with
// "arvelo://overview" opens the overview window; clicking a card there focuses that tile (its
// window fills the display) and closes the overview; Escape closes it too and the chrome
// panels the overview cleared come back; any other host opens the dashboard, and so does
// "Open Vomira…" in the tray menu.
#include "ArveloTest.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace e2e;

namespace {

const std::vector<std::string> kPrograms = {"XLogo", "XEyes", "XClock"};
constexpr double kFewBeats = 15;  // seconds: start-up plus a few 0.7 s beats
const std::string kOverviewTitle = "Vomira \u2014 Overview";

class DashboardEndToEnd : public ArveloTest {
protected:
    DashboardEndToEnd() : ArveloTest("arvelo-dashboard-e2e", ARVELO_PATH) {}

    Frames framesOf() { return session.probe.framesOf(kPrograms); }

    Frames arrangePrograms() {
        session.start("/usr/bin/xlogo", {"-geometry", "400x300+100+100"});
        session.start("/usr/bin/xeyes", {"-geometry", "300x250+250+200"});
        session.start("/usr/bin/xclock", {"-geometry", "250x250+400+300"});
        const Frames tiles = session.arrange(kPrograms, 3, kFewBeats);
        arvelo = session.arvelo();
        return tiles;
    }

    // The shown window of ours with this title, if any.
    std::optional<Client> windowTitled(const std::string& title) {
        for (const Client& client : session.probe.clients())
            if (client.title == title) return client;
        return std::nullopt;
    }

    void sendURL(const std::string& url) {
        ChildProcess& second = session.runArvelo({url}, "second.log");
        EXPECT_EQ(second.waitForExit(5), 0) << session.home.read("second.log");
    }

    std::optional<Client> openOverview() {
        sendURL("arvelo://overview");
        std::optional<Client> overview;
        waitUntil(kFewBeats, [&] { return (overview = windowTitled(kOverviewTitle)).has_value(); });
        return overview;
    }

    bool fillsScreen(const Frame& frame) const {
        const Frame screen = session.probe.screen();
        return frame.width >= screen.width * 9 / 10 && frame.height >= screen.height * 85 / 100;
    }

    std::string describe(const Frames& frames) const { return session.describe(frames); }

    ChildProcess* arvelo = nullptr;
    Stacking chrome;
};

}  // namespace

TEST_F(DashboardEndToEnd, OverviewURLOpensTheOverviewAndClickingACardFocusesItsTile) {
    const Frames tiled = arrangePrograms();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    ASSERT_FALSE(anyOverlap(tiled)) << describe(tiled);

    const auto overview = openOverview();
    ASSERT_TRUE(overview) << session.describe(framesOf());
    EXPECT_NEAR(overview->frame.width, 960, 12);
    EXPECT_NEAR(overview->frame.height, 660, 40);

    // The largest tile's place on the display, as fractions; its card sits at the same
    // fractions of the canvas (24-point window padding plus the canvas's 14-point margin).
    const auto [window, tile] = *std::max_element(tiled.begin(), tiled.end(), [](const auto& a, const auto& b) {
        return a.second.width * a.second.height < b.second.width * b.second.height;
    });
    const Frame screen = session.probe.screen();
    const double fx = (tile.x + tile.width / 2.0 - screen.x) / screen.width;
    const double fy = (tile.y + tile.height / 2.0 - screen.y) / screen.height;
    const Frame& o = overview->frame;
    const int x = o.x + 38 + static_cast<int>(fx * (o.width - 76));
    const int y = o.y + o.height / 4 + static_cast<int>(fy * (o.height / 2));
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    xdotool({"click", "1"});

    Frames frames;
    EXPECT_TRUE(waitUntil(kFewBeats, [&, &window = window] {
        frames = framesOf();
        return frames.count(window) && fillsScreen(frames.at(window));
    })) << describe(frames);
    EXPECT_TRUE(waitUntil(5, [&] { return !windowTitled(kOverviewTitle); })) << "the overview closes";
}

TEST_F(DashboardEndToEnd, EscapeClosesTheOverviewAndAnUnknownCommandOpensTheDashboard) {
    const Frames tiled = arrangePrograms();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    // The seam handles between the three tiles are up; the overview takes them away.
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return !chrome.panelsOf(arvelo->pid()).empty(); })) << "chrome panels shown";
    const auto overview = openOverview();
    ASSERT_TRUE(overview);
    EXPECT_TRUE(waitUntil(5, [&] { return chrome.panelsOf(arvelo->pid()).empty(); }))
        << "the overview clears the chrome";
    xdotool({"windowactivate", "--sync", std::to_string(overview->window)});
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil(5, [&] { return !windowTitled(kOverviewTitle); })) << "Escape closes the overview";
    EXPECT_TRUE(waitUntil(5, [&] { return !chrome.panelsOf(arvelo->pid()).empty(); })) << "the chrome is back";
    // The windows stay tiled as they were.
    EXPECT_FALSE(anyOverlap(framesOf()));

    sendURL("arvelo://no-such-command");
    EXPECT_TRUE(waitUntil(5, [&] { return windowTitled("Vomira").has_value(); })) << "the dashboard opens";
}

TEST_F(DashboardEndToEnd, OpenVomiraFromTheTrayMenuOpensTheDashboard) {
    arvelo = &session.runArvelo();
    const auto item = session.probe.clickableTrayIcon("org.vomira.Arvelo", kFewBeats);
    ASSERT_TRUE(item) << "the status item shows in the tray, still and free to click";
    EXPECT_FALSE(windowTitled("Vomira"));
    xdotool({"mousemove", std::to_string(item->first), std::to_string(item->second)});
    xdotool({"click", "1"});
    // The menu opens at the pointer (a pop-up window of ours); its first item is "Open Vomira…".
    EXPECT_TRUE(waitUntil(5, [&] { return !chrome.panelsOf(arvelo->pid()).empty(); })) << "the menu opens";
    xdotool({"key", "Down", "Return"});
    EXPECT_TRUE(waitUntil(5, [&] { return windowTitled("Vomira").has_value(); })) << "the dashboard opens";
}
