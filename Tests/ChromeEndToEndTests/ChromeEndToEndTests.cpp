// SPDX-License-Identifier: MIT
// ChromeEndToEndTests.cpp: the chrome on a virtual X desktop with openbox, over the fixture
// application's three windows as the real arvelo tiles them (the large-minimum window shares a
// tile with another as its tab). The tab bar sits directly above its shown window in the
// server's stacking order; clicking the other tab shows that window (the large one, which then
// takes the whole screen with the other windows as its tabs); dragging a seam handle
// moves the seam and both neighbours follow, the handle and the tab bar with them while the
// button is held; a tab dragged shows the drop preview; Ctrl+Alt+Return shows the zoom bar.
// After each step the server's list holds exactly the panels that should be there. The same with a compositing manager (xcompmgr).
// Escape during a tab's drag cancels it, and a click where an unselected tab's glyphs would
// show is a click on that tab. Screenshots of every panel kind go to the build folder.
#include "ArveloTest.h"
#include "DropPreviewLook.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace e2e;

namespace {

const std::vector<std::string> kFixture = {"org.vomira.ArveloFixture"};
constexpr double kFewBeats = 15;

class ChromeEndToEnd : public ArveloTest {
protected:
    ChromeEndToEnd() : ArveloTest("chrome", ARVELO_PATH) {}

    // The screen once it has finished drawing (freshly shown panels paint on their first
    // expose): two pictures in a row alike within the work area (a manager's own panel may
    // tick: icewm's taskbar clock shows seconds).
    void screenshot(const std::string& name) {
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_TRUE(steadyScreenImage(kFewBeats, session.probe.workArea()))
            << "the screen did not hold still for " << file;
        saveScreenshot(file);
    }
    bool previewShown() { return largePanel().has_value(); }
    bool zoomBarShown() {
        for (const Panel& p : panels())
            if (p.frame.height == 32 && p.frame.width > 100 && p.frame.width < 400) return true;
        return false;
    }
    // Starts a compositing manager; false when none is installed.
    bool startCompositor() {
        if (std::system("command -v xcompmgr >/dev/null") != 0) return false;
        compositor_ = &session.start("xcompmgr", {"-n"});
        return waitUntil(kFewBeats, [&] { return stacking.compositing(); });
    }
    void stopCompositor() {
        ASSERT_TRUE(compositor_);
        compositor_->terminate();
        compositor_->waitForExit(5);
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return !stacking.compositing(); }));
    }
    // Every panel on screen has the form that shows: an alpha channel exactly while a
    // compositing manager runs.
    bool panelsHaveDepth(int depth) {
        const auto all = panels();
        return !all.empty() && std::all_of(all.begin(), all.end(), [&](const Panel& p) { return p.depth == depth; });
    }
    // The drop preview: the one large panel.
    std::optional<Panel> largePanel() {
        std::optional<Panel> preview;
        for (const Panel& p : panels())
            if (p.frame.width > 300 && p.frame.height > 300) preview = p;
        return preview;
    }
    // Presses the first tab and drags it down into the tile, where the preview shows, and
    // answers the preview panel (as the drag first shows it: it may still move with the drag).
    std::optional<Panel> dragTabIntoPreview(const Panel& bar) {
        const int x = bar.frame.x + 40, y = bar.frame.y + bar.frame.height / 2;
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.1",
                 "mousemove_relative", "--", "20", "120", "sleep", "0.1", "mousemove_relative", "--", "20", "120"});
        std::optional<Panel> preview;
        waitUntil(5, [&] {
            preview = largePanel();
            return preview.has_value();
        });
        return preview;
    }
    void dropBack() { xdotool({"mousemove_relative", "--", "-40", "-240", "sleep", "0.1", "mouseup", "1"}); }
    // The fixture's windows tiled by arvelo (fixture mode), once they hold still.
    Frames arranged() {
        session.start(ARVELO_FIXTURE_PATH, {});
        session.probe.settledFrames(
            kFixture, [](const Frames& frames) { return frames.size() == 3; }, kFewBeats);
        arvelo_ = &session.runArvelo({"--fixture-only"});
        // The large-minimum window is learnt within a few beats and goes into another's tile.
        EXPECT_TRUE(waitUntil(kFewBeats, [&] { return tabBar().has_value(); })) << describe();
        return session.probe.settledFrames(
            kFixture, [](const Frames&) { return true; }, kFewBeats);
    }
    std::vector<Panel> panels() { return stacking.panelsOf(arvelo_->pid()); }
    // The tab bar: the panel lying on top of a fixture window's frame, as wide as it.
    std::optional<Panel> tabBar() {
        const Frames frames = session.probe.framesOf(kFixture);
        for (const Panel& p : panels())
            for (const auto& [window, frame] : frames)
                if (p.frame.width == frame.width && p.frame.height >= 16 && p.frame.height <= 60 &&
                    std::abs(p.frame.y + p.frame.height - frame.y) <= 2 && p.frame.x == frame.x)
                    return p;
        return std::nullopt;
    }
    // The tab bar once it and the arrangement under it have held still for a second: after a
    // drop the tiles are laid out again and a press is held back for a moment.
    std::optional<Panel> steadyTabBar() {
        std::optional<Panel> last;
        Frames lastFrames;
        int still = 0;
        waitUntil(10, [&] {
            const auto bar = tabBar();
            const Frames frames = session.probe.framesOf(kFixture);
            if (bar && last && bar->frame == last->frame && frames == lastFrames)
                ++still;
            else
                still = 0;
            last = bar;
            lastFrames = frames;
            return still >= 20;
        });
        return still >= 20 ? last : std::nullopt;
    }
    // Seam handles: thin panels standing between tiles.
    std::vector<Panel> seamHandles() {
        std::vector<Panel> found;
        for (const Panel& p : panels())
            if (p.frame.width <= 12 || p.frame.height <= 12) found.push_back(p);
        return found;
    }
    std::string describe() {
        std::string text;
        for (const Panel& p : panels()) text += "panel " + p.frame.text() + "\n";
        return text + session.describe(session.probe.framesOf(kFixture));
    }
    // The fixture window right under a panel.
    std::optional<xcb_window_t> windowBelow(const Panel& bar) {
        for (const auto& [window, frame] : session.probe.framesOf(kFixture))
            if (frame.x == bar.frame.x && std::abs(bar.frame.y + bar.frame.height - frame.y) <= 2) return window;
        return std::nullopt;
    }

    Stacking stacking;
    ChildProcess* arvelo_ = nullptr;
    ChildProcess* compositor_ = nullptr;
};

TEST_F(ChromeEndToEnd, TabBarSitsAboveItsWindowAndItsOtherTabShowsThatWindow) {
    arranged();
    const auto bar = tabBar();
    ASSERT_TRUE(bar) << describe();
    const auto shown = windowBelow(*bar);
    ASSERT_TRUE(shown);
    const auto frame = stacking.frameOf(*shown);
    ASSERT_TRUE(frame);
    EXPECT_EQ(bar->position, frame->second + 1) << "directly above the shown window's frame\n" << describe();
    EXPECT_EQ(seamHandles().size(), 1u) << describe();
    EXPECT_EQ(panels().size(), 2u) << "a tab bar and a seam handle, nothing stale\n" << describe();
    screenshot("chrome-tab-bar.png");

    // The second tab sits right of the first: 4 + one tab width + 4 + half a tab.
    const int tabWidth = std::min(std::max((bar->frame.width - 8) / 2 - 4, 90), 260);
    const int x = bar->frame.x + 4 + tabWidth + 4 + tabWidth / 2;
    const int y = bar->frame.y + bar->frame.height / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    // The other window comes up in the tile's place and the first one is parked off screen;
    // the bar sits above the window now shown.
    std::optional<Panel> moved;
    const bool switched = waitUntil(kFewBeats, [&] {
        moved = tabBar();
        const auto below = moved ? windowBelow(*moved) : std::nullopt;
        return below && *below != *shown;
    });
    ASSERT_TRUE(switched) << describe();
    const Frame parked = session.probe.framesOf(kFixture).at(*shown);
    EXPECT_TRUE(parked.x > 1100 && parked.y > 600) << "parked in the corner: " << parked.text();
    EXPECT_TRUE(waitUntil(5,
                          [&] {
                              const auto bar = tabBar();
                              const auto below = bar ? windowBelow(*bar) : std::nullopt;
                              const auto frame = below ? stacking.frameOf(*below) : std::nullopt;
                              return frame && bar->position == frame->second + 1;
                          }))
        << "the new bar directly above the window now shown\n"
        << describe();
    // The window now shown is the large-minimum one: it needs the whole screen, so the other
    // tile's window is tucked into its group as well rather than left under it. The new bar is
    // the one panel left (no seam), and no window shown lies over another.
    xdotool({"mousemove", "700", "500"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 1 && seamHandles().empty(); }))
        << "the new bar alone, nothing stale\n"
        << describe();
    Frames shownNow;
    for (const auto& [window, frame] : session.probe.framesOf(kFixture))
        if (!(frame.x > 1100 && frame.y > 600)) shownNow[window] = frame;
    EXPECT_EQ(shownNow.size(), 1u) << describe();
    EXPECT_FALSE(anyOverlap(shownNow)) << describe();
    screenshot("chrome-other-tab.png");
}

TEST_F(ChromeEndToEnd, DraggingASeamHandleMovesTheSeamAndBothNeighboursFollow) {
    const Frames before = arranged();
    const auto handles = seamHandles();
    ASSERT_EQ(handles.size(), 1u) << describe();
    const Frame seam = handles.front().frame;
    const int x = seam.x + seam.width / 2, y = seam.y + seam.height / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    screenshot("chrome-seam-hover.png");
    xdotool({"mousedown", "1", "sleep", "0.1", "mousemove_relative", "--", "-60", "0", "sleep", "0.1",
             "mousemove_relative", "--", "-60", "0"});
    // While the button is held, the handle and the tab bar go with the windows.
    EXPECT_TRUE(waitUntil(5,
                          [&] {
                              const auto moved = seamHandles();
                              return moved.size() == 1 && moved.front().frame.x < seam.x - 90;
                          }))
        << "the handle goes with the drag\n"
        << describe();
    EXPECT_TRUE(waitUntil(5, [&] { return tabBar().has_value(); })) << "the tab bar over its window\n" << describe();
    xdotool({"mouseup", "1"});
    const Frames after = session.probe.settledFrames(
        kFixture,
        [&](const Frames& frames) {
            for (const auto& [window, frame] : frames)
                if (before.count(window) && frame.x > 100 && frame.x < before.at(window).x - 90) return true;
            return false;
        },
        kFewBeats);
    int leftMoved = 0, rightMoved = 0;
    for (const auto& [window, frame] : after) {
        if (!before.count(window) || frame.x < -100 || frame.x > 3000) continue;  // parked
        const Frame& was = before.at(window);
        if (was.x < seam.x && frame.width < was.width - 90) ++leftMoved;
        if (was.x > seam.x && frame.x < was.x - 90) ++rightMoved;
    }
    EXPECT_GE(leftMoved, 1) << describe();
    EXPECT_GE(rightMoved, 1) << describe();
    EXPECT_TRUE(waitUntil(5,
                          [&] {
                              const auto moved = seamHandles();
                              return moved.size() == 1 && moved.front().frame.x < seam.x - 90;
                          }))
        << "one new handle at the seam's new place\n"
        << describe();
}

TEST_F(ChromeEndToEnd, ADraggedTabShowsTheDropPreviewAndTheZoomBarComesWithAFocusedTile) {
    arranged();
    const auto bar = tabBar();
    ASSERT_TRUE(bar) << describe();
    const int x = bar->frame.x + 40, y = bar->frame.y + bar->frame.height / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.1", "mousemove_relative",
             "--", "20", "120", "sleep", "0.1", "mousemove_relative", "--", "20", "120"});
    EXPECT_TRUE(waitUntil(5, [&] { return previewShown(); })) << describe();
    screenshot("chrome-drop-preview.png");
    // Back where it started: dropped on its own tile.
    xdotool({"mousemove_relative", "--", "-40", "-240", "sleep", "0.1", "mouseup", "1"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return !previewShown(); })) << "the preview is gone after the drop\n"
                                                                       << describe();

    xdotool({"key", "ctrl+alt+Return"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return zoomBarShown(); })) << describe();
    xdotool({"mousemove", "5", "500"});
    screenshot("chrome-zoom-bar.png");
}

TEST_F(ChromeEndToEnd, UnderACompositingManagerThePanelsAreTranslucent) {
    if (!startCompositor()) GTEST_SKIP() << "xcompmgr is not installed";
    arranged();
    const auto bar = tabBar();
    ASSERT_TRUE(bar) << describe();
    EXPECT_EQ(bar->position, stacking.frameOf(*windowBelow(*bar))->second + 1) << describe();
    screenshot("chrome-composited-tab-bar.png");
    const int x = bar->frame.x + 40, y = bar->frame.y + bar->frame.height / 2;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.1", "mousemove_relative",
             "--", "20", "120", "sleep", "0.1", "mousemove_relative", "--", "20", "120"});
    EXPECT_TRUE(waitUntil(5, [&] { return previewShown(); })) << describe();
    screenshot("chrome-composited-drop-preview.png");
    xdotool({"mousemove_relative", "--", "-40", "-240", "sleep", "0.1", "mouseup", "1"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return !previewShown(); })) << describe();
    xdotool({"key", "ctrl+alt+Return"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return zoomBarShown(); })) << describe();
    screenshot("chrome-composited-zoom-bar.png");
}

// The dashboard and the settings window, opened while the chrome shows (no compositing
// manager; openbox, and the other managers of the matrix): no panel shows or takes a press
// inside either (each panel that overlaps it lies below its frame, as under openbox, or has it
// cut out of its shapes, as under mutter and metacity, which keep override-redirect windows
// above the windows they manage), and the seam handle stays above the arranged windows. Then
// a click beside our windows (under mutter, once the user has dragged them aside) raises the
// window under the tab bar above them: its tab bar is whole again, above it.
TEST_F(ChromeEndToEnd, OurOwnWindowsComeAboveThePanelsThatStayAboveTheArrangedWindows) {
    arranged();
    ASSERT_EQ(seamHandles().size(), 1u) << describe();
    struct Case {
        std::string argument;
        std::string title;
    };
    std::vector<Client> own;
    for (const Case& c : {Case{"arvelo://no-such-command", "Vomira"},
                          Case{"--open-settings=general", "Vomira \u2014 Rev & Uzidu Settings"}}) {
        SCOPED_TRACE(c.title);
        ChildProcess& second = session.runArvelo({c.argument}, "second.log");
        EXPECT_EQ(second.waitForExit(10), 0) << session.home.read("second.log");
        std::optional<Client> window;
        ASSERT_TRUE(waitUntil(kFewBeats, [&] {
            for (const Client& client : session.probe.clients())
                if (client.title == c.title) window = client;
            return window.has_value();
        })) << describe();
        // Where the manager placed it by now.
        session.probe.settledFrames(
            kFixture, [](const Frames&) { return true; }, kFewBeats, 1.0);
        for (const Client& client : session.probe.clients())
            if (client.title == c.title) window = client;
        own.push_back(*window);
        std::vector<Panel> showing;
        const auto ownAbovePanels = [&] {
            showing.clear();
            const auto frame = stacking.frameOf(window->window);
            if (!frame) return false;
            const auto reaches = [&](const std::vector<Frame>& shape) {
                return std::any_of(shape.begin(), shape.end(),
                                   [&](const Frame& f) { return f.intersects(window->frame); });
            };
            int overlapping = 0;
            for (const Panel& p : panels()) {
                if (!p.frame.intersects(window->frame)) continue;
                ++overlapping;
                if (p.position > frame->second &&
                    (reaches(stacking.shapeOf(p, false)) || reaches(stacking.shapeOf(p, true))))
                    showing.push_back(p);
            }
            return overlapping > 0 && showing.empty();
        };
        EXPECT_TRUE(waitUntil(5, ownAbovePanels))
            << (showing.empty() ? std::string("no panel overlaps it")
                                : "a panel shows inside it at " + showing.front().frame.text())
            << "\n"
            << describe();
        for (const auto& [window, frame] : session.probe.framesOf(kFixture)) {
            const auto arranged = stacking.frameOf(window);
            ASSERT_TRUE(arranged);
            for (const Panel& handle : seamHandles())
                EXPECT_GT(handle.position, arranged->second) << "the seam handle above an arranged window";
        }
        screenshot(std::string("chrome-above-panels-") + (c.title == "Vomira" ? "dashboard" : "settings") + ".png");
    }

    // A click on the tab bar's window, beside our windows, raises it above them.
    const auto bar = tabBar();
    ASSERT_TRUE(bar) << describe();
    const auto under = windowBelow(*bar);
    ASSERT_TRUE(under) << describe();
    const Frame shown = session.probe.framesOf(kFixture).at(*under);
    std::optional<std::pair<int, int>> beside;
    const auto findBeside = [&] {
        for (int y = shown.y + 20; y < shown.y + shown.height - 20 && !beside; y += 20)
            for (int x = shown.x + 20; x < shown.x + shown.width - 20 && !beside; x += 20)
                if (std::none_of(own.begin(), own.end(), [&](const Client& c) {
                        return c.frame.intersects({x - 10, y - 10, 20, 20});
                    }))
                    beside = std::pair(x, y);
    };
    findBeside();
    if (!beside) {
        // mutter maximises the dashboard on this small screen, and our windows cover the whole
        // of the window: the user drags each of our windows by its title bar to the top corner
        // away from the window (the last opened first: it lies on top), restoring the dashboard
        // first (a double click on its title bar). A drag ends a little short of the pointer
        // (mutter's drag threshold), so the pointer goes a little further.
        const Frame screen = session.probe.screen();
        const int top = session.probe.workArea().y;
        const bool toLeft = shown.x + shown.width / 2 > screen.width / 2;
        const auto update = [&](Client& c) {
            for (const Client& now : session.probe.clients())
                if (now.window == c.window) c = now;
        };
        // A strip of the window 60 pixels wide, on the side the user clears, shows.
        const auto clear = [&](const Frame& f) {
            return toLeft ? f.x + f.width <= shown.x + shown.width - 60 : f.x >= shown.x + 60;
        };
        for (auto c = own.rbegin(); c != own.rend(); ++c) {
            SCOPED_TRACE(c->title);
            if (c->maximizedAxes) {
                ASSERT_TRUE(doubleClick(c->frame.x + c->frame.width / 2, c->frame.y + 12));
                ASSERT_TRUE(waitUntil(kFewBeats,
                                      [&] {
                                          update(*c);
                                          return c->maximizedAxes == 0;
                                      }))
                    << "still maximised at " << c->frame.text();
            }
            const int x = c->frame.x + c->frame.width / 2, y = c->frame.y + 12;
            const int dx = (toLeft ? -40 : screen.width - c->frame.width + 40) - c->frame.x, dy = top - c->frame.y;
            std::vector<std::string> drag{"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
            for (int i = 1; i <= 8; ++i)
                drag.insert(drag.end(), {"mousemove", std::to_string(x + dx * i / 8), std::to_string(y + dy * i / 8),
                                         "sleep", "0.05"});
            drag.insert(drag.end(), {"mouseup", "1"});
            ASSERT_TRUE(xdotool(drag));
            const Frame from = c->frame;
            ASSERT_TRUE(waitUntil(kFewBeats,
                                  [&] {
                                      update(*c);
                                      return clear(c->frame);
                                  }))
                << "dragged by " << dx << ", " << dy << " from " << from.text() << " to " << c->frame.text();
        }
        findBeside();
    }
    ASSERT_TRUE(beside) << "our windows cover the whole of " << shown.text() << " (" << own.front().frame.text() << ", "
                        << own.back().frame.text() << ")\n"
                        << describe();
    click(beside->first, beside->second);
    std::optional<Panel> whole;
    const auto barWholeAboveItsWindow = [&] {
        const auto frame = stacking.frameOf(*under);
        whole = tabBar();
        if (!frame || !whole || whole->position <= frame->second) return false;
        const auto input = stacking.shapeOf(*whole, true);
        const auto bounding = stacking.shapeOf(*whole, false);
        // It shows where our windows lie under it, too (its outline only rounds its corners).
        const auto shows = [&](int x, int y) {
            return std::any_of(bounding.begin(), bounding.end(), [&](const Frame& f) {
                return x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
            });
        };
        const int middle = whole->frame.y + whole->frame.height / 2;
        for (const Client& c : own)
            if (c.frame.intersects(whole->frame) &&
                !shows(std::clamp(c.frame.x + 20, whole->frame.x + 20, whole->frame.x + whole->frame.width - 20),
                       middle))
                return false;
        return input.size() == 1 && input.front() == whole->frame;
    };
    EXPECT_TRUE(waitUntil(kFewBeats, barWholeAboveItsWindow)) << "the tab bar of the raised window is whole, above it\n"
                                                              << describe();
    for (const Client& c : own) {
        const auto frame = stacking.frameOf(c.window);
        const auto raised = stacking.frameOf(*under);
        ASSERT_TRUE(frame && raised);
        EXPECT_GT(raised->second, frame->second) << "the click raised " << *under << " above " << c.title;
    }
}

// The drop preview over a tile, as the screen shows it without and with a compositing
// manager: the window under the preview shows untouched (no compositor: only the frame and the
// label box are there) or lightly tinted, and the label stands out from its box.
TEST_F(ChromeEndToEnd, TheDropPreviewLetsTheTileShowThroughAndItsLabelReads) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with xcompmgr" : "without a compositing manager");
        if (composited && !startCompositor()) GTEST_SKIP() << "xcompmgr is not installed";
        if (!arvelo_) arranged();
        const auto bar = steadyTabBar();
        ASSERT_TRUE(bar) << describe();
        // What the screen shows where the preview will be: the tile's window.
        ASSERT_TRUE(dragTabIntoPreview(*bar)) << describe();
        dropBack();
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; })) << describe();
        const auto under = steadyScreenImage(kFewBeats, session.probe.workArea());
        ASSERT_TRUE(under) << "the screen did not hold still";

        const auto again = steadyTabBar();
        ASSERT_TRUE(again) << describe();
        ASSERT_TRUE(dragTabIntoPreview(*again));
        // The preview where the drag ends (it may first show where the pointer passed) and the
        // screen with it, once both hold still.
        std::optional<Panel> held;
        std::optional<ScreenImage> shown;
        ASSERT_TRUE(waitUntil(kFewBeats, [&] {
            const auto before = largePanel();
            shown = steadyScreenImage(kFewBeats);
            held = largePanel();
            return before && held && shown && before->frame == held->frame;
        })) << describe();
        saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/" +
                       (composited ? "chrome-preview-composited.png" : "chrome-preview-outline.png"));
        EXPECT_EQ(dropPreviewFaults(*under, *shown, held->frame, composited), "");
        dropBack();
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; })) << describe();
    }
}

// A compositing manager started and stopped while arvelo runs: every panel, the drop preview
// made before too, takes the form that shows at once (an alpha channel with it, none without).
TEST_F(ChromeEndToEnd, ACompositorStartedOrStoppedIsFollowedByEveryPanel) {
    if (std::system("command -v xcompmgr >/dev/null") != 0) GTEST_SKIP() << "xcompmgr is not installed";
    arranged();
    ASSERT_TRUE(dragTabIntoPreview(*tabBar())) << describe();  // the preview is made opaque
    dropBack();
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; })) << describe();
    EXPECT_TRUE(panelsHaveDepth(24)) << describe();

    ASSERT_TRUE(startCompositor());
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return panelsHaveDepth(32); })) << describe();
    const auto bar = steadyTabBar();
    ASSERT_TRUE(bar) << describe();
    const auto preview = dragTabIntoPreview(*bar);
    ASSERT_TRUE(preview) << describe();
    EXPECT_EQ(preview->depth, 32) << "the preview follows too";
    dropBack();
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; })) << describe();

    stopCompositor();
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return panelsHaveDepth(24); })) << describe();
    const auto last = steadyTabBar();
    ASSERT_TRUE(last) << describe();
    const auto opaque = dragTabIntoPreview(*last);
    ASSERT_TRUE(opaque) << describe();
    EXPECT_EQ(opaque->depth, 24);
    dropBack();
}

// A window manager's own compositor turned off and on while arvelo runs (the manager replaced
// by itself with compositing off, then on: xfwm4, marco, metacity): every panel, the drop
// preview made before included, takes the form that shows, as with xcompmgr, and so do the
// panels of the layout applied again once the new manager has the windows.
TEST_F(ChromeEndToEnd, AWindowManagersOwnCompositorTurnedOffAndOnIsFollowedByEveryPanel) {
    const std::string manager = environmentValue("VOMIRA_XVFB_WM");
    const auto command = [&](bool compositing) -> std::vector<std::string> {
        if (manager == "xfwm4")
            return {"--replace", "--sm-client-disable", compositing ? "--compositor=on" : "--compositor=off"};
        if (manager == "marco" || manager == "metacity")
            return {"--replace", "--sm-disable", compositing ? "--composite" : "--no-composite"};
        return {};
    };
    if (command(true).empty()) GTEST_SKIP() << "no compositor of its own to switch under '" << manager << "'";
    arranged();
    ASSERT_TRUE(dragTabIntoPreview(*tabBar())) << describe();  // the preview is made in today's form
    dropBack();
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; })) << describe();
    const bool startedWith = stacking.compositing();
    EXPECT_TRUE(panelsHaveDepth(startedWith ? 32 : 24)) << describe();

    for (const bool compositing : {!startedWith, startedWith}) {
        SCOPED_TRACE(manager + (compositing ? " compositing" : " not compositing"));
        const int depth = compositing ? 32 : 24;
        const xcb_window_t before = session.probe.windowManagerCheck();
        session.start(manager, command(compositing), {}, session.home.path(manager + ".log").string());
        ASSERT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  const xcb_window_t now = session.probe.windowManagerCheck();
                                  return now != 0 && now != before && stacking.compositing() == compositing;
                              }))
            << "the manager came back " << (compositing ? "with" : "without") << " its compositor\n"
            << session.home.read(manager + ".log");
        EXPECT_TRUE(waitUntil(kFewBeats, [&] { return panelsHaveDepth(depth); })) << describe();
        // Laid out again once the manager has the windows: the panels of the new layout too.
        session.probe.settledFrames(
            kFixture, [](const Frames&) { return true; }, kFewBeats, 1.0);
        EXPECT_TRUE(waitUntil(kFewBeats, [&] { return !seamHandles().empty() && panelsHaveDepth(depth); }))
            << describe();
    }
}

// Escape (xdotool, so the key goes to the focused application: panels never take the keyboard)
// while a tab is dragged over the middle of the other tile: the drag stops and its preview
// goes, and the release that follows there changes nothing. Without the Escape that release
// would make the dragged window a tab of the other tile.
TEST_F(ChromeEndToEnd, EscapeDuringATabDragCancelsItAndTheReleaseChangesNothing) {
    const Frames before = arranged();
    const auto bar = steadyTabBar();
    ASSERT_TRUE(bar) << describe();
    const auto shown = windowBelow(*bar);
    ASSERT_TRUE(shown);
    const Frame screen = session.probe.screen();
    std::optional<Frame> other;
    for (const auto& [window, frame] : before)
        if (window != *shown && frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
            frame.y + frame.height <= screen.height)
            other = frame;
    ASSERT_TRUE(other) << "a tile beside the tab bar's\n" << describe();

    const int x = bar->frame.x + 40, y = bar->frame.y + bar->frame.height / 2;
    const int toX = other->x + other->width / 2, toY = other->y + other->height / 2;
    std::vector<std::string> drag = {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
    for (int i = 1; i <= 6; ++i)
        drag.insert(drag.end(), {"sleep", "0.1", "mousemove", std::to_string(x + (toX - x) * i / 6),
                                 std::to_string(y + (toY - y) * i / 6)});
    xdotool(drag);
    ASSERT_TRUE(waitUntil(5, [&] { return previewShown(); })) << "the drag shows its preview\n" << describe();
    screenshot("chrome-escape-before.png");

    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil(5, [&] { return !previewShown(); })) << "Escape takes the preview away\n" << describe();
    xdotool({"mouseup", "1"});
    const Frames after = session.probe.settledFrames(
        kFixture, [](const Frames&) { return true; }, kFewBeats, 2.0);
    for (const auto& [window, was] : before) {
        ASSERT_TRUE(after.count(window)) << describe();
        EXPECT_TRUE(after.at(window).near(was, 2)) << window << " moved from " << was.text() << "\n" << describe();
    }
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return panels().size() == 2; }))
        << "the tab bar and the seam handle, nothing else\n"
        << describe();
}

// A click on an unselected tab right where its minimise or close glyph would show, with the
// pointer arriving there at that very moment (on a 948-pixel bar, the minimise glyph of the
// first tab lies a quarter of the way along): the tab's window shows, and no window is
// minimised or closed.
TEST_F(ChromeEndToEnd, AClickWhereAnUnselectedTabsGlyphsWouldShowShowsThatTab) {
    arranged();
    const auto first = steadyTabBar();
    ASSERT_TRUE(first) << describe();
    const auto selected = windowBelow(*first);
    ASSERT_TRUE(selected);
    std::optional<xcb_window_t> otherTab;
    // The bar's geometry: tabs 4 pixels in and apart, as wide as half the bar allows
    // (90 to 260); glyphs of glyphSide(tab height) at the tab's trailing end.
    const auto tabLeft = [](const Panel& bar, int index) {
        const int width = std::min(std::max((bar.frame.width - 8) / 2 - 4, 90), 260);
        return std::pair(bar.frame.x + 4 + index * (width + 4), width);
    };
    struct Case {
        const char* glyph;
        int tab;
    };
    for (const Case& c : {Case{"minimise", 1}, Case{"close", 0}}) {
        SCOPED_TRACE(std::string(c.glyph) + " glyph of tab " + std::to_string(c.tab));
        const auto bar = steadyTabBar();
        ASSERT_TRUE(bar) << describe();
        const auto before = windowBelow(*bar);
        ASSERT_TRUE(before);
        const int header = std::max(bar->frame.height - 4, 16);
        const int tabHeight = std::max(header - 8, 12);
        const int glyph = std::max(std::min(tabHeight - 6, 18), 12);
        const auto [left, width] = tabLeft(*bar, c.tab);
        const int glyphLeft = c.tab == 1 ? width - 6 - 2 * glyph - 2 : width - 6 - glyph;
        const int x = left + glyphLeft + glyph / 2, y = bar->frame.y + bar->frame.height / 2;
        xdotool({"mousemove", "700", "500"});
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        const bool switched = waitUntil(kFewBeats, [&] {
            const auto now = tabBar();
            const auto below = now ? windowBelow(*now) : std::nullopt;
            return below && *below != *before;
        });
        EXPECT_TRUE(switched) << "the clicked tab's window shows\n" << describe();
        if (c.tab == 1) otherTab = switched ? windowBelow(*tabBar()) : std::nullopt;
        std::size_t count = 0;
        for (const Client& client : session.probe.clients()) {
            if (client.className != kFixture.front()) continue;
            ++count;
            const auto now = tabBar();
            if (now && windowBelow(*now) == client.window) {
                EXPECT_FALSE(client.hidden) << "the shown tab's window is minimised";
            }
        }
        EXPECT_EQ(count, 3u) << "no window closed\n" << describe();
    }
    EXPECT_TRUE(otherTab && *otherTab != *selected);
    const auto last = tabBar();
    EXPECT_TRUE(last && windowBelow(*last) == selected) << "the first tab's window is back\n" << describe();
}

}  // namespace
