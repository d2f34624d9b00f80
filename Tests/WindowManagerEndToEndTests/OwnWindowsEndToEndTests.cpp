// SPDX-License-Identifier: MIT
// OwnWindowsEndToEndTests.cpp: the program's own windows over an arranged layout, under the
// window manager that scripts/with-xvfb --wm started: xterm, xclock and xlogo tiled (seam
// handles between them), the window map opened by Ctrl+Alt+W and, once Escape closed it (every
// panel takes presses all over again), the dashboard opened by an `arvelo://` URL. No panel of
// ours shows or takes presses inside one of our windows while it shows:
// each panel that overlaps it lies below its frame in the X server's stacking order or has the
// window cut out of its bounding and input shapes (mutter and metacity keep override-redirect
// windows above the windows they manage); a press dragged 120 pixels inside the dashboard,
// across a seam that runs under it, belongs to the dashboard: no tile changes.
#include "ArveloTest.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

const std::vector<std::string> kPrograms = {"XTerm", "XClock", "XLogo"};
constexpr double kFewBeats = 20;  // seconds: start-up plus a few 0.7 s beats on a busy machine
constexpr double kWatch = 2.5;    // seconds the stacking is watched once it is right
constexpr int kTolerance = 2;     // pixels
constexpr int kDrag = 120;        // pixels

class OwnWindowsEndToEnd : public ArveloTest {
protected:
    OwnWindowsEndToEnd() : ArveloTest("arvelo-own-windows-e2e", {}, kWindowMapOn) {}

    void SetUp() override {
        ArveloTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        manager = environmentValue("VOMIRA_XVFB_WM");
    }

    std::optional<Client> windowTitled(const std::string& title) {
        for (const Client& client : session.probe.clients())
            if (client.title == title && client.className == "org.vomira.Arvelo") return client;
        return std::nullopt;
    }

    // arvelo's panels that overlap `own` on screen, lie above its frame in the stacking order
    // and show or take presses inside it, and how many overlap it at all.
    struct Overlap {
        std::vector<Panel> above;
        int overlapping = 0;
        int stackedAbove = 0;  // above its frame, whatever their shapes
    };
    Overlap panelsOver(const Client& own) {
        Overlap result;
        const auto frame = stacking.frameOf(own.window);
        if (!frame) return result;
        const auto reaches = [&](const std::vector<Frame>& shape) {
            return std::any_of(shape.begin(), shape.end(), [&](const Frame& f) { return f.intersects(own.frame); });
        };
        for (const Panel& panel : stacking.panelsOf(arvelo->pid())) {
            if (panel.window == frame->first || !panel.frame.intersects(own.frame)) continue;
            ++result.overlapping;
            if (panel.position > frame->second) ++result.stackedAbove;
            if (panel.position > frame->second &&
                (reaches(stacking.shapeOf(panel, false)) || reaches(stacking.shapeOf(panel, true))))
                result.above.push_back(panel);
        }
        return result;
    }
    // Right once (within a few beats) and still right each time it is looked at for kWatch
    // seconds after: some panel lies under the window, none over it.
    void expectAboveEveryPanel(const Client& own) {
        Overlap last;
        const auto right = [&] {
            last = panelsOver(own);
            return last.overlapping > 0 && last.above.empty();
        };
        EXPECT_TRUE(waitUntil(kFewBeats, right)) << describe(own, last);
        if (HasFailure()) return;
        waitUntil(kWatch, [&] { return !right(); });
        EXPECT_TRUE(last.overlapping > 0 && last.above.empty()) << "a while later\n" << describe(own, last);
        // Which way it holds is the manager's: mutter and metacity keep override-redirect windows
        // above the windows they manage, so there every overlapping panel lies above our window
        // with the window cut out of its shapes; under the others every one lies below its frame.
        const bool panelsKeptAbove = manager == "mutter" || manager == "metacity";
        EXPECT_EQ(last.stackedAbove, panelsKeptAbove ? last.overlapping : 0) << "overlapping panels above the frame\n"
                                                                             << describe(own, last);
    }
    std::string describe(const Client& own, const Overlap& overlap) {
        std::string text = "under " + manager + ": " + own.title + " " + own.frame.text() + ", " +
                           std::to_string(overlap.overlapping) + " panels overlap it, above it:";
        for (const Panel& p : overlap.above) text += " " + p.frame.text();
        return text + "\n" + session.describe(framesOf());
    }

    Frames framesOf() { return session.probe.framesOf(kPrograms); }

    std::string manager;
    ChildProcess* arvelo = nullptr;
    Stacking stacking;
};

}  // namespace

TEST_F(OwnWindowsEndToEnd, TheDashboardAndTheMapStayAboveEveryPanelAndKeepTheirPresses) {
    session.start("/usr/bin/xterm", {"-geometry", "80x24+52+71"});
    session.start("/usr/bin/xclock", {"-geometry", "200x200+400+300"});
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    const Frames tiles = session.arrange(kPrograms, 3, kFewBeats);
    ASSERT_EQ(tiles.size(), 3u) << session.describe(tiles);
    ASSERT_FALSE(anyOverlap(tiles)) << session.describe(tiles);
    arvelo = session.arvelo();
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return stacking.panelsOf(arvelo->pid()).size() >= 2; }))
        << "the seam handles show";
    const Frames arranged = session.probe.settledFrames(
        kPrograms, [](const Frames& f) { return f.size() == 3; }, kFewBeats, 1.0);

    // The window map, opened by its key.
    xdotool({"key", "ctrl+alt+w"});
    std::optional<Client> map;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return (map = windowTitled("Windows")).has_value(); }))
        << "Ctrl+Alt+W opens the map\n"
        << session.home.read("arvelo.log");
    {
        SCOPED_TRACE("the window map");
        expectAboveEveryPanel(*map);
    }

    // Escape closes the map: every panel takes presses all over again.
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return !windowTitled("Windows"); })) << "Escape closes the map";
    std::vector<Panel> cut;
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              cut.clear();
                              for (const Panel& panel : stacking.panelsOf(arvelo->pid())) {
                                  const auto input = stacking.shapeOf(panel, true);
                                  if (input.size() != 1 || input.front() != panel.frame) cut.push_back(panel);
                              }
                              return cut.empty();
                          }))
        << cut.size() << " panels still take no press somewhere, the first at " << cut.front().frame.text();

    // The dashboard, opened as a launcher opens it.
    ChildProcess& second = session.runArvelo({"arvelo://"}, "second.log");
    EXPECT_EQ(second.waitForExit(10), 0) << session.home.read("second.log");
    std::optional<Client> dashboard;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return (dashboard = windowTitled("Vomira")).has_value(); }))
        << "the dashboard opens";
    {
        SCOPED_TRACE("the dashboard");
        expectAboveEveryPanel(*dashboard);
    }
    // Where the manager placed it by now.
    dashboard = windowTitled("Vomira");
    ASSERT_TRUE(dashboard);

    // A press inside the dashboard, over a seam handle that runs under it, dragged across the seam.
    const Frame& d = dashboard->frame;
    const Frame inside{d.x + 60, d.y + 60, d.width - 120, d.height - 120};
    std::optional<Panel> seam;
    for (const Panel& p : stacking.panelsOf(arvelo->pid()))
        if ((p.frame.width <= 16 || p.frame.height <= 16) && p.frame.intersects(inside)) seam = p;
    ASSERT_TRUE(seam) << "no seam handle runs under the dashboard\n" << describe(*dashboard, {});
    const Frame& s = seam->frame;
    const int x0 = std::max(s.x, inside.x), x1 = std::min(s.x + s.width, inside.x + inside.width);
    const int y0 = std::max(s.y, inside.y), y1 = std::min(s.y + s.height, inside.y + inside.height);
    const int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    const bool across = s.width <= 16;  // a vertical seam is dragged sideways
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        xdotool({"sleep", "0.05", "mousemove", std::to_string(across ? x + kDrag * step / 6 : x),
                 std::to_string(across ? y : y + kDrag * step / 6)});
    xdotool({"sleep", "0.2", "mouseup", "1"});
    const Frames after = session.probe.settledFrames(
        kPrograms, [](const Frames& f) { return f.size() == 3; }, kFewBeats, 1.5);
    for (const auto& [window, frame] : arranged)
        EXPECT_TRUE(after.count(window) && after.at(window).near(frame, kTolerance))
            << "a press at " << x << ", " << y << " inside the dashboard " << d.text() << " moved " << window
            << " from " << frame.text() << "\n"
            << session.describe(after);
}
