// SPDX-License-Identifier: MIT
// WindowAccessRestoreTests.cpp: putting windows back at their original frames: the restore
// write, minimizing again, the three checks 0.3, 0.4 and 0.5 s apart, what ends them, and an
// original frame kept until a read-back shows the window back there.
#include "WindowAccessScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace arvelo::testing {
namespace {

using platform::AccessError;
using platform::sim::Request;

const Rect kOriginal{100, 100, 800, 600};
const Rect kTile{0, 0, 720, 900};

class WindowAccessRestore : public ::testing::Test {
protected:
    WindowAccessRestore() : window(scene.openScanned(kOriginal)), record(scene.recordOf(window)) {
        scene.access->place(record, kTile);
        scene.desktop.advance(5);
        scene.desktop.calls().clear();
        start = scene.desktop.clock().elapsed();
    }

    // Times of the position writes since the restore began.
    std::vector<double> writeTimes() {
        std::vector<double> out;
        for (const auto& call : scene.desktop.calls().of(Request::set, platform::ax::kPosition))
            out.push_back(std::round((call.time - start) * 1000) / 1000);
        return out;
    }

    AccessScene scene;
    platform::sim::WindowHandle window;
    WindowAccess::RecordPtr record;
    double start = 0;
};

TEST_F(WindowAccessRestore, PutsTheWindowBackAndForgetsTheOriginalOnceSeenThere) {
    scene.access->restore(record);
    EXPECT_EQ(window.frame(), kOriginal);
    EXPECT_EQ(record->restoreTarget, kOriginal);
    EXPECT_EQ(record->expectedFrame, std::nullopt);
    EXPECT_FALSE(record->parked);
    // Kept until the first check reads the window back at its original frame.
    EXPECT_EQ(record->originalFrame, kOriginal);
    scene.desktop.advance(0.3);
    EXPECT_EQ(record->originalFrame, std::nullopt);
    EXPECT_EQ(record->restoreTarget, std::nullopt);
    scene.desktop.advance(5);
    EXPECT_EQ(writeTimes(), std::vector<double>{0});
}

TEST_F(WindowAccessRestore, AWindowMinimizedAtFirstIsMinimizedAgain) {
    auto minimized = scene.openScanned({50, 50, 400, 300}, "Minimized");
    minimized.minimize();
    const auto minimizedRecord = scene.recordOf(minimized);
    scene.access->place(minimizedRecord, kTile);
    EXPECT_FALSE(minimized.state().minimized);

    scene.access->restore(minimizedRecord);
    EXPECT_EQ(minimized.frame(), Rect(50, 50, 400, 300));
    EXPECT_TRUE(minimized.state().minimized);
    scene.desktop.advance(0.3);
    EXPECT_EQ(minimizedRecord->originalFrame, std::nullopt);
}

TEST_F(WindowAccessRestore, ChecksWriteAgainUntilTheWindowIsBack) {
    window.lag(0.5);
    scene.access->restore(record);
    scene.desktop.advance(0.3);
    EXPECT_EQ(record->originalFrame, kOriginal);  // not there yet: written again
    scene.desktop.advance(0.4);
    EXPECT_EQ(record->originalFrame, std::nullopt);
    EXPECT_EQ(writeTimes(), (std::vector<double>{0, 0.3}));
    EXPECT_EQ(window.frame(), kOriginal);
}

TEST_F(WindowAccessRestore, AFailedRestoreKeepsTheOriginalForTheNextTry) {
    window.refusesWrites(AccessError::cannotComplete);
    scene.access->restore(record);
    scene.desktop.advance(1.2);
    EXPECT_EQ(writeTimes(), (std::vector<double>{0, 0.3, 0.7, 1.2}));
    EXPECT_EQ(record->restoreTarget, std::nullopt);
    EXPECT_EQ(record->originalFrame, kOriginal);
    EXPECT_EQ(window.frame(), kTile);

    window.acceptsWrites();
    scene.access->restoreAll();
    scene.desktop.advance(0.3);
    EXPECT_EQ(window.frame(), kOriginal);
    EXPECT_EQ(record->originalFrame, std::nullopt);
}

TEST_F(WindowAccessRestore, AWindowThatSnapsBackUntilTheLastCheckIsConfirmedByItsReadBack) {
    window.snapsBack(0.1, kTile);
    scene.access->restore(record);
    scene.desktop.advance(1.1);
    window.snapsBack(1000, kTile);  // the last write sticks
    scene.desktop.advance(0.1);
    EXPECT_EQ(writeTimes(), (std::vector<double>{0, 0.3, 0.7, 1.2}));
    EXPECT_EQ(record->originalFrame, std::nullopt);
}

TEST_F(WindowAccessRestore, AnApplicationThatDoesNotAnswerEndsTheChecksAfterThreePasses) {
    scene.desktop.app(window.pid()).respondsAfter(2);
    scene.access->restore(record);
    scene.desktop.advance(1.2);
    EXPECT_EQ(record->restoreTarget, std::nullopt);
    EXPECT_EQ(record->originalFrame, kOriginal);
    EXPECT_TRUE(writeTimes().empty());
}

TEST_F(WindowAccessRestore, APlaceOrParkMeanwhileEndsTheRestore) {
    const std::vector<std::pair<const char*, std::function<void()>>> interruptions{
        {"place", [&] { scene.access->place(record, kTile); }},
        {"park",
         [&] {
             scene.access->park(record, {0, 0, 1440, 900}, {});
         }},
    };
    for (const auto& [name, interrupt] : interruptions) {
        SCOPED_TRACE(name);
        window.snapsBack(0.1, kTile);
        scene.access->restore(record);
        interrupt();
        EXPECT_EQ(record->restoreTarget, std::nullopt);
        scene.desktop.calls().clear();
        scene.desktop.advance(5);
        for (const auto& call : scene.desktop.calls().of(Request::set, platform::ax::kPosition))
            EXPECT_NE(call.value.point(), kOriginal.origin()) << call.time;
        // The original is still the one the window had before it was first moved.
        EXPECT_EQ(record->originalFrame, kOriginal);
        window.snapsBack(1000, window.frame());
    }
}

// A window placed a pixel or two from its original frame on some side goes back exactly,
// alone (each restore) and with others (every restore at once sends the frames ahead), and is
// confirmed back only once it stands there to the pixel.
struct NearCase {
    const char* what;
    Rect placed;
};
void PrintTo(const NearCase& c, std::ostream* out) { *out << c.what << " " << toString(c.placed); }

class WindowAccessRestoreNear : public ::testing::TestWithParam<NearCase> {};

TEST_P(WindowAccessRestoreNear, TheWindowGoesBackToThePixel) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every restore at once" : "one restore");
        AccessScene scene;
        auto window = scene.openScanned(kOriginal);
        auto other = scene.openScanned({300, 300, 500, 300}, "Other");
        // Placed in its tile, where it then stands to the pixel (a write within the write
        // tolerance of where it stood is not made).
        scene.access->place(scene.recordOf(window), GetParam().placed);
        scene.access->place(scene.recordOf(other), {720, 0, 720, 900});
        scene.desktop.advance(5);
        window.moveTo(GetParam().placed);

        if (all)
            scene.access->restoreAll();
        else
            scene.access->restore(scene.recordOf(window));
        EXPECT_EQ(window.frame(), kOriginal);
        scene.desktop.advance(1.2);
        EXPECT_EQ(window.frame(), kOriginal);
        EXPECT_EQ(scene.recordOf(window)->originalFrame, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, WindowAccessRestoreNear,
                         ::testing::Values(NearCase{"OnePixelWiderOneLower", {0, 0, 801, 599}},
                                           NearCase{"ShrunkToTwoPixelsLower", {0, 0, 900, 598}},
                                           NearCase{"TwoPixelsNarrowerInPlace", {100, 100, 798, 600}},
                                           NearCase{"OnePixelRightTwoTaller", {101, 100, 800, 602}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A window that stands a pixel off its original frame is not back: the restore keeps its
// original (for the next try and the recovery file) instead of confirming it.
TEST_F(WindowAccessRestore, AWindowThatStaysAPixelOffKeepsItsOriginal) {
    window.snapsBack(0, Rect(100, 100, 799, 600));
    scene.access->restore(record);
    scene.desktop.advance(1.2);
    EXPECT_EQ(record->originalFrame, kOriginal);
    scene.access->finishRestores();
    EXPECT_EQ(record->originalFrame, kOriginal);
}

// The quit's last look, when the program is about to end: a window back is confirmed and
// written to no more; one minimised again while it went back is shown again, and one not yet
// at its frame is sent it once more; nothing is waited for, and what is not back keeps its
// original for the next start.
TEST(WindowAccessRestoreAll, TheQuitsLastLookShowsAndSendsBackWhatIsStillAway) {
    AccessScene scene;
    auto back = scene.openScanned({100, 100, 800, 600}, "Back");
    auto hidden = scene.openScanned({200, 200, 600, 400}, "Hidden");
    auto late = scene.openScanned({300, 300, 500, 300}, "Late");
    for (auto* window : {&back, &hidden, &late}) scene.access->place(scene.recordOf(*window), {0, 0, 720, 900});
    scene.desktop.advance(5);
    late.lag(3);
    hidden.lag(3);
    scene.access->restoreAll();
    hidden.minimize();  // minimised again before it was confirmed back
    scene.desktop.calls().clear();
    const double before = scene.desktop.clock().elapsed();

    scene.access->finishRestores();
    EXPECT_FALSE(scene.recordOf(back)->originalFrame);
    EXPECT_TRUE(scene.desktop.calls().writesTo(back.element()).empty());
    EXPECT_FALSE(hidden.state().minimized) << "never left minimised";
    EXPECT_FALSE(scene.desktop.calls().writesTo(late.element()).empty()) << "sent its frame once more";
    EXPECT_EQ(scene.recordOf(late)->originalFrame, Rect(300, 300, 500, 300)) << "kept for the next start";
    EXPECT_EQ(scene.desktop.clock().elapsed(), before) << "nothing waited for";
}

TEST(WindowAccessRestoreAll, RestoresEveryWindowWithAnOriginalAndNothingElse) {
    AccessScene scene;
    auto placed = scene.openScanned({100, 100, 800, 600}, "Placed");
    auto parked = scene.openScanned({200, 200, 600, 400}, "Parked");
    auto untouched = scene.openScanned({300, 300, 500, 300}, "Untouched");
    scene.access->place(scene.recordOf(placed), {0, 0, 720, 900});
    scene.access->park(scene.recordOf(parked), {0, 0, 1440, 900}, {});
    untouched.moveTo({310, 310, 500, 300});
    scene.desktop.advance(5);

    scene.access->restoreAll();
    EXPECT_EQ(placed.frame(), Rect(100, 100, 800, 600));
    EXPECT_EQ(parked.frame(), Rect(200, 200, 600, 400));
    EXPECT_EQ(untouched.frame(), Rect(310, 310, 500, 300));
    EXPECT_FALSE(scene.recordOf(parked)->parked);

    // Nothing placed: nothing to do.
    scene.desktop.advance(1.2);
    scene.desktop.calls().clear();
    scene.access->restoreAll();
    scene.access->restore(scene.recordOf(untouched));
    EXPECT_TRUE(scene.desktop.calls().all().empty());
}

// Many windows put back together: those found back at once are confirmed at once, and the
// ones that take their frames late are confirmed together by the next check, so the recovery
// file is settled once for all of them instead of once a window; nothing is written to a
// window a second time.
TEST(WindowAccessRestoreAll, WindowsThatComeBackLateAreConfirmedTogether) {
    AccessScene scene;
    std::vector<platform::sim::WindowHandle> windows;
    for (int i = 0; i < 6; ++i)
        windows.push_back(scene.openScanned({100.0 + 20 * i, 100.0 + 10 * i, 600, 400}, "W" + std::to_string(i)));
    for (int i = 0; i < 6; ++i) scene.access->park(scene.recordOf(windows[i]), {0, 0, 1440, 900}, {});
    scene.desktop.advance(5);
    for (int i = 3; i < 6; ++i) windows[i].lag(0.1);
    int confirmations = 0;
    scene.access->setOnRestoreConfirmed([&] { ++confirmations; });
    scene.desktop.calls().clear();

    scene.access->restoreAll();
    EXPECT_EQ(confirmations, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(scene.recordOf(windows[i])->originalFrame.has_value(), i >= 3) << i;
    scene.desktop.advance(2);
    EXPECT_EQ(confirmations, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(windows[i].frame(), Rect(100.0 + 20 * i, 100.0 + 10 * i, 600, 400)) << i;
        EXPECT_FALSE(scene.recordOf(windows[i])->originalFrame) << i;
        EXPECT_EQ(scene.desktop.calls().writesTo(windows[i].element()).size(), 1u) << i;
    }
}

// A window at its original frame that its manager still keeps minimised (its minimising
// animation of the park ended after the restore showed it) is not back: it keeps its original
// until a check finds it shown, and the checks show it again.
TEST(WindowAccessRestoreAll, AWindowStillMinimisedIsNotBackUntilItShows) {
    AccessScene scene;
    auto shown = scene.openScanned({100, 100, 800, 600}, "Shown");
    auto parked = scene.openScanned({200, 200, 600, 400}, "Parked");
    for (auto* window : {&shown, &parked}) scene.access->place(scene.recordOf(*window), {0, 0, 720, 900});
    scene.desktop.advance(5);
    parked.minimize();
    bool hiddenAgain = false;
    const platform::Subscription minimisesAgain = scene.desktop.world().windowDidShow.connect([&] {
        if (hiddenAgain) return;
        hiddenAgain = true;
        parked.minimize();
    });

    scene.access->restoreAll();
    ASSERT_TRUE(hiddenAgain);
    EXPECT_EQ(parked.frame(), Rect(200, 200, 600, 400));
    EXPECT_TRUE(scene.recordOf(parked)->originalFrame) << "at its frame, but minimised: not back";
    scene.desktop.advance(2);
    EXPECT_FALSE(parked.state().minimized);
    EXPECT_FALSE(scene.recordOf(parked)->originalFrame);
}

TEST(WindowAccessRestoreRefused, TheLogSaysWhichWindowStayedAwayAndWhyWhenItCanTell) {
    const struct {
        const char* what;
        Rect original;
        bool offScreen;
    } cases[] = {
        {"on screen", Rect(100, 100, 800, 600), false},
        {"huge, far up and left", Rect(-1355, -2179, 32767, 32767), true},
    };
    for (const auto& c : cases) {
        AccessScene scene;
        auto window = scene.openScanned(c.original, "Huge");
        const auto record = scene.recordOf(window);
        scene.access->place(record, kTile);
        scene.desktop.advance(5);
        window.refusesWrites(AccessError::cannotComplete);
        scene.desktop.log().clear();
        scene.access->restore(record);
        scene.desktop.advance(2);
        std::string said;
        for (const auto& entry : scene.desktop.log().entries()) said += entry.message + "\n";
        EXPECT_NE(said.find("\"Huge\" (org.example.Editor) did not return to its original frame " +
                            toString(c.original) + ", it stands at " + toString(kTile)),
                  std::string::npos)
            << c.what << "\n"
            << said;
        EXPECT_EQ(said.find("outside every screen") != std::string::npos, c.offScreen) << c.what << "\n" << said;
    }
}

}  // namespace
}  // namespace arvelo::testing
