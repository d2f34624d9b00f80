// SPDX-License-Identifier: MIT
// IdleBeatTests.cpp: what the beat costs while nothing happens, and how soon it follows what
// does: a quiet beat reads nothing of windows whose facts no notification changed and leaves
// the diagnostics file alone, the file is written at most once per beat, and a window that
// appears is docked within milliseconds (one pass for the news that comes together) while the
// drift and retry rules still count beats.
#include "CoordinatorTestAccess.h"
#include "TickScene.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

using namespace arvelo;
using arvelo::testing::TickScene;
using platform::sim::WindowHandle;

namespace {

// A window list whose change stamp the test sets, counting its reads; the news of windows
// shown and closed comes from the simulated one.
class StampedWindowList : public platform::WindowList {
public:
    explicit StampedWindowList(std::shared_ptr<platform::WindowList> inner) : inner_(std::move(inner)) {
        appeared_ = inner_->windowDidAppear.connect([this] { windowDidAppear.notify(); });
        closed_ = inner_->windowDidClose.connect([this](std::uint32_t number) { windowDidClose.notify(number); });
    }
    std::vector<platform::WindowInfo> windows(const platform::WindowListOptions& options) override {
        ++reads;
        return inner_->windows(options);
    }
    std::optional<std::uint64_t> changeStamp() override { return stamp; }

    std::uint64_t stamp = 1;
    int reads = 0;

private:
    std::shared_ptr<platform::WindowList> inner_;
    platform::Subscription appeared_;
    platform::Subscription closed_;
};

class IdleBeat : public TickScene {
protected:
    platform::sim::AppHandle editor() { return desktop.launch("org.example.Editor", "Editor"); }

    std::filesystem::file_time_type diagnosticsWritten() const {
        return std::filesystem::last_write_time(stateDirectory() / StateFiles::kDiagnostics);
    }
    nlohmann::json diagnostics() const { return nlohmann::json::parse(readState(StateFiles::kDiagnostics)); }
    // Two windows of one application, arranged, with the arrangement's checks run out.
    std::pair<WindowHandle, WindowHandle> arrangedPair() {
        desktop.addDisplay("Built-in", {1440, 900});
        auto app = editor();
        auto a = app.openWindow("a", {40, 40, 500, 350});
        auto b = app.openWindow("b", {100, 100, 500, 350});
        start();
        wait(3.0);
        return {a, b};
    }
    // The same pair arranged by a coordinator whose window list is a StampedWindowList.
    struct StampedPair {
        platform::sim::AppHandle app;
        WindowHandle a;
        WindowHandle b;
        std::shared_ptr<StampedWindowList> list;
    };
    StampedPair arrangedPairOverAStampedList() {
        desktop.addDisplay("Built-in", {1440, 900});
        auto app = editor();
        auto a = app.openWindow("a", {40, 40, 500, 350});
        auto b = app.openWindow("b", {100, 100, 500, 350});
        auto services = desktop.services();
        const auto list = std::make_shared<StampedWindowList>(services.windowList);
        services.windowList = list;
        coordinator = Coordinator::make(services, false, true, stateDirectory());
        settle();
        wait(3.0);
        return {app, a, b, list};
    }
    std::string firstTileFrame() const { return diagnostics()["layouts"][0]["tiles"][0]["frame"]; }
};

// The simulated window list as the beat reads it, counting its reads; its stamps and its news
// are the simulated desktop's own.
class CountedWindowList : public platform::WindowList {
public:
    explicit CountedWindowList(std::shared_ptr<platform::WindowList> inner) : inner_(std::move(inner)) {
        appeared_ = inner_->windowDidAppear.connect([this] { windowDidAppear.notify(); });
        closed_ = inner_->windowDidClose.connect([this](std::uint32_t number) { windowDidClose.notify(number); });
        news_ = inner_->newsArrived.connect([this] { newsArrived.notify(); });
    }
    std::vector<platform::WindowInfo> windows(const platform::WindowListOptions& options) override {
        ++reads;
        return inner_->windows(options);
    }
    platform::WindowListRead readWindows(const platform::WindowListOptions& options) override {
        ++reads;
        return inner_->readWindows(options);
    }
    platform::WindowLookup lookUp(std::uint32_t number) override {
        ++reads;
        return inner_->lookUp(number);
    }
    std::optional<std::uint64_t> changeStamp() override { return inner_->changeStamp(); }
    std::optional<std::uint64_t> newsStamp() override { return inner_->newsStamp(); }

    int reads = 0;

private:
    std::shared_ptr<platform::WindowList> inner_;
    platform::Subscription appeared_;
    platform::Subscription closed_;
    platform::Subscription news_;
};

// A desktop where nothing happens costs the beats nothing: no read of the window list or of
// any window, no write of the diagnostics file, nothing published; what happens between two
// beats is followed by the next one, as it was when every beat read the desktop, and the
// beats after it are free again.
class QuietBeat : public IdleBeat {
protected:
    // Two windows of one application, arranged, the arrangement's checks run out.
    void arrange() {
        desktop.addDisplay("Built-in", {1440, 900});
        auto app = editor();
        a = app.openWindow("a", {40, 40, 500, 350});
        b = app.openWindow("b", {100, 100, 500, 350});
        auto services = desktop.services();
        list = std::make_shared<CountedWindowList>(services.windowList);
        services.windowList = list;
        started = desktop.clock().elapsed();
        coordinator = Coordinator::make(services, false, true, stateDirectory());
        settle();
        wait(6.0);
        ASSERT_EQ(tree().allWindows().size(), 2u);
    }
    // The first moment of the beat's phase after now (it beats every interval from its start).
    double nextBeatMoment() {
        const double since = desktop.clock().elapsed() - started;
        return started + (std::floor(since / Coordinator::kBeatInterval + 1e-9) + 1) * Coordinator::kBeatInterval;
    }
    // Lets `beats` beats pass and answers whether any of them read or wrote anything.
    bool quietFor(int beats) {
        const auto written = diagnosticsWritten();
        const auto changes = coordinator->model().changeCount();
        const int revision = CoordinatorTestAccess::activity(*coordinator).layoutRevision;
        list->reads = 0;
        desktop.calls().clear();
        wait(beats * Coordinator::kBeatInterval);
        EXPECT_EQ(list->reads, 0);
        EXPECT_EQ(desktop.calls().all().size(), 0u);
        EXPECT_EQ(diagnosticsWritten(), written);
        EXPECT_EQ(coordinator->model().changeCount(), changes);
        EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision, revision);
        return list->reads == 0 && desktop.calls().all().empty() && diagnosticsWritten() == written &&
               coordinator->model().changeCount() == changes;
    }

    std::shared_ptr<CountedWindowList> list;
    WindowHandle a{nullptr, 0};
    WindowHandle b{nullptr, 0};
    double started = 0;
};

TEST_F(QuietBeat, ManyBeatsOfAQuietDesktopReadAndWriteNothing) {
    arrange();
    EXPECT_TRUE(quietFor(40));
}

TEST_F(QuietBeat, WhatHappensBetweenTwoBeatsIsFollowedByTheNextAsBefore) {
    arrange();
    const Rect tileA = a.frame();
    const Rect tileB = b.frame();
    struct Case {
        const char* what;
        std::function<void()> change;
        // Holds once the change was followed, not before.
        std::function<bool()> followed;
    };
    const std::vector<Case> cases = {
        {"a window moved by the user is put back into its tile", [&] { a.moveTo(tileA.offsetBy(120, 60)); },
         [&] { return a.frame() == tileA; }},
        {"a window resized by the user moves the seam",
         [&] { a.moveTo(Rect(tileA.x, tileA.y, tileA.width - 200, tileA.height)); },
         [&] { return b.frame().x < tileB.x - 100; }},
        {"a title", [&] { a.setTitle("renamed"); }, [&] { return recordOf(a).title == "renamed"; }},
        {"a panel that grows", [&] { desktop.world().displays().front().visibleFrame.height -= 100; },
         [&] { return a.frame().maxY() <= 800; }},
        {"a window that closes", [&] { b.vanish(); }, [&] { return tree().allWindows() == keys({a}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(quietFor(5));
        wait(Coordinator::kBeatInterval / 2);  // between two beats
        c.change();
        settle();
        ASSERT_FALSE(c.followed());
        wait(Coordinator::kBeatInterval);
        EXPECT_TRUE(c.followed());
        wait(6.0);  // the checks of what the beat wrote run out
    }
    EXPECT_TRUE(quietFor(10));
}

// A quiet desktop wakes nothing: once a beat found that nothing happened, its timer rests and
// nothing at all is scheduled, however long nothing happens. Whatever can make work (news of
// the desktop, a button, a request, a published change) wakes it for the next moment of its
// own phase, so the change is followed exactly when a beat that never rested would have
// followed it, and then it rests again.
TEST_F(QuietBeat, TheBeatRestsWhileNothingHappensAndWakesAtItsPhaseForWhatDoes) {
    arrange();
    const auto resting = [&] {
        wait(2 * Coordinator::kBeatInterval);
        EXPECT_TRUE(CoordinatorTestAccess::activity(*coordinator).beatResting);
        EXPECT_TRUE(CoordinatorTestAccess::activity(*coordinator).beating);
        EXPECT_EQ(desktop.clock().nextDueTime(), std::nullopt) << "something is scheduled on a quiet desktop";
        return CoordinatorTestAccess::activity(*coordinator).beatResting && !desktop.clock().nextDueTime();
    };
    ASSERT_TRUE(resting());
    wait(60.0);
    EXPECT_TRUE(quietFor(3));
    ASSERT_TRUE(resting());

    const Rect tileA = a.frame();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a window moved by the user", [&] { a.moveTo(tileA.offsetBy(120, 60)); }},
        {"a title", [&] { b.setTitle("renamed"); }},
        {"a button pressed and let go on no window",
         [&] {
             desktop.mouseDown({-50, -50});
             desktop.mouseUp();
         }},
        {"the window manager changing hands", [&] { ++desktop.world().managerTurnover.changes; }},
        {"a request",
         [&] {
             coordinator->noteDrop({{"edge", "left"}});
         }},
        {"a published change", [&] { coordinator->setStatus("Something else.", StatusSeverity::notice); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wait(1.3);  // off the phase
        const double moment = nextBeatMoment();
        c.change();
        desktop.drain();
        list->reads = 0;
        wait(moment - desktop.clock().elapsed() - 0.01);
        EXPECT_EQ(list->reads, 0) << "the beat came before its moment";
        wait(0.01);
        EXPECT_GT(list->reads, 0) << "the beat did not come at its moment";
        wait(6.0);  // what the beat set going runs out
        EXPECT_TRUE(resting());
    }
    EXPECT_EQ(a.frame(), tileA);
}

// While nothing is managed the beat rests as well: with no window manager, while another
// arranger runs, once every window was let go, and on a desktop without windows. What ends that
// quiet (a manager that starts, the other arranger quitting, a window that opens) is followed
// by the beat's next moment, and then it rests again.
struct Unmanaged {
    const char* what;
    // The desktop before the coordinator starts; what is done once it runs.
    std::function<void(platform::sim::Desktop&)> before;
    std::function<void(Coordinator&)> after;
    // What ends the quiet, and the windows the coordinator then lists and arranges.
    std::function<void(platform::sim::Desktop&)> change;
    std::size_t listed;
    std::size_t arranged;
};

void PrintTo(const Unmanaged& c, std::ostream* out) { *out << c.what; }

class QuietWhileUnmanaged : public IdleBeat, public ::testing::WithParamInterface<Unmanaged> {
protected:
    bool resting() {
        wait(2 * Coordinator::kBeatInterval);
        const auto activity = CoordinatorTestAccess::activity(*coordinator);
        EXPECT_TRUE(activity.beating);
        EXPECT_TRUE(activity.beatResting);
        EXPECT_EQ(desktop.clock().nextDueTime(), std::nullopt) << "something is scheduled while nothing is managed";
        return activity.beating && activity.beatResting && !desktop.clock().nextDueTime();
    }
    std::size_t arranged() const {
        std::size_t count = 0;
        for (const auto& [display, state] : coordinator->model().states.get()) count += state.root.allWindows().size();
        return count;
    }
};

TEST_P(QuietWhileUnmanaged, TheBeatRestsAndFollowsWhatEndsTheQuietAtItsNextMoment) {
    const Unmanaged& c = GetParam();
    desktop.addDisplay("Built-in", {1440, 900});
    c.before(desktop);
    start();
    c.after(*coordinator);
    wait(6.0);  // what the start set going runs out
    ASSERT_TRUE(resting());
    wait(60.0);
    EXPECT_TRUE(resting());

    c.change(desktop);
    desktop.drain();
    wait(Coordinator::kBeatInterval + 0.01);
    EXPECT_EQ(coordinator->model().windows->size(), c.listed);
    EXPECT_EQ(arranged(), c.arranged);
    wait(6.0);
    EXPECT_TRUE(resting());
}

const auto twoWindows = [](platform::sim::Desktop& desktop) {
    auto app = desktop.launch("org.example.Editor", "Editor");
    app.openWindow("a", {40, 40, 500, 350});
    app.openWindow("b", {100, 100, 500, 350});
};
const auto nothing = [](Coordinator&) {};

INSTANTIATE_TEST_SUITE_P(
    IdleBeat, QuietWhileUnmanaged,
    ::testing::Values(
        Unmanaged{"no window manager",
                  [](platform::sim::Desktop& desktop) {
                      desktop.setTrusted(false);
                      twoWindows(desktop);
                  },
                  nothing, [](platform::sim::Desktop& desktop) { desktop.setTrusted(true); }, 2, 2},
        Unmanaged{"another arranger",
                  [](platform::sim::Desktop& desktop) {
                      twoWindows(desktop);
                      desktop.launch(std::string(kZendraApplicationID), "ZendraWM");
                  },
                  nothing,
                  // It was launched last.
                  [](platform::sim::Desktop& desktop) { desktop.app(desktop.world().launchOrder().back()).quit(); }, 2,
                  2},
        Unmanaged{"every window let go", twoWindows, [](Coordinator& coordinator) { coordinator.freeAllWindows(); },
                  [](platform::sim::Desktop& desktop) {
                      desktop.launch("org.example.Notes", "Notes").openWindow("c", {200, 200, 500, 350});
                  },
                  3, 0},
        Unmanaged{"no window", [](platform::sim::Desktop&) {}, nothing,
                  [](platform::sim::Desktop& desktop) {
                      desktop.launch("org.example.Notes", "Notes").openWindow("c", {200, 200, 500, 350});
                  },
                  1, 1}),
    [](const ::testing::TestParamInfo<Unmanaged>& info) {
        std::string name;
        bool upper = true;
        for (const char* letter = info.param.what; *letter; ++letter) {
            if (*letter == ' ') {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*letter))) : *letter;
            upper = false;
        }
        return name;
    });

// Where the platform's change stamp stands, a beat takes the last scan again without reading;
// once it moves, the next beat scans and takes what changed. A scan with a read that did not
// answer is never taken again.
TEST_F(IdleBeat, WhileTheChangeStampStandsTheBeatTakesTheLastScanAgain) {
    auto [app, a, b, list] = arrangedPairOverAStampedList();
    ASSERT_EQ(coordinator->model().windows->size(), 2u);

    list->reads = 0;
    wait(4 * Coordinator::kBeatInterval);
    EXPECT_EQ(list->reads, 0);

    a.setTitle("renamed");
    ++list->stamp;
    wait(Coordinator::kBeatInterval);
    EXPECT_GT(list->reads, 0);
    EXPECT_EQ(recordOf(a).title, "renamed");

    // An application that answers too late: its windows are asked for at every beat.
    auto slow = desktop.launch("org.example.Slow", "Slow");
    slow.openWindow("s", {200, 200, 500, 350});
    slow.respondsAfter(1.0);
    ++list->stamp;
    wait(2 * Coordinator::kBeatInterval);
    list->reads = 0;
    wait(3 * Coordinator::kBeatInterval);
    EXPECT_GE(list->reads, 2);
}

TEST_F(IdleBeat, AQuietBeatReadsNothingOfAWindowNoChangeTouched) {
    auto [a, b] = arrangedPair();
    // Every request the simulation logged about a window (or its parts) since the last look.
    const auto requestsAbout = [&](const WindowHandle& window) {
        std::size_t count = 0;
        for (const auto& call : desktop.calls().all())
            if (call.element.kind != platform::AccessElementKind::application && call.element.window == window.number())
                ++count;
        return count;
    };

    desktop.calls().clear();
    wait(4 * Coordinator::kBeatInterval);
    EXPECT_EQ(requestsAbout(a), 0u);
    EXPECT_EQ(requestsAbout(b), 0u);

    // The user nudges one window by less than the drift tolerance: it is read again, the
    // other still is not.
    desktop.calls().clear();
    a.moveTo(a.frame().offsetBy(0, 3));
    wait(Coordinator::kBeatInterval);
    EXPECT_GT(requestsAbout(a), 0u);
    EXPECT_EQ(requestsAbout(b), 0u);
    EXPECT_EQ(recordOf(a).frame, a.frame());

    // A modal dialog opened on the other one is found by the next beat.
    desktop.calls().clear();
    b.openModalDialog("Save", {300, 300, 400, 200});
    wait(Coordinator::kBeatInterval);
    EXPECT_GT(requestsAbout(b), 0u);
}

TEST_F(IdleBeat, QuietBeatsLeaveTheDiagnosticsFileAloneUntilWhatItSaysChanges) {
    auto a = arrangedPair().first;
    const auto written = diagnosticsWritten();
    const std::string text = readState(StateFiles::kDiagnostics);

    wait(5.0);  // seven beats, each a second or so later by the clock
    EXPECT_EQ(diagnosticsWritten(), written);
    EXPECT_EQ(readState(StateFiles::kDiagnostics), text);

    a.minimize();
    wait(Coordinator::kBeatInterval);
    EXPECT_NE(readState(StateFiles::kDiagnostics), text);
}

// The beat builds the file only when something it is built from changed; each kind of change,
// including fields changed in place that nothing announces, still reaches the file by the next
// beat that runs, and a file taken away is written again. A field changed in place, or the
// file taken away, is no news of the desktop: here another window is retitled at the same
// time, as the write or the check that changes such a field in the running program is news.
TEST_F(IdleBeat, EveryChangeOfWhatTheDiagnosticsFileSaysReachesItByTheNextBeat) {
    auto [a, b] = arrangedPair();

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool(const nlohmann::json&)> shows;
        bool news = true;  // whether the change itself is news of the desktop or a request
    };
    const auto windowEntry = [&](const nlohmann::json& file) {
        for (const auto& window : file["nativeWindows"])
            if (window["id"] == keyOf(a)) return window;
        return nlohmann::json();
    };
    const std::vector<Case> cases = {
        {"title", [&] { a.setTitle("renamed"); },
         [&](const auto& file) { return windowEntry(file)["title"] == "renamed"; }},
        {"minimum in place",
         [&] {
             editRecord(a).minimum = {611, 222};
         },
         [&](const auto& file) { return windowEntry(file)["minimum"] == "{611, 222}"; }, false},
        {"last frame write in place", [&] { editRecord(a).lastFrameWrite["stage"] = "probe"; },
         [&](const auto& file) { return windowEntry(file)["lastFrameWrite"]["stage"] == "probe"; }, false},
        {"last drop",
         [&] {
             coordinator->noteDrop({{"edge", "left"}});
         },
         [](const auto& file) { return file["lastDrop"]["edge"] == "left"; }},
        {"drag trace",
         [&] {
             desktop.mouseDown({-50, -50});  // on no window: the drag notes the release
             desktop.mouseUp();
         },
         [](const auto& file) {
             return file["dragTrace"].back().template get<std::string>().rfind("up at " + toString(Point{-50, -50}),
                                                                               0) == 0;
         }},
        {"pinned", [&] { coordinator->setPinned({a.number()}); },
         [&](const auto& file) { return file["pinned"] == nlohmann::json::array({keyOf(a)}); }},
        {"file taken away", [&] { std::filesystem::remove(stateDirectory() / StateFiles::kDiagnostics); },
         [](const auto& file) { return file.is_object(); }, false},
    };
    int retitles = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wait(2 * Coordinator::kBeatInterval);
        c.change();
        if (!c.news) b.setTitle("b " + std::to_string(++retitles));
        wait(Coordinator::kBeatInterval + 0.05);
        ASSERT_TRUE(std::filesystem::exists(stateDirectory() / StateFiles::kDiagnostics));
        EXPECT_TRUE(c.shows(diagnostics()));
    }
}

TEST_F(IdleBeat, ArrangementsBetweenTwoBeatsReachTheDiagnosticsFileTogetherByTheNext) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    app.openWindow("a", {40, 40, 500, 350});
    start();
    wait(3.0);

    // Three arrangements between two beats: the file is written by the next beat, with the
    // last; nothing is written before, so the ones between never are.
    const auto written = diagnosticsWritten();
    const std::string before = firstTileFrame();
    coordinator->setGap(20.0);
    coordinator->setGap(30.0);
    coordinator->setGap(40.0);
    EXPECT_EQ(diagnosticsWritten(), written);
    EXPECT_EQ(firstTileFrame(), before);
    wait(Coordinator::kBeatInterval);
    EXPECT_EQ(firstTileFrame(), "{{40, 40}, {1360, 820}}");
}

TEST_F(IdleBeat, AWindowThatAppearsIsDockedWithinMilliseconds) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();
    wait(1.0);  // between the beats at 0.7 and 1.4 s

    auto b = app.openWindow("b", {100, 100, 500, 350});
    settle();
    EXPECT_EQ(tree().allWindows(), keys({a})) << "the rest of the news of the window is given time to come";
    wait(Coordinator::kArrivalsGathering);  // far from the next beat
    EXPECT_EQ(tree().allWindows(), keys({a, b}));
    EXPECT_EQ(a.frame(), Rect(8, 8, 708, 884));
    EXPECT_EQ(b.frame(), Rect(724, 8, 708, 884));
}

TEST_F(IdleBeat, WindowsShownTogetherAreDockedByOnePassAndOneMoreAtMost) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();
    wait(1.0);

    const auto scans = [&] {
        std::size_t count = 0;
        for (const auto& call : desktop.calls().of(platform::sim::Request::copy, platform::ax::kWindows))
            if (call.element == app.element()) ++count;
        return count;
    };
    // News that comes within the pass's wait: one pass.
    desktop.calls().clear();
    app.openWindow("b", {100, 100, 500, 350});
    app.openWindow("c", {140, 140, 500, 350});
    wait(Coordinator::kArrivalsGathering / 2);
    app.openWindow("d", {180, 180, 500, 350});
    wait(Coordinator::kArrivalsGathering);
    settle();
    EXPECT_EQ(tree().allWindows().size(), 4u);
    EXPECT_EQ(scans(), 1u);

    // News that comes once a pass has started still docks its window, with one more pass at
    // most (on the simulated desktop the first pass's scan is over by then).
    desktop.calls().clear();
    app.openWindow("e", {220, 220, 500, 350});
    wait(Coordinator::kArrivalsGathering);
    app.openWindow("f", {260, 260, 500, 350});
    wait(Coordinator::kArrivalsGathering);
    settle();
    EXPECT_EQ(tree().allWindows().size(), 6u);
    EXPECT_GE(scans(), 1u);
    EXPECT_LE(scans(), 2u);
}

TEST_F(IdleBeat, AShownWindowCorrectsNothingTheBeatWouldRetryOrPutBack) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = editor();
    auto a = app.openWindow("a", {40, 40, 500, 350});
    // Wherever it is put, it jumps back to 10 points right of its tile at once.
    a.snapsBack(0, Rect(18, 8, 1424, 884));
    start();
    const int revision = CoordinatorTestAccess::activity(*coordinator).layoutRevision;
    wait(2.0);  // the quiet time after the arrangement is over, the next beat is at 2.1 s
    ASSERT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision, revision);

    // A dialog is shown: its pass docks nothing (a dialog is no arrival) and leaves the
    // misplaced window to the beat.
    platform::sim::WindowSpec dialog;
    dialog.title = "Find";
    dialog.frame = {300, 300, 400, 200};
    dialog.subrole = std::string(platform::ax::kDialogSubrole);
    app.openWindow(dialog);
    settle();
    EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision, revision);
    EXPECT_EQ(recordOf(a).misplacedRetries, 0);

    wait(0.1);  // the beat at 2.1 s
    EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision - revision, 1);
    EXPECT_EQ(recordOf(a).misplacedRetries, 1);
}

}  // namespace

namespace {

// The focused window is looked up again only once the platform's change stamp moved (or the
// window table changed): quiet beats ask nothing of the frontmost application, and a window
// raised while the stamp moved is the one followed.
TEST_F(IdleBeat, TheFocusedWindowIsLookedUpAgainOnlyOnceTheChangeStampMoved) {
    auto [app, a, b, list] = arrangedPairOverAStampedList();
    ASSERT_EQ(coordinator->model().windows->size(), 2u);
    const auto focusLooks = [&] {
        std::size_t count = 0;
        for (const auto& call : desktop.calls().all())
            if (call.element.kind == platform::AccessElementKind::application &&
                call.name == platform::ax::kFocusedWindow)
                ++count;
        return count;
    };
    app.activate();
    ++list->stamp;
    wait(Coordinator::kBeatInterval);

    desktop.calls().clear();
    wait(4 * Coordinator::kBeatInterval);
    EXPECT_EQ(focusLooks(), 0u);

    for (auto* window : {&a, &b}) {
        SCOPED_TRACE(window->number());
        window->raise();
        ++list->stamp;
        desktop.calls().clear();
        wait(Coordinator::kBeatInterval);
        EXPECT_GT(focusLooks(), 0u);
        EXPECT_EQ(CoordinatorTestAccess::focusedWindowKey(*coordinator), keyOf(*window));
    }
}

// A display's solve is answered again while nothing it is solved from changed, and solved
// afresh (the same as a solve of the same tree asked for anew) after each such change.
TEST_F(IdleBeat, ADisplaysLayoutIsSolvedAgainOnceWhatItIsSolvedFromChanged) {
    auto [a, b] = arrangedPair();
    const std::string display = coordinator->model().displays->front().id;
    const auto fresh = [&] {
        return coordinator->layout(display, false, std::nullopt, coordinator->model().states->at(display).root);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a learnt minimum",
         [&, &a = a] {
             editRecord(a).minimum = Size{900, 700};
         }},
        {"the gap", [&] { coordinator->setGap(coordinator->model().gap.get() + 10); }},
        {"the tree", [&, &b = b] { coordinator->floatWindow(keyOf(b)); }},
        {"the display's visible frame",
         [&] {
             desktop.world().displays().front().visibleFrame.height -= 100;  // a panel grows
             coordinator->refresh();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutResult before = coordinator->layout(display);
        c.change();
        EXPECT_EQ(coordinator->layout(display), fresh());
        if (std::string(c.what) == "nothing")
            EXPECT_EQ(coordinator->layout(display), before);
        else
            EXPECT_NE(coordinator->layout(display), before);
    }
}

}  // namespace
