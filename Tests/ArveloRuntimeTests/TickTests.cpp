// SPDX-License-Identifier: MIT
// TickTests.cpp: the beat's pass on the simulated desktop: new windows docked beside the
// largest tile, drift put back after the quiet time with bounded retries, a hand resize turned
// into a seam move, the busy rule, zooming onto an oversized modal dialog, bringing forward the tab that
// received focus, and what a restore, a display that briefly vanishes or a window server that
// does not answer leave.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

#include <cctype>
#include <cmath>
#include <set>

using namespace arvelo;
using arvelo::testing::TickScene;
using platform::sim::WindowHandle;

namespace {

class Tick : public TickScene {
protected:
    platform::sim::AppHandle editor() { return desktop.launch("org.example.Editor", "Editor"); }
};

TEST_F(Tick, ANewWindowIsDockedRightOfALandscapeTileOrBelowAPortraitOne) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();
    ASSERT_EQ(tree().allWindows(), keys({a}));

    // The only tile is landscape: the newcomer goes to its right.
    auto b = app.openWindow("b", {100, 100, 500, 350});
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().axis, SplitAxis::horizontal);
    EXPECT_EQ(tree().allWindows(), keys({a, b}));
    EXPECT_EQ(a.frame(), Rect(8, 8, 708, 884));
    EXPECT_EQ(b.frame(), Rect(724, 8, 708, 884));

    // Both tiles are now portrait and equal: the first one gets the newcomer below it.
    auto c = app.openWindow("c", {140, 140, 500, 350});
    wait(Coordinator::kBeatInterval);
    const auto left = tree().children.at(0);
    EXPECT_EQ(left.axis, SplitAxis::vertical);
    EXPECT_EQ(left.allWindows(), keys({a, c}));
    EXPECT_EQ(c.frame(), Rect(8, 454, 708, 438));
    EXPECT_EQ(coordinator->model().status.get(),
              "3 docked windows. Drag a title bar to an edge to dock, or float a window from the dashboard.");
}

TEST_F(Tick, NothingIsDockedWhileTheButtonIsHeldOrWhileTilingIsOff) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();

    auto b = app.openWindow("b", {100, 100, 500, 350});
    desktop.pressLeftButton();
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), keys({a}));
    EXPECT_EQ(b.frame(), Rect(100, 100, 500, 350));

    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    desktop.releaseLeftButton();
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), keys({a}));

    CoordinatorTestAccess::setAutoTile(*coordinator, true);
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), keys({a, b}));
}

TEST_F(Tick, AWindowDraggedByHandIsPutBackOnceTheQuietTimeIsOver) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();  // applied at 0 s
    const Rect tile = a.frame();

    wait(0.3);  // the first placement check found it in place
    a.moveTo(tile.offsetBy(40, 0));
    wait(1.7);  // beats at 0.7 and 1.4 s are within 1.5 s of the apply
    EXPECT_EQ(a.frame(), tile.offsetBy(40, 0));
    wait(0.1);  // the beat at 2.1 s
    EXPECT_EQ(a.frame(), tile);

    // Drift of 6 points is tolerated, 7 is not.
    wait(3.0);
    b.moveTo(b.frame().offsetBy(0, 6));
    const Rect tolerated = b.frame();
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(b.frame(), tolerated);
    b.moveTo(tolerated.offsetBy(0, 1));
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(b.frame(), tolerated.offsetBy(0, -6));
}

// Another program that moves a window without giving its size (wmctrl -e 0,x,y,-1,-1) can leave
// it taller by a title bar under some managers (fluxbox): a move of the whole window whose size
// changed by no more than decorations add is put back, not taken as a hand resize.
struct OtherProgramCase {
    const char* what;
    bool rightTile;  // the window changed: the left tile's or the right tile's
    double dx, dy, dwidth, dheight;
    bool handResize;
};
// Its name stands for the case in the listing CTest's names are made from (a pointer would not
// stay the same from one listing to the next).
void PrintTo(const OtherProgramCase& c, std::ostream* out) { *out << c.what; }

class TickOtherProgram : public TickScene, public ::testing::WithParamInterface<OtherProgramCase> {};

TEST_P(TickOtherProgram, AMoveWithinTheDecorationErrorIsPutBackAndAResizeMovesTheSeam) {
    const OtherProgramCase c = GetParam();
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    ASSERT_EQ(tree().ratio, 0.5);
    auto& window = c.rightTile ? b : a;
    const Rect tile = window.frame();

    wait(0.3);
    window.moveTo({tile.x + c.dx, tile.y + c.dy, tile.width + c.dwidth, tile.height + c.dheight});
    wait(1.8);  // the beat at 2.1 s

    if (c.handResize) {
        EXPECT_NE(tree().ratio, 0.5);
    } else {
        EXPECT_EQ(tree().ratio, 0.5);
        EXPECT_EQ(window.frame(), tile) << "put back";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TickOtherProgram,
                         ::testing::Values(OtherProgramCase{"moved, a title bar taller", false, 40, 30, 0, 22, false},
                                           OtherProgramCase{"moved, a little larger both ways", true, -40, 30, 10, 22,
                                                            false},
                                           OtherProgramCase{"left edge dragged", true, -100, 0, 100, 0, true},
                                           OtherProgramCase{"right edge dragged", false, 0, 0, 200, 0, true},
                                           OtherProgramCase{"moved and much wider", false, 40, 30, 200, 0, true}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

// Where parked windows are minimised too, a parked window that someone shows again is parked
// (and minimised) again by the beat after the quiet time.
TEST_F(Tick, AParkedWindowShownAgainIsMinimisedAgain) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    desktop.world().offScreenWindowsStayInSight = true;
    coordinator->dock(keyOf(b), tree().leaf(keyOf(a))->id, "1", DockEdge::tab);
    coordinator->selectTab(keyOf(a), "1");
    ASSERT_TRUE(recordOf(b).parked);
    ASSERT_TRUE(b.state().minimized);

    // Shown again by another program; the focus stays on the shown tab.
    b.minimize(false);
    a.raise();
    wait(2.5);
    EXPECT_TRUE(recordOf(b).parked);
    EXPECT_TRUE(b.state().minimized);
}

// Where parked windows are minimised too, a window the arranger shows again is its own again at
// once: a step right after (before any beat has read the window again) keeps it in the layout,
// and once the beats have run every window in the layout is minimised exactly while parked.
class TickMinimisingParked : public Tick {
protected:
    void SetUp() override {
        desktop.addDisplay("Built-in", {1440, 900});
        auto app = editor();
        for (int i = 0; i < 3; ++i)
            windows.push_back(app.openWindow(std::string(1, char('a' + i)), {40.0 + 60 * i, 40.0 + 50 * i, 500, 350}));
        start();
        desktop.world().offScreenWindowsStayInSight = true;
        ASSERT_EQ(tree().allWindows().size(), 3u);
    }

    std::set<std::string> arranged() const {
        const auto all = tree().allWindows();
        return {all.begin(), all.end()};
    }
    std::set<std::string> everyWindow() const {
        std::set<std::string> all;
        for (const auto& window : windows) all.insert(keyOf(window));
        return all;
    }
    Point middleOf(const WindowHandle& window) const {
        for (const auto& tile : coordinator->layout("1").tiles)
            if (std::find(tile.windows.begin(), tile.windows.end(), keyOf(window)) != tile.windows.end())
                return {tile.frame.midX(), tile.frame.midY()};
        return {};
    }
    void expectMinimisedExactlyWhileParked() const {
        for (const auto& window : windows)
            EXPECT_EQ(window.state().minimized, recordOf(window).parked) << window.state().title;
    }

    std::vector<WindowHandle> windows;
};

TEST_F(TickMinimisingParked, WindowsComingBackFromBehindAZoomStayThroughTheNextStep) {
    coordinator->focus(keyOf(windows[0]));
    wait(Coordinator::kBeatInterval);  // a beat reads the parked windows minimised
    ASSERT_TRUE(windows[1].state().minimized);
    ASSERT_EQ(recordOf(windows[1]).minimized, true);
    coordinator->zoomOut();
    coordinator->unfocusAll();
    EXPECT_EQ(arranged(), everyWindow());
    wait(3);
    EXPECT_EQ(arranged(), everyWindow());
    expectMinimisedExactlyWhileParked();
    EXPECT_FALSE(windows[1].state().minimized);
}

// The windows one step hides are parked together: every move to a spot is sent before anything
// that waits for the window manager's answers (a read of a window, a minimise), and the
// minimises follow the moves. Putting every window back writes every frame (to the minimised
// windows as they are) before any window is shown again, and once they are shown writes
// nothing more: one read finds them back. On X11 a read waits for the answers to every frame
// request sent before it, so a step costs one wait, not one per window.
TEST_F(TickMinimisingParked, TheWindowsOfOneStepAreParkedAndPutBackTogether) {
    using platform::sim::Call;
    using platform::sim::Request;
    const std::vector<Rect> opened{{40, 40, 500, 350}, {100, 90, 500, 350}, {160, 140, 500, 350}};
    const auto hidden = [&](const Call& call) {
        return call.element == windows[1].element() || call.element == windows[2].element();
    };
    const auto isWrite = [](const Call& call, std::string_view name) {
        return call.request == Request::set && call.name == name;
    };
    desktop.calls().clear();
    coordinator->focus(keyOf(windows[0]));
    ASSERT_TRUE(recordOf(windows[1]).parked && recordOf(windows[2]).parked);
    {
        const std::vector<Call> calls = desktop.calls().all();
        std::vector<std::size_t> moves;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (hidden(calls[i]) && isWrite(calls[i], platform::ax::kPosition)) moves.push_back(i);
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves.back() - moves.front(), moves.size() - 1) << "the moves to the spots follow one another";
        for (std::size_t i = 0; i < moves.front(); ++i)
            EXPECT_FALSE(hidden(calls[i]) && isWrite(calls[i], platform::ax::kMinimized)) << calls[i].description();
    }
    expectMinimisedExactlyWhileParked();

    desktop.calls().clear();
    coordinator->freeAllWindows();
    const std::vector<Call> calls = desktop.calls().all();
    std::size_t firstShown = calls.size(), lastWrite = 0, lastFrameWrite = 0, shown = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].request == Request::set) lastWrite = i;
        if (isWrite(calls[i], platform::ax::kMinimized) && calls[i].value == platform::AccessValue(false)) {
            firstShown = std::min(firstShown, i);
            ++shown;
        }
        if (isWrite(calls[i], platform::ax::kPosition) || isWrite(calls[i], platform::ax::kSize)) lastFrameWrite = i;
    }
    EXPECT_EQ(shown, 2u);
    EXPECT_LT(lastFrameWrite, firstShown);
    EXPECT_EQ(lastWrite, firstShown + shown - 1) << "nothing is written after the windows are shown";
    wait(1);
    EXPECT_EQ(framesOf(windows), opened);
    for (const auto& window : windows) EXPECT_FALSE(window.state().minimized) << window.state().title;
}

TEST_F(TickMinimisingParked, AHiddenTabDroppedElsewhereStaysThroughTheNextStep) {
    // Into the middle of the second window's tile: tabs, the second one shown.
    coordinator->windowDrops().finishWindowDrop(keyOf(windows[0]), middleOf(windows[1]), false, std::nullopt);
    coordinator->selectTab(keyOf(windows[1]), "1");
    wait(Coordinator::kBeatInterval);
    ASSERT_TRUE(recordOf(windows[0]).parked);
    ASSERT_TRUE(windows[0].state().minimized);
    ASSERT_EQ(recordOf(windows[0]).minimized, true);
    // Torn off to the display's left edge, then another step at once.
    coordinator->windowDrops().finishWindowDrop(keyOf(windows[0]), {11, 450}, false, std::nullopt);
    EXPECT_EQ(tree().children.front().windows, std::vector<std::string>{keyOf(windows[0])});
    coordinator->selectTab(keyOf(windows[2]), "1");
    EXPECT_EQ(arranged(), everyWindow());
    wait(3);
    EXPECT_EQ(arranged(), everyWindow());
    expectMinimisedExactlyWhileParked();
    EXPECT_FALSE(windows[0].state().minimized);
}

TEST_F(Tick, EveryBeatsDiagnosticsHoldTheFramesTheWindowServerHoldsThen) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();  // applied at 0 s
    const Rect tile = a.frame();
    const auto nativeFrameOfA = [&] {
        const auto object = nlohmann::json::parse(readState("layout-diagnostics.json"));
        for (const auto& window : object["nativeWindows"])
            if (window["id"] == keyOf(a)) return window["nativeFrame"].get<std::string>();
        return std::string("missing");
    };

    wait(0.3);
    a.moveTo(tile.offsetBy(40, 0));
    wait(0.5);  // the beat at 0.7 s leaves it there (quiet time)
    EXPECT_EQ(nativeFrameOfA(), toString(tile.offsetBy(40, 0)));
    wait(1.4);  // the beat at 2.1 s puts it back, the one at 2.8 s reports it back
    EXPECT_EQ(a.frame(), tile);
    EXPECT_EQ(nativeFrameOfA(), toString(tile));

    a.minimize();
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(nativeFrameOfA(), "missing");  // no longer managed here
    EXPECT_EQ(b.frame(), Rect(8, 8, 1424, 884));
}

// A terminal takes whole character cells only (X11 resize increments): its tile lays it out
// at the size the cells round to, it takes that size with the one staged write of an apply,
// and no check, drift correction or later apply writes it again; a window docked beside it
// is placed at once.
TEST_F(Tick, AWindowOfWholeCellsIsLaidOutAtItsRoundedSizeAndWrittenOnce) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto terminal = desktop.launch("xterm", "xterm").openWindow("xterm", {40, 40, 500, 350});
    terminal.sizeRules({{10, 17}, std::nullopt, {4, 4}, {6, 13}});
    auto app = editor();
    auto a = app.openWindow("a", {100, 100, 500, 350});
    start();
    // Its tile is (724, 8, 708, 884): 117 cells of 6 across, 67 of 13 down, above a base of 4.
    EXPECT_EQ(terminal.frame(), Rect(724, 8, 706, 875));
    EXPECT_EQ(recordOf(terminal).expectedFrame, terminal.frame());

    const auto writeTimes = [&] {
        std::set<double> times;
        for (const auto& call : desktop.calls().writesTo(terminal.element())) times.insert(call.time);
        return times;
    };
    desktop.calls().clear();
    wait(5);  // read-back checks, beats past the quiet time, the late check
    EXPECT_TRUE(writeTimes().empty());
    EXPECT_EQ(terminal.frame(), Rect(724, 8, 706, 875));

    // A newcomer is docked on the next beat; the terminal moves to its new tile in one go.
    auto b = app.openWindow("b", {140, 140, 500, 350});
    const double opened = desktop.clock().now();
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows().size(), 3u);
    EXPECT_NE(b.frame(), Rect(140, 140, 500, 350));
    wait(5);
    EXPECT_LE(writeTimes().size(), 1u);
    for (const double time : writeTimes()) EXPECT_LE(time - opened, Coordinator::kBeatInterval);
    const Rect frame = terminal.frame();
    EXPECT_EQ(std::fmod(frame.width - 4, 6), 0) << toString(frame);
    EXPECT_EQ(std::fmod(frame.height - 4, 13), 0) << toString(frame);
    EXPECT_EQ(recordOf(terminal).expectedFrame, frame);
}

TEST_F(Tick, AWindowThatKeepsItsOwnOriginIsReappliedThreeTimesThenLeftAlone) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    // Wherever it is put, it jumps back to 10 points right of its tile at once.
    a.snapsBack(0, Rect(18, 8, 1424, 884));
    start();
    ASSERT_EQ(recordOf(a).expectedFrame, Rect(8, 8, 1424, 884));
    const int revision = CoordinatorTestAccess::activity(*coordinator).layoutRevision;

    wait(30);
    EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision - revision, 3);
    EXPECT_EQ(recordOf(a).misplacedRetries, 3);
    EXPECT_EQ(a.frame(), Rect(18, 8, 1424, 884));

    // Once it comes within 6 points of its place the count starts afresh.
    a.acceptsWrites();
    a.state().behaviour.snapBackAfter.reset();
    a.moveTo(Rect(12, 8, 1424, 884));
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(recordOf(a).misplacedRetries, 0);
}

// A window that goes back to a frame of its own after every write (at once, a second later, or
// after the late check; elsewhere, at another size, or both) is corrected three times, then
// left there: its frame writes stay few, none comes after the first 20 s, one line says so,
// and no beat applies anything more or changes the status line. A later layout change writes
// it again (once: it goes back to the same frame), and so does the window standing elsewhere.
struct RefusalCase {
    const char* what;
    double after;  // seconds from a write taking effect to the window going back
    Rect to;       // where it goes back to (its tile is {8, 8, 708, 884})
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class TickRefusal : public TickScene, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // The moments at which the window was written since `since`.
    std::set<double> writeTimes(const WindowHandle& window, double since = 0) {
        std::set<double> times;
        for (const auto& call : desktop.calls().writesTo(window.element()))
            if (call.time >= since) times.insert(call.time);
        return times;
    }
    std::size_t logCount(const std::string& text) {
        std::size_t count = 0;
        for (const auto& entry : desktop.log().entries()) count += entry.message.find(text) != std::string::npos;
        return count;
    }
};

TEST_P(TickRefusal, AWindowThatKeepsGoingBackIsCorrectedAFewTimesThenLeftUntilSomethingChanges) {
    const RefusalCase c = GetParam();
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    app.openWindow("b", {100, 100, 500, 350});
    a.snapsBack(c.after, c.to);
    start();

    // The first apply with its five read-back checks, then three corrections at most.
    wait(20);
    const double corrected = desktop.clock().elapsed();
    const auto early = writeTimes(a);
    EXPECT_GE(early.size(), 2u);
    EXPECT_LE(early.size(), 9u);
    EXPECT_EQ(logCount("keeps a window at"), 1u);
    const int revision = CoordinatorTestAccess::activity(*coordinator).layoutRevision;
    const auto status = coordinator->model().status.get();
    wait(15);
    EXPECT_TRUE(writeTimes(a, corrected).empty());
    EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision, revision) << "applied again";
    EXPECT_EQ(coordinator->model().status.get(), status);
    EXPECT_EQ(logCount("keeps a window at"), 1u);

    // The layout changes: a newcomer docks, and the window is written its new tile, once.
    const double before = desktop.clock().elapsed();
    app.openWindow("c", {200, 200, 500, 350});
    wait(Coordinator::kBeatInterval);
    ASSERT_EQ(tree().allWindows().size(), 3u);
    EXPECT_EQ(writeTimes(a, before).size(), 1u);
    wait(15);
    EXPECT_EQ(writeTimes(a, before).size(), 1u) << "no more tries at the same frame";

    // The window stands somewhere else: it is put back in its tile, a few times at most.
    const double moved = desktop.clock().elapsed();
    a.moveTo({300, 300, 400, 300});
    wait(3);
    EXPECT_FALSE(writeTimes(a, moved).empty());
    wait(30);
    EXPECT_TRUE(writeTimes(a, moved + 20).empty());
}

INSTANTIATE_TEST_SUITE_P(Behaviours, TickRefusal,
                         ::testing::Values(RefusalCase{"ItsOwnFrameAtOnce", 0, {40, 40, 500, 350}},
                                           RefusalCase{"ItsOwnFrameAfterTheLateCheck", 4, {40, 40, 500, 350}},
                                           RefusalCase{"ItsOwnFrameASecondLater", 1, {40, 40, 500, 350}},
                                           RefusalCase{"ElsewhereASecondLater", 1, {40, 40, 708, 884}},
                                           RefusalCase{"NarrowerASecondLater", 1, {8, 8, 500, 350}},
                                           RefusalCase{"ShorterASecondLater", 1, {8, 8, 708, 600}},
                                           RefusalCase{"TallerThanTheDisplayASecondLater", 1, {8, 8, 708, 1000}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Tick, AWindowResizedByHandMovesItsSeam) {
    // The visible frame leaves a 25-point top panel: the screen area is (4, 29, 1432, 867).
    platform::sim::Display display;
    display.name = "Built-in";
    display.frame = {0, 0, 1440, 900};
    display.visibleFrame = {0, 25, 1440, 875};
    desktop.addDisplay(display);
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    ASSERT_EQ(tree().ratio, 0.5);

    wait(0.3);
    Rect wider = a.frame();
    wider.width = 900 - wider.x;  // its right edge dragged to x = 900
    a.moveTo(wider);
    wait(1.8);  // the beat at 2.1 s

    EXPECT_NEAR(tree().ratio, 900.0 / 1432.0, 1e-9);
    EXPECT_EQ(coordinator->model().states->at("1").autoArrange, false);
    EXPECT_NEAR(a.frame().maxX(), 900, 1e-6);
    EXPECT_NEAR(b.frame().minX(), 908, 1e-6);
    EXPECT_NEAR(b.frame().maxX(), 1432, 1e-6);
}

TEST_F(Tick, AHandResizeThatSqueezesANeighbourBelowItsMinimumTabsItAway) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    auto c = app.openWindow("c", {120, 120, 500, 350});
    start();
    // Three panes side by side, [a | [b | c]], each about 470 wide; b is known to need 400.
    CoordinatorTestAccess::layOut(*coordinator, [&](auto& states) {
        states["1"].root = LayoutNode::split(
            LayoutNode("A", {keyOf(a)}),
            LayoutNode::split(LayoutNode("B", {keyOf(b)}), LayoutNode("C", {keyOf(c)}), SplitAxis::horizontal, 0.5),
            SplitAxis::horizontal, 1.0 / 3.0);
    });
    editRecord(b).minimum = {400, 200};
    coordinator->apply();
    wait(0.3);

    Rect wider = a.frame();
    wider.width = 1000 - wider.x;  // a's right edge dragged to x = 1000
    a.moveTo(wider);
    wait(1.8);  // the beat at 2.1 s
    const auto group = tree().leaf(keyOf(b));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->windows, keys({c, b}));
    EXPECT_EQ(group->selected, keyOf(c)) << "c keeps showing";
    EXPECT_TRUE(recordOf(b).parked);
    EXPECT_NEAR(a.frame().maxX(), 1000, 1);
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty())
        << "not for overflow untabbing to bring back";
}

TEST_F(Tick, WindowsFreedByTheUserStayWhereTheyWerePut) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    ASSERT_EQ(a.frame(), Rect(8, 8, 708, 884));

    coordinator->restore();
    wait(5 * Coordinator::kBeatInterval);
    EXPECT_EQ(a.frame(), Rect(40, 40, 500, 350));
    EXPECT_EQ(b.frame(), Rect(100, 100, 500, 350));
    EXPECT_TRUE(CoordinatorTestAccess::managedHere(*coordinator).empty());
    EXPECT_EQ(coordinator->model().status.get(), "Original window positions restored.");

    // A window opened afterwards is still docked, and "Set Windows" arranges them all again.
    auto c = app.openWindow("c", {140, 140, 500, 350});
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(CoordinatorTestAccess::managedHere(*coordinator), (std::set<std::string>{keyOf(c)}));
    coordinator->arrange();
    wait(0.1);
    EXPECT_EQ(CoordinatorTestAccess::managedHere(*coordinator).size(), 3u);
}

TEST_F(Tick, ADisplayListThatIsBrieflyEmptyLeavesTheArrangementAlone) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    const LayoutNode arranged = tree();

    // The monitor is reconfigured: for one beat the platform lists no screen at all.
    const auto screens = desktop.world().displays();
    desktop.world().displays().clear();
    wait(Coordinator::kBeatInterval);
    desktop.world().displays() = screens;
    wait(3 * Coordinator::kBeatInterval);

    EXPECT_TRUE(coordinator->model().managing.get());
    EXPECT_EQ(tree(), arranged);
    EXPECT_EQ(a.frame(), Rect(8, 8, 708, 884));
    EXPECT_EQ(b.frame(), Rect(724, 8, 708, 884));
    EXPECT_NE(coordinator->model().status.get(), "No managed windows remain. Arrangement stopped.");
}

// Reads the window server does not answer in time (a stopped X server), or answers only in
// part, say nothing of windows that went: no window leaves the layout, not even when the user
// arranges again meanwhile.
struct Unanswered {
    const char* name;
    bool stalled;  // no answer at all; else none about the first window
};
void PrintTo(const Unanswered& c, std::ostream* out) { *out << c.name; }

class TickUnanswered : public TickScene, public ::testing::WithParamInterface<Unanswered> {};

TEST_P(TickUnanswered, AWindowServerThatDoesNotAnswerRemovesNoWindow) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {100, 100, 500, 350});
    start();
    // The arrangement's read-back checks run out first.
    wait(4 * Coordinator::kBeatInterval);
    const std::vector<std::string> arranged = tree().allWindows();
    ASSERT_EQ(arranged.size(), 2u);

    if (GetParam().stalled)
        desktop.world().windowServerStalled = true;
    else
        desktop.world().unansweredWindows = {a.number()};
    wait(3 * Coordinator::kBeatInterval);
    coordinator->arrange();
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), arranged);
    EXPECT_TRUE(coordinator->model().managing.get());

    desktop.world().windowServerStalled = false;
    desktop.world().unansweredWindows.clear();
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_EQ(tree().allWindows(), arranged);
    EXPECT_EQ(a.frame(), Rect(8, 8, 708, 884));
    EXPECT_EQ(b.frame(), Rect(724, 8, 708, 884));
    EXPECT_NE(coordinator->model().status.get(), "No managed windows remain. Arrangement stopped.");
}

INSTANTIATE_TEST_SUITE_P(Reads, TickUnanswered,
                         ::testing::Values(Unanswered{"NoAnswer", true}, Unanswered{"PartOfAnAnswer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tick, AModalDialogReachingBeyondTheDisplayZoomsOntoItsWindowUntilItCloses) {
    struct Case {
        double beyond;  // how far the dialog reaches below the visible frame
        bool zooms;
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.beyond);
        platform::sim::Desktop scene;
        scene.clock().setRunsBackgroundAutomatically(true);
        scene.addDisplay("Built-in", {1440, 900});
        auto app = scene.launch("org.example.Editor", "Editor");
        auto a = app.openWindow("a", {40, 40, 500, 350});
        app.openWindow("b", {80, 80, 500, 350});
        auto arranger = Coordinator::make(scene.services(), false, true, scene.temporaryFolder() / "state");
        scene.advance(0.1);
        const std::string key = arranger->model().windows->front()->id;  // "a" sorts first
        auto dialog = a.openModalDialog("Save", {100, 300, 500, 600 + c.beyond});

        scene.advance(Coordinator::kBeatInterval);
        EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*arranger).modalDialogZoom.has_value(), c.zooms);
        EXPECT_EQ(arranger->model().states->at("1").focus.has_value(), c.zooms);
        if (!c.zooms) continue;
        EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*arranger).modalDialogZoom, key);

        dialog.vanish();
        scene.advance(Coordinator::kBeatInterval);
        EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*arranger).modalDialogZoom);
        EXPECT_FALSE(arranger->model().states->at("1").focus) << "stepped back";
    }
}

TEST_F(Tick, AHiddenTabThatReceivesFocusIsBroughtForward) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    auto b = app.openWindow("b", {80, 80, 500, 350});
    desktop.launch("org.example.Mail", "Mail").openWindow("c", {120, 120, 500, 350});
    start();
    coordinator->dock(keyOf(b), tree().leaf(keyOf(a))->id, "1", DockEdge::tab);
    coordinator->selectTab(keyOf(a), "1");
    ASSERT_TRUE(recordOf(b).parked);
    wait(Coordinator::kBeatInterval);

    // The user brings b to the front (from a window list, say).
    b.raise();
    app.activate();
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(tree().leaf(keyOf(b))->selected, keyOf(b));
    EXPECT_FALSE(recordOf(b).parked);
    EXPECT_TRUE(recordOf(a).parked);
    EXPECT_FALSE(coordinator->model().states->at("1").focus) << "a tab selection, not a zoom";
}

}  // namespace
