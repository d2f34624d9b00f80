// SPDX-License-Identifier: MIT
// ManagerStatesTests.cpp: what the window manager's own states do to an arrangement on the
// simulated desktop: a maximise zooms onto the window's tile, un-maximising steps back out and
// stepping out un-maximises, the manager's edge tiling is undone, and a full-screen window keeps
// its screen while the layout waits; none of them moves a seam.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

using namespace arvelo;
using arvelo::testing::TickScene;
using platform::sim::WindowHandle;

namespace {

constexpr Size kScreen{1440, 900};

class ManagerStates : public TickScene {
protected:
    void SetUp() override {
        start();
        wait(Coordinator::kBeatInterval);
        arranged = framesOf({a, b, c});
        seams = tree();
    }

    const std::optional<std::string>& zoomedOnto() const { return coordinator->model().states->at("1").focus; }

    std::size_t display = desktop.addDisplay("Built-in", kScreen);
    platform::sim::AppHandle editor = desktop.launch("org.example.Editor", "Editor");
    WindowHandle a = editor.openWindow("a", {40, 40, 500, 350});
    WindowHandle b = editor.openWindow("b", {80, 80, 500, 350});
    WindowHandle c = desktop.launch("org.example.Mail", "Mail").openWindow("c", {120, 120, 500, 350});
    std::vector<Rect> arranged;
    LayoutNode seams;
};

// Who maximises makes no difference: the manager (a title-bar double click, its key) and the
// application (its own request) both set the two maximised states.
TEST_F(ManagerStates, AMaximiseZoomsOntoTheTileAndUnmaximisingStepsBackOut) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    for (WindowHandle* window : {&b, &a}) {
        SCOPED_TRACE(window->state().title);
        window->maximize(screen);
        wait(Coordinator::kBeatInterval * 3);
        EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(*window));
        ASSERT_TRUE(zoomedOnto());
        EXPECT_EQ(tree().node(*zoomedOnto())->framingKeys(), std::set<std::string>{keyOf(*window)});
        EXPECT_EQ(window->frame(), screen) << "the manager's frame is left as it is";
        EXPECT_EQ(window->state().maximizedAxes, 2);
        for (WindowHandle* other : {&a, &b, &c}) {
            if (other == window) continue;
            EXPECT_TRUE(recordOf(*other).parked);
        }
        EXPECT_EQ(tree(), seams) << "no seam moves for a maximise";

        window->unmaximize();
        wait(Coordinator::kBeatInterval * 3);
        EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom);
        EXPECT_FALSE(zoomedOnto()) << "stepped back out";
        EXPECT_EQ(tree(), seams);
        EXPECT_EQ(framesOf({a, b, c}), arranged);
    }
}

// The manager's maximise key pressed at any moment after a placement, while its read-back
// checks and its late check are still to come: they leave the maximise to the tick (a zoom),
// neither writing the tile's frame again (which would un-maximise the window) nor learning the
// maximised size as the least the window takes (which would make it a hidden tab); the
// un-maximise then leaves the layout as it was.
TEST_F(ManagerStates, AMaximiseDuringAPlacementsChecksIsStillTheUsers) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    const Size minimum = recordOf(b).minimum;
    for (const double after : {0.1, 0.3, 0.6, 1.0, 1.6, 2.4, 2.9}) {
        SCOPED_TRACE("maximised " + std::to_string(after) + " s after a placement");
        coordinator->apply();
        wait(after);
        b.maximize(screen);
        wait(4);
        EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(b));
        EXPECT_EQ(b.state().maximizedAxes, 2);
        EXPECT_EQ(b.frame(), screen);
        EXPECT_EQ(recordOf(b).minimum, minimum);
        b.unmaximize();
        wait(Coordinator::kBeatInterval * 3);
        EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom);
        EXPECT_EQ(tree(), seams);
        EXPECT_EQ(framesOf({a, b, c}), arranged);
        if (HasFailure()) break;
    }
}

// Stepping out of the zoom a maximise made (the step-out key, or a title-bar double click that
// the arranger takes while the manager had the one before) un-maximises the window into its
// tile: it never stays maximised under the tiles shown again.
TEST_F(ManagerStates, SteppingOutOfAMaximiseUnmaximisesTheWindow) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    b.maximize(screen);
    wait(Coordinator::kBeatInterval * 3);
    ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(b));

    coordinator->zoomOut();
    wait(Coordinator::kBeatInterval * 3);
    EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom);
    EXPECT_EQ(b.state().maximizedAxes, 0);
    EXPECT_NE(b.frame(), screen);
    EXPECT_FALSE(recordOf(b).parked);
    for (int step = 0; step < 3 && zoomedOnto(); ++step) {
        coordinator->zoomOut();
        wait(Coordinator::kBeatInterval);
    }
    EXPECT_FALSE(zoomedOnto());
    EXPECT_EQ(framesOf({a, b, c}), arranged);
    EXPECT_EQ(tree(), seams);
}

// xfwm4 puts a maximised window back where it was before the maximise as soon as a write
// clears the state, a moment before the frame written reaches it. A window the arranger zoomed
// onto and the manager then maximised (a title-bar double click the arranger took, then one the
// manager took) is placed in its tile again when everything is shown (Ctrl+Alt+Space): what it
// reads in between is the zoom's frame, which is no size it refused. Whether the tick followed the maximise before the
// step out or not, the window keeps its least size, is no tab of another, and the layout is as
// it was.
TEST_F(ManagerStates, SteppingOutOfAMaximisedZoomLearnsNothingFromTheManagersRestore) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    const Size minimum = recordOf(b).minimum;
    b.lag(0.05).restoredByUnmaximise();
    for (const bool followed : {true, false}) {
        SCOPED_TRACE(followed ? "the tick followed the maximise first" : "stepped out before the next beat");
        coordinator->focus(keyOf(b));
        wait(Coordinator::kBeatInterval * 3);
        ASSERT_TRUE(zoomedOnto());
        const Rect zoomed = b.frame();
        ASSERT_NE(zoomed, arranged[1]);
        b.maximize(screen);
        if (followed) {
            wait(Coordinator::kBeatInterval * 3);
            EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(b));
        }
        coordinator->showEverything();
        wait(WindowAccess::kLateCheckDelay + Coordinator::kBeatInterval * 3);
        EXPECT_EQ(b.state().maximizedAxes, 0);
        EXPECT_EQ(recordOf(b).minimum, minimum) << "the zoom's frame is no least size";
        EXPECT_FALSE(recordOf(b).parked);
        EXPECT_FALSE(zoomedOnto());
        EXPECT_EQ(tree(), seams);
        EXPECT_EQ(framesOf({a, b, c}), arranged);
        if (HasFailure()) break;
    }
}

// A manager may keep the frame it gave a window after the write that cleared its maximise:
// metacity its edge tile (until the window is withdrawn and mapped again, which can come late
// under load), xfwm4 its maximised frame for some seconds. The late check then reads the
// window still larger than asked though its size never changed: that size is the manager's,
// no least size the window takes, and the window is neither tucked away as a tab nor given a
// larger tile.
TEST_F(ManagerStates, AFrameTheManagerKeepsAfterAnUnmaximiseIsNoLeastSize) {
    const struct {
        const char* name;
        Rect frame;
        int axes;
    } keeps[] = {{"an edge tile on the left half", {0, 0, kScreen.width / 2, kScreen.height}, 1},
                 {"a maximise", {0, 0, kScreen.width, kScreen.height}, 2}};
    const Size minimum = recordOf(b).minimum;
    b.managerFrameKeptFor(WindowAccess::kLateCheckDelay + 0.5);
    for (const auto& kept : keeps) {
        SCOPED_TRACE(kept.name);
        b.maximize(kept.frame, kept.axes);
        wait(Coordinator::kBeatInterval * 6);
        if (kept.axes == 2) {
            ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(b));
            coordinator->showEverything();
        }
        wait(WindowAccess::kLateCheckDelay + 1);
        EXPECT_EQ(recordOf(b).minimum, minimum) << "the manager's frame is no least size";
        EXPECT_FALSE(recordOf(b).parked);
        EXPECT_EQ(tree(), seams);
        if (HasFailure()) break;
    }
}

// The manager's tile can land while the arranger writes the window's frame (metacity answering
// a drop at the screen edge a moment late under load): the window, read before the write at
// the frame the drag left it at, is read after it at the tile, its state already cleared by the
// write and the tile kept. It grew in the write, but not by its own refusal: nothing is learnt.
// metacity spans its half tile over the screen's whole height, the bottom panel's room
// included.
TEST_F(ManagerStates, AManagersTileThatLandsDuringAWriteIsNoLeastSize) {
    desktop.world().displays().front().visibleFrame = {0, 0, kScreen.width, kScreen.height - 24};
    wait(Coordinator::kBeatInterval * 3);
    arranged = framesOf({a, b, c});
    const Rect visible = desktop.world().displays().front().visibleFrame;
    const struct {
        const char* name;
        Rect frame;
        int axes;
    } tiles[] = {{"the left half of the visible area", {0, 0, visible.width / 2, visible.height}, 1},
                 {"the left half over the panel", {6, 0, visible.width / 2, kScreen.height}, 1},
                 {"the whole screen", {0, 0, kScreen.width, kScreen.height}, 2}};
    const Size minimum = recordOf(b).minimum;
    b.managerFrameKeptFor(1);
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile.name);
        wait(2);                                    // the layout's quiet time after its last apply
        b.moveTo(arranged[1].offsetBy(-300, 120));  // where the drag left it
        b.tiledAtNextWrite(tile.frame, tile.axes);
        wait(WindowAccess::kLateCheckDelay + Coordinator::kBeatInterval * 6);
        EXPECT_FALSE(b.state().behaviour.tiledAtNextWrite) << "the tile landed with a write";
        EXPECT_EQ(recordOf(b).minimum, minimum) << "the manager's tile is no least size";
        EXPECT_FALSE(recordOf(b).parked);
        EXPECT_EQ(tree(), seams);
        EXPECT_EQ(framesOf({a, b, c}), arranged);
        if (HasFailure()) break;
    }
}

// metacity and marco tile a window dropped at a screen edge to half the screen as a vertical
// maximisation: the window goes back to its tile, the state cleared, and no seam moves. fluxbox
// keeps the vertical state when a move that crossed the maximise puts the window back on its
// tile: the state is cleared all the same, and the window comes back at quit.
TEST_F(ManagerStates, TheManagersEdgeTilingIsUndoneAndMovesNoSeam) {
    const struct {
        const char* name;
        Rect frame;
    } tilings[] = {{"on the left half", {0, 0, kScreen.width / 2, kScreen.height}}, {"on its own tile", arranged[1]}};
    for (const auto& tiling : tilings) {
        SCOPED_TRACE(tiling.name);
        b.maximize(tiling.frame, 1);
        wait(Coordinator::kBeatInterval * 20);
        EXPECT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom);
        EXPECT_FALSE(zoomedOnto());
        EXPECT_EQ(b.state().maximizedAxes, 0) << "placing the window cleared the manager's tiling";
        EXPECT_FALSE(recordOf(b).keptByManager);
        EXPECT_EQ(tree(), seams);
        EXPECT_EQ(framesOf({a, b, c}), arranged);
    }
    coordinator->restoreForQuit();
    wait(1);
    EXPECT_EQ(b.frame(), Rect(80, 80, 500, 350)) << "back where it opened";
}

// metacity tiles every window dropped at its left edge to the same left half and keeps it
// there, whatever is asked of it: once the arranger gives up placing them, the one behind is a
// tab of the one in front (no arranged window is left hidden behind another), and at quit
// neither is written (no write could move it) while the hidden tab is shown again.
TEST_F(ManagerStates, TwoWindowsTheManagerKeepsInTheSameEdgeTileBecomeTabs) {
    desktop.world().offScreenWindowsStayInSight = true;
    const Rect half{0, 0, kScreen.width / 2, kScreen.height};
    for (WindowHandle* window : {&a, &b}) {
        window->maximize(half, 1);
        window->heldByManager();
    }
    b.raise();
    wait(Coordinator::kBeatInterval * 20);
    const auto group = tree().leaf(keyOf(b));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->windows.size(), 2u);
    EXPECT_EQ(group->selected, keyOf(b)) << "the one in front stays shown";
    EXPECT_TRUE(recordOf(a).parked);
    EXPECT_TRUE(a.state().minimized);
    EXPECT_FALSE(tree().leaf(keyOf(c))->windows.size() > 1);

    coordinator->restoreForQuit();
    wait(1);
    EXPECT_FALSE(a.state().minimized);
    EXPECT_TRUE(logMentions("keeps a window in its own edge tile; it cannot be put back"));
}

// fluxbox sets the two axes of a maximise one after the other: a beat that reads the window
// between the two must not take the first axis for edge tiling and place the window again,
// which would clear the maximise as it completes.
TEST_F(ManagerStates, AMaximiseThatArrivesOneAxisAtATimeStillZooms) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    const Rect tile = b.frame();
    wait(2);  // well after the arrangement's writes
    b.maximize({tile.x, 0, tile.width, kScreen.height}, 1);
    wait(Coordinator::kBeatInterval * 1.2);
    EXPECT_EQ(b.state().maximizedAxes, 1) << "one axis is left alone for a moment";
    b.maximize(screen, 2);
    wait(Coordinator::kBeatInterval * 3);
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom, keyOf(b));
    EXPECT_EQ(b.state().maximizedAxes, 2);
    EXPECT_EQ(b.frame(), screen);
    EXPECT_EQ(tree(), seams);

    // One axis that holds is still the manager's edge tiling: undone a beat or two later.
    b.unmaximize();
    wait(Coordinator::kBeatInterval * 3);
    ASSERT_FALSE(CoordinatorTestAccess::bookkeeping(*coordinator).maximizeZoom);
    b.maximize({tile.x, 0, tile.width, kScreen.height}, 1);
    wait(Coordinator::kBeatInterval * 5);
    EXPECT_EQ(b.state().maximizedAxes, 0);
    EXPECT_EQ(framesOf({a, b, c}), arranged);
    EXPECT_EQ(tree(), seams);
}

TEST_F(ManagerStates, AFullScreenWindowKeepsItsScreenWhileTheLayoutWaits) {
    const Rect screen{0, 0, kScreen.width, kScreen.height};
    b.moveTo(screen);
    b.setFullScreen();
    wait(Coordinator::kBeatInterval * 3);
    EXPECT_EQ(b.frame(), screen) << "left full screen";
    EXPECT_TRUE(tree().leaf(keyOf(b))) << "still arranged";
    EXPECT_EQ(tree(), seams);

    // A window opened meanwhile waits too; nothing else is moved.
    auto d = desktop.launch("org.example.Notes", "Notes").openWindow("d", {300, 300, 400, 300});
    wait(Coordinator::kBeatInterval * 3);
    EXPECT_EQ(d.frame(), (Rect{300, 300, 400, 300}));
    EXPECT_EQ(framesOf({a, c}), (std::vector<Rect>{arranged[0], arranged[2]}));

    // Leaving full screen, the manager puts it back where it was: the layout goes on.
    b.setFullScreen(false);
    b.moveTo(arranged[1]);
    wait(Coordinator::kBeatInterval * 3);
    EXPECT_TRUE(tree().leaf(keyOf(d))) << "docked once the layout went on";
    EXPECT_NE(b.frame(), screen);
    EXPECT_TRUE(tree().leaf(keyOf(b)));
}

}  // namespace
