// SPDX-License-Identifier: MIT
// ChromeProgramsEndToEndTests.cpp: the chrome over ordinary X programs on a virtual desktop with
// openbox and the real arvelo. The title strip is as tall as openbox's own decoration: a double
// click on the first text row of an arranged xterm selects a word there (xterm holds the
// PRIMARY selection) and the tile stays as it was, while a double click on the title bar
// focuses the tile. xlogo and xclock, which have neither an icon of their own nor one in the
// theme, show an icon (the drawn generic one) in their tabs and in the window map: the icon's
// square is not the bare ground it is drawn on.
#include "ArveloTest.h"
#include "ScreenPixel.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

using namespace e2e;

namespace {

constexpr double kFewBeats = 15;
const std::string kMapTitle = "Windows";
// The window map's panes: 18 points in from the panel's sides, 52 down from its top, each
// inset by 3; rows of a pane of several windows start 6 points in and down, 22 to 34 points
// apart, 3 points between them; a row's icon sits 6 points in, at most 22 points square.
constexpr double kMapMargin = 18, kPaneTop = 52, kPaneInset = 3, kRowPadding = 6, kRowGap = 3;
constexpr double kLeastPitch = 22, kMostPitch = 34, kRowIconInset = 6, kRowIcon = 22;

// How many pixels of a square differ clearly (more than 48 in a channel) from the ground
// around it: an icon drawn there, or nothing.
int drawnPixels(const ScreenImage& screen, int x, int y, int side, const Colour& ground) {
    int drawn = 0;
    for (int dy = 0; dy < side; ++dy)
        for (int dx = 0; dx < side; ++dx)
            if (!screen.at(x + dx, y + dy).near(ground, 48)) ++drawn;
    return drawn;
}

class ChromeProgramsEndToEnd : public ArveloTest {
protected:
    ChromeProgramsEndToEnd() : ArveloTest("arvelo-chrome-programs-e2e", ARVELO_PATH, kWindowMapOn) {}

    void TearDown() override {
        if (!session.probe.connected()) return;
        EXPECT_TRUE(waitUntil(1.0, [&] { return session.probe.pointerFree(); })) << "the pointer stays grabbed";
    }

    void screenshot(const std::string& name) { saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/" + name); }
    // The programs' windows once arvelo has tiled them: `count` of them, none where it opened,
    // no two overlapping, arvelo settled.
    Frames arranged(const std::vector<std::string>& classes, std::size_t count) {
        const Frames tiles = session.arrange(classes, count, kFewBeats);
        arvelo = session.arvelo();
        return tiles;
    }
    bool fills(const Frame& frame) {
        const Frame area = session.probe.workArea();
        return frame.width >= area.width * 9 / 10 && frame.height >= area.height * 9 / 10;
    }
    std::string describe(const Frames& frames) {
        std::string text;
        for (const Frame& p : panelFramesOf(arvelo ? arvelo->pid() : 0)) text += "panel " + p.text() + "\n";
        return text + session.describe(frames);
    }

    ChildProcess* arvelo = nullptr;
};

}  // namespace

TEST_F(ChromeProgramsEndToEnd, TheTitleStripIsOpenboxsDecorationSoTheFirstTextRowBelongsToXterm) {
    const std::vector<std::string> classes = {"XTerm", "XLogo"};
    session.start("/usr/bin/xterm",
                  {"-geometry", "60x12+40+40", "-e", "sh", "-c", "echo 'the first row: arranged'; exec sleep 600"}, {},
                  session.home.path("xterm.log").string());
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    const Frames tiled = arranged(classes, 2);
    ASSERT_EQ(tiled.size(), 2u) << describe(tiled);
    xcb_window_t xterm = 0;
    for (const Client& client : session.probe.clients())
        if (client.className == "XTerm") xterm = client.window;
    ASSERT_TRUE(tiled.count(xterm)) << describe(tiled);
    const Frame frame = tiled.at(xterm);
    ASSERT_FALSE(fills(frame));
    const auto origin = session.probe.clientArea(xterm);
    ASSERT_TRUE(origin);
    // openbox's decoration above the window is less than the arranger's full 28-point strip.
    const int decoration = origin->y - frame.y;
    ASSERT_GT(decoration, 0);
    ASSERT_LT(decoration, 28) << "openbox's title bar is " << decoration << " pixels";

    // The first text row (xterm's 6 × 13 cells, 2 pixels in): on the word "arranged", in
    // columns 16 to 23, right of the strip's first 85 pixels where a double click is the tap's.
    // Its top pixels lie within 28 pixels of the frame's top: in a full-height strip.
    const int rowX = origin->x + 2 + 6 * 19 + 3, rowY = origin->y + 3;
    ASSERT_GT(rowX - frame.x, 85);
    ASSERT_LT(rowY - frame.y, 28);
    doubleClick(rowX, rowY);
    std::string selected;
    EXPECT_TRUE(waitUntil(5, [&] { return (selected = session.probe.primarySelection()) == "arranged"; }))
        << "xterm did not get the double click: the selection holds '" << selected << "'";
    // The tile stays where it was: no zoom for that double click.
    const Frames after = session.probe.settledFrames(
        classes, [](const Frames&) { return true; }, kFewBeats, 2.0);
    for (const auto& [window, was] : tiled) {
        ASSERT_TRUE(after.count(window)) << describe(after);
        EXPECT_TRUE(after.at(window).near(was, 2)) << "moved from " << was.text() << "\n" << describe(after);
    }
    screenshot("chrome-programs-xterm-selection.png");

    // A double click on the title bar focuses the tile: xterm fills the work area and xlogo
    // leaves its place.
    doubleClick(frame.x + frame.width / 2, frame.y + decoration / 2);
    const Frames focused = session.probe.settledFrames(
        classes, [&](const Frames& f) { return f.count(xterm) && fills(f.at(xterm)); }, kFewBeats);
    ASSERT_TRUE(focused.count(xterm) && fills(focused.at(xterm))) << describe(focused);
    bool othersMoved = false;
    for (const auto& [other, f] : tiled)
        if (other != xterm && (!focused.count(other) || !focused.at(other).near(f, 2))) othersMoved = true;
    EXPECT_TRUE(othersMoved) << describe(focused);
}

TEST_F(ChromeProgramsEndToEnd, XlogoAndXclockShowAnIconInTheirTabsAndInTheWindowMap) {
    const std::vector<std::string> classes = {"XLogo", "XClock"};
    // Titles too long for a tab: each tab's icon then sits at its leading edge.
    session.start("/usr/bin/xlogo",
                  {"-geometry", "300x300+40+40", "-title", "a logo window whose title is far too long for any tab"});
    session.start("/usr/bin/xclock",
                  {"-geometry", "200x200+700+40", "-title", "a clock window whose title is far too long for any tab"});
    const Frames tiled = arranged(classes, 2);
    ASSERT_EQ(tiled.size(), 2u) << describe(tiled);
    xcb_window_t logo = 0, clock = 0;
    for (const Client& client : session.probe.clients()) {
        if (client.className == "XLogo") logo = client.window;
        if (client.className == "XClock") clock = client.window;
    }
    ASSERT_TRUE(tiled.count(logo) && tiled.count(clock)) << describe(tiled);

    // xclock's title bar dragged onto the middle of xlogo's tile: the two become tabs there.
    const Frame from = tiled.at(clock), onto = tiled.at(logo);
    const int startX = from.x + 60, startY = from.y + 8;
    const int dx = onto.x + onto.width / 2 - startX, dy = onto.y + onto.height / 2 - startY;
    xdotool({"mousemove", std::to_string(startX), std::to_string(startY)});
    std::vector<std::string> chain = {"mousedown", "1"};
    for (int i = 1; i <= 8; ++i)
        chain.insert(chain.end(), {"sleep", "0.1", "mousemove", std::to_string(startX + dx * i / 8),
                                   std::to_string(startY + dy * i / 8)});
    chain.insert(chain.end(), {"sleep", "0.3", "mouseup", "1"});
    xdotool(chain);
    std::optional<Frame> bar;
    const auto findBar = [&] {
        bar.reset();
        const Frames frames = session.probe.framesOf(classes);
        for (const Frame& p : panelFramesOf(arvelo->pid()))
            for (const auto& [window, frame] : frames)
                if (p.width == frame.width && p.height >= 16 && p.height <= 60 && p.x == frame.x &&
                    std::abs(p.y + p.height - frame.y) <= 2)
                    bar = p;
        return bar.has_value();
    };
    ASSERT_TRUE(waitUntil(kFewBeats, findBar)) << describe(session.probe.framesOf(classes));
    xdotool({"mousemove", "5", "5"});  // no tab hovered
    const auto screen = steadyScreenImage(kFewBeats);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(findBar());
    screenshot("chrome-programs-tab-icons.png");

    // Each tab: its icon's square at its leading edge, against the ground 3 pixels into the tab.
    const int header = std::max(bar->height - 4, 16);
    const int tabHeight = std::max(header - 8, 12);
    const int side = static_cast<int>(std::ceil(tabHeight * 0.6));
    const int tabWidth = std::min(std::max((bar->width - 8) / 2 - 4, 90), 260);
    const int middle = bar->y + bar->height - 2 - header / 2;
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        const int left = bar->x + 4 + tab * (tabWidth + 4);
        const Colour ground = screen->at(left + 3, middle);
        const int drawn = drawnPixels(*screen, left + 6, middle - side / 2, side, ground);
        EXPECT_GE(drawn, side * side / 5) << "the icon's square shows only " << ground.text() << " (" << drawn
                                          << " pixels drawn) in bar " << bar->text();
    }

    // The window map: one pane for the one tile, a row with its icon for each window.
    xdotool({"key", "ctrl+alt+w"});
    std::optional<Client> map;
    ASSERT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              for (const Client& client : session.probe.clients())
                                  if (client.title == kMapTitle && client.className == "org.vomira.Arvelo")
                                      map = client;
                              return map && session.probe.activeWindow() == map->window;
                          }))
        << "Ctrl+Alt+W opens the map\n"
        << session.home.read("arvelo.log");
    const auto mapScreen = steadyScreenImage(kFewBeats);
    ASSERT_TRUE(mapScreen);
    screenshot("chrome-programs-map-icons.png");
    const auto mapArea = session.probe.clientArea(map->window);
    ASSERT_TRUE(mapArea);
    // The map scales the work area into its content; the tile's pane starts where the tab
    // bar (the tile's top-left corner) falls, and the tile reaches down to its window's bottom.
    const Frame area = session.probe.workArea();
    const double s = (mapArea->width - 2 * kMapMargin) / std::max(area.width, 1);
    const Frames frames = session.probe.framesOf(classes);
    int bottom = bar->y;
    for (const auto& [window, frame] : frames)
        if (frame.x == bar->x && frame.y < area.y + area.height) bottom = std::max(bottom, frame.y + frame.height);
    const double paneX = mapArea->x + kMapMargin + s * (bar->x - area.x) + kPaneInset;
    const double paneY = mapArea->y + kPaneTop + s * (bar->y - area.y) + kPaneInset;
    const double paneHeight = s * (bottom - bar->y) - 2 * kPaneInset;
    const double pitch = std::clamp((paneHeight - 2 * kRowPadding) / 2, kLeastPitch, kMostPitch);
    const double rowHeight = pitch - kRowGap;
    const int icon = static_cast<int>(std::min(rowHeight - 6, kRowIcon));
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const double rowX = paneX + kRowPadding, rowY = paneY + kRowPadding + row * pitch;
        const int iconX = static_cast<int>(rowX + kRowIconInset);
        const int iconY = static_cast<int>(rowY + (rowHeight - icon) / 2);
        const Colour ground = mapScreen->at(static_cast<int>(rowX) + 3, static_cast<int>(rowY + rowHeight / 2));
        const int drawn = drawnPixels(*mapScreen, iconX, iconY, icon, ground);
        EXPECT_GE(drawn, icon * icon / 10) << "the icon's square at " << iconX << "," << iconY << " shows only "
                                           << ground.text() << " (" << drawn << " pixels drawn)";
    }
    xdotool({"key", "Escape"});
}
