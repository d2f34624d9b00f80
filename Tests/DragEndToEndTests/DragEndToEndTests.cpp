// SPDX-License-Identifier: MIT
// DragEndToEndTests.cpp: docking by dragging on a virtual X desktop with openbox: the fixture
// application's three windows tiled by the real arvelo, and the user, played by xdotool,
// dragging them by their title bars (a press, relative moves, a release: relative moves make
// the raw motion arvelo watches; openbox moves the window meanwhile). A drag to the left screen
// edge docks the window there at half the width; a drag onto the middle of another tile makes
// the two windows tabs of that tile; dragging the bottom-right corner of a docked window moves
// its seam; a drag that lands nowhere puts the window back; a window held at the screen edge
// until openbox switches desktops is still docked on the desktop it started on; a drag made of
// pointer warps (no raw motion) shows its preview and drops where the preview said. A
// screenshot is taken mid-drag.
#include "ArveloTest.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace e2e;

namespace {

const std::vector<std::string> kFixture = {"org.vomira.ArveloFixture"};
constexpr double kFewBeats = 15;  // seconds: start-up plus a few 0.7 s beats
constexpr int kGrip = 60;         // pixels from a frame's left edge to where its title bar is grabbed
constexpr int kTolerance = 2;     // pixels
constexpr int kGap = 8;           // the arranger's default gap between tiles

class DragEndToEnd : public ArveloTest {
protected:
    DragEndToEnd() : ArveloTest("arvelo-drag-e2e", ARVELO_PATH) {}

    // A press at the point, relative moves in steps (a tenth of a second apart), no release.
    void pressAndMove(int x, int y, int dx, int dy, int steps) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        std::vector<std::string> chain = {"mousedown", "1"};
        for (int i = 0; i < steps; ++i) {
            chain.insert(chain.end(), {"sleep", "0.1", "mousemove_relative", "--", std::to_string(dx / steps),
                                       std::to_string(dy / steps)});
        }
        chain.insert(chain.end(), {"sleep", "0.3"});
        xdotool(chain);
    }
    void screenshot(const std::string& name) { saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/" + name); }

    // The fixture's three windows, tiled by arvelo, once they hold still.
    Frames arranged() {
        Frames original;
        const Frames tiled = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original);
        EXPECT_EQ(original.size(), 3u);
        return tiled;
    }

    Frames framesOf() { return session.probe.framesOf(kFixture); }
    // Waits until `done` holds of the fixture's frames and they have held still.
    Frames settle(const std::function<bool(const Frames&)>& done) {
        return session.probe.settledFrames(kFixture, done, kFewBeats);
    }
    std::string describe(const Frames& frames) const { return session.describe(frames); }

    nlohmann::json diagnostics() {
        const auto text = readFile(session.home.displayState("layout-diagnostics.json"));
        return nlohmann::json::parse(text, nullptr, false);
    }

    static std::pair<xcb_window_t, Frame> pick(const Frames& frames,
                                               const std::function<bool(const Frame&, const Frame&)>& before) {
        return *std::min_element(frames.begin(), frames.end(),
                                 [&](const auto& a, const auto& b) { return before(a.second, b.second); });
    }
    // The tile furthest to the right and down, and the one at the top left.
    static std::pair<xcb_window_t, Frame> bottomRight(const Frames& frames) {
        return pick(frames, [](const Frame& a, const Frame& b) { return a.x + a.y > b.x + b.y; });
    }
    static std::pair<xcb_window_t, Frame> topLeft(const Frames& frames) {
        return pick(frames, [](const Frame& a, const Frame& b) { return a.x + a.y < b.x + b.y; });
    }
    // The narrowest and the widest window (one fixture window has a large minimum size, so it
    // is the widest, and it fits no narrower tile).
    // Of the windows not at the screen's left, the narrowest (ties: the one further up).
    static std::pair<xcb_window_t, Frame> narrowest(const Frames& frames) {
        return pick(frames, [](const Frame& a, const Frame& b) {
            const bool aRight = a.x > 100, bRight = b.x > 100;
            if (aRight != bRight) return aRight;
            return a.width != b.width ? a.width < b.width : a.y < b.y;
        });
    }
    static std::pair<xcb_window_t, Frame> widest(const Frames& frames) {
        return pick(frames, [](const Frame& a, const Frame& b) { return a.width > b.width; });
    }
    // The drop preview while the button is held: arvelo's large panel once it has held still
    // for a moment; none when none shows.
    std::optional<Frame> heldPreview() { return heldDropPreview(session.arvelo()->pid(), kFewBeats); }
    // The tile the arranger's diagnostics say holds the window.
    std::optional<Frame> tileHolding(xcb_window_t window) {
        const auto report = diagnostics();
        if (!report.is_object() || !report.contains("layouts")) return std::nullopt;
        for (const auto& layout : report["layouts"])
            for (const auto& tile : layout["tiles"])
                for (const auto& key : tile["windows"])
                    if (key.is_string() && isKeyOf(key.get<std::string>(), window)) {
                        double x = 0, y = 0, w = 0, h = 0;
                        std::sscanf(tile.value("frame", "").c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h);
                        return Frame{int(x), int(y), int(w), int(h)};
                    }
        return std::nullopt;
    }
    // The arranger's key of a client window ("<pid>:<window>:<hash>").
    static bool isKeyOf(const std::string& key, xcb_window_t window) {
        return key.find(":" + std::to_string(window) + ":") != std::string::npos;
    }
};

}  // namespace

TEST_F(DragEndToEnd, ATitleBarDraggedToTheLeftEdgeDocksThereAtHalfTheWidthAndTheOthersRetile) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    const auto [window, frame] = narrowest(tiled);
    const Frame screen = session.probe.screen();
    ASSERT_GT(frame.x, 100) << "a window that is not on the left yet\n" << describe(tiled);

    pressAndMove(frame.x + kGrip, frame.y + 8, -(frame.x + kGrip) + 6, 0, 8);
    screenshot("drag-mid-left-edge.png");
    releaseButton();

    const Frames docked = settle([&, &window = window](const Frames& frames) {
        return frames.size() == 3 && frames.count(window) && frames.at(window).x < 20 &&
               frames.at(window).height > screen.height / 2 && !anyOverlap(frames);
    });
    ASSERT_TRUE(docked.count(window)) << describe(docked);
    const Frame left = docked.at(window);
    EXPECT_LT(left.x, 20) << describe(docked);
    EXPECT_GT(left.height, screen.height * 8 / 10) << "the whole height\n" << describe(docked);
    for (const auto& [other, f] : docked) {
        if (other != window) {
            EXPECT_GE(f.x, left.x + left.width) << "re-tiled beside it\n" << describe(docked);
        }
    }
    EXPECT_FALSE(anyOverlap(docked)) << describe(docked);

    // The tree: a new root split side by side at 0.5, the window alone on the left. (The
    // frames honour the other windows' minimum sizes, so the left one may be narrower.)
    const auto report = diagnostics();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["lastDrop"]["edge"], "left");
    EXPECT_EQ(report["lastDrop"]["input"], "native-title-bar");
    EXPECT_TRUE(isKeyOf(report["lastDrop"].value("source", ""), window));
    const auto& root = report["layouts"][0]["tree"]["root"];
    EXPECT_EQ(root["axis"], "horizontal") << root.dump(2);
    EXPECT_EQ(root["ratio"], 0.5) << root.dump(2);
    ASSERT_EQ(root["children"][0]["windows"].size(), 1u) << root.dump(2);
    EXPECT_TRUE(isKeyOf(root["children"][0]["windows"][0], window)) << root.dump(2);
}

// openbox's stock configuration switches to the next desktop when a dragged window is held at
// the screen edge for 0.4 s, and takes the window along. The drop still lands on the desktop the
// drag started on: the window goes back there, that desktop is shown again, and the window is
// docked at the right edge beside the others.
TEST_F(DragEndToEnd, AWindowHeldAtTheScreenEdgeUntilTheDesktopSwitchesDocksOnTheDesktopItStartedOn) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    ASSERT_EQ(session.probe.currentDesktop(), 0u);
    const auto [window, frame] = topLeft(tiled);
    const Frame screen = session.probe.screen();

    // To the right edge (the last move is clamped there), held until openbox switches.
    pressAndMove(frame.x + kGrip, frame.y + 8, screen.width - frame.x - kGrip - 40, 0, 8);
    xdotool({"mousemove_relative", "--", "200", "0"});
    ASSERT_TRUE(waitUntil(10, [&] { return session.probe.currentDesktop().value_or(0) != 0; }))
        << "openbox did not switch desktops while the window was held at the edge";
    EXPECT_NE(session.probe.desktopOf(window), 0u) << "openbox takes the dragged window along";
    screenshot("drag-mid-desktop-switched.png");
    releaseButton();

    ASSERT_TRUE(waitUntil(kFewBeats,
                          [&, &window = window] {
                              return session.probe.currentDesktop() == 0u && session.probe.desktopOf(window) == 0u;
                          }))
        << "desktop " << session.probe.currentDesktop().value_or(99) << ", the window's "
        << session.probe.desktopOf(window).value_or(99);
    const Frames docked = settle([&, &window = window](const Frames& frames) {
        return frames.size() == 3 && frames.count(window) &&
               frames.at(window).x + frames.at(window).width > screen.width - 20 &&
               frames.at(window).height > screen.height * 8 / 10 && !anyOverlap(frames);
    });
    ASSERT_TRUE(docked.count(window)) << describe(docked);
    const Frame right = docked.at(window);
    EXPECT_GT(right.x + right.width, screen.width - 20) << describe(docked);
    EXPECT_GT(right.height, screen.height * 8 / 10) << "the whole height\n" << describe(docked);
    EXPECT_FALSE(anyOverlap(docked)) << describe(docked);
    for (const auto& [other, f] : docked) EXPECT_EQ(session.probe.desktopOf(other), 0u) << describe(docked);
    EXPECT_EQ(session.probe.currentDesktop(), 0u);

    const auto report = diagnostics();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["lastDrop"]["edge"], "right");
    EXPECT_TRUE(isKeyOf(report["lastDrop"].value("source", ""), window));
}

TEST_F(DragEndToEnd, ATitleBarDraggedOntoTheMiddleOfAnotherTileMakesTabsThere) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    const auto [window, frame] = narrowest(tiled);
    const auto [target, targetFrame] = topLeft(tiled);
    const int startX = frame.x + kGrip, startY = frame.y + 8;
    const int endX = targetFrame.x + targetFrame.width / 2, endY = targetFrame.y + targetFrame.height / 2;

    pressAndMove(startX, startY, endX - startX, endY - startY, 8);
    screenshot("drag-mid-make-tabs.png");
    releaseButton();

    // The dropped window shows in the target's tile (below the tab strip); the target is the
    // hidden tab, parked out of sight.
    const Frames tabbed = settle([&, &targetFrame = targetFrame, &window = window](const Frames& frames) {
        return frames.count(window) && frames.at(window).x == targetFrame.x && frames.at(window).y > targetFrame.y &&
               frames.at(window).width == targetFrame.width;
    });
    ASSERT_TRUE(tabbed.count(window)) << describe(tabbed);
    EXPECT_EQ(tabbed.at(window).x, targetFrame.x) << describe(tabbed);
    EXPECT_EQ(tabbed.at(window).width, targetFrame.width) << describe(tabbed);
    EXPECT_GT(tabbed.at(window).y, targetFrame.y) << "the tab strip sits above it\n" << describe(tabbed);
    const auto report = diagnostics();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["lastDrop"]["edge"], "tab") << report["dragTrace"].dump(2);
    // One tile of the layout holds both windows.
    std::size_t largestTile = 0;
    for (const auto& layout : report["layouts"])
        for (const auto& tile : layout["tiles"]) largestTile = std::max(largestTile, tile["windows"].size());
    EXPECT_EQ(largestTile, 2u) << report.dump(2);
}

TEST_F(DragEndToEnd, DraggingTheBottomRightCornerOfADockedWindowMovesTheSeam) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    const auto [window, frame] = topLeft(tiled);
    const int cornerX = frame.x + frame.width - 2, cornerY = frame.y + frame.height - 2;

    pressAndMove(cornerX, cornerY, 120, 0, 6);
    releaseButton();

    const Frames resized = settle([&, &frame = frame, &window = window](const Frames& frames) {
        return frames.count(window) && frames.at(window).width >= frame.width + 80;
    });
    ASSERT_TRUE(resized.count(window)) << describe(resized);
    EXPECT_GE(resized.at(window).width, frame.width + 80) << describe(resized);
    EXPECT_EQ(resized.at(window).x, frame.x);
    for (const auto& [other, f] : resized)
        if (other != window) {
            EXPECT_GE(f.x, frame.x + frame.width + 80) << "the neighbours follow the seam";
        }
}

TEST_F(DragEndToEnd, AWindowDroppedWhereNothingDocksGoesBack) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    const auto [window, frame] = bottomRight(tiled);

    // Past the window manager's drag threshold and back a little: the window ends 5 pixels
    // right and 5 down, over its own tile, where nothing docks.
    xdotool({"mousemove", std::to_string(frame.x + kGrip), std::to_string(frame.y + 8)});
    xdotool({"mousedown", "1", "sleep", "0.1", "mousemove_relative", "--", "12", "12", "sleep", "0.1",
             "mousemove_relative", "--", "-7", "-7", "sleep", "0.3"});
    Frames during = framesOf();
    releaseButton();

    const Frames back = settle([&, &frame = frame, &window = window](const Frames& frames) {
        return frames.count(window) && frames.at(window) == frame;
    });
    ASSERT_TRUE(back.count(window)) << describe(back);
    EXPECT_EQ(back.at(window), frame) << "moved to " << (during.count(window) ? during.at(window).text() : "?")
                                      << " during the drag\n"
                                      << describe(back);
    EXPECT_EQ(back, tiled) << describe(back);
}

// Remote-desktop servers and keyboard-driven mouse tools move the pointer with absolute XTest
// motion: the pointer warps and makes no raw motion, while openbox moves the window it drags.
// The preview shows while the button is held, and the drop docks the window where it said.
TEST_F(DragEndToEnd, ATitleBarDragMadeOfPointerWarpsShowsThePreviewAndDropsWhereItSaid) {
    const Frames tiled = arranged();
    ASSERT_EQ(tiled.size(), 3u) << describe(tiled);
    const auto [window, frame] = narrowest(tiled);
    ASSERT_GT(frame.x, 100) << "a window that is not on the left yet\n" << describe(tiled);
    const int fromX = frame.x + kGrip, fromY = frame.y + 8;
    const int toX = 6, toY = fromY + 40;

    std::vector<std::string> chain = {"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        chain.insert(chain.end(), {"sleep", "0.1", "mousemove", std::to_string(fromX + (toX - fromX) * i / kSteps),
                                   std::to_string(fromY + (toY - fromY) * i / kSteps)});
    xdotool(chain);
    const std::optional<Frame> preview = heldPreview();
    screenshot("drag-mid-warped.png");
    releaseButton();
    ASSERT_TRUE(preview) << "no drop preview showed while the window was held\n" << diagnostics()["dragTrace"].dump(2);

    std::optional<Frame> tile;
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&, &window = window] {
                              tile = tileHolding(window);
                              return tile && tile->near(*preview, kGap + kTolerance);
                          }))
        << "the preview showed " << preview->text() << ", the window docked in "
        << (tile ? tile->text() : std::string("no tile")) << "\n"
        << diagnostics().dump(2);
    const auto report = diagnostics();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["lastDrop"]["edge"], "left") << report["dragTrace"].dump(2);
    EXPECT_TRUE(isKeyOf(report["lastDrop"].value("source", ""), window));
}
