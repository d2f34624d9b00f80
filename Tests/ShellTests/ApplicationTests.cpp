// SPDX-License-Identifier: MIT
// ApplicationTests.cpp: the application delegate on the simulated desktop: the launch sequence
// and its permissions rule, the workspace observers, the menu's state and actions, and the
// quit path (the deferred first quit, the 1.5 s retry, the session that ends) on the virtual
// clock.
#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Coordinator/Coordinator.h"
#include "Arvelo/Shell/Application.h"
#include "CoordinatorTestAccess.h"
#include "Platform/Sim/Desktop.h"
#include "TenvikKit/Controller/TenvikController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace arvelo;

namespace {

const Rect kNotes{100, 120, 640, 480};
const Rect kTodo{50, 60, 500, 400};

class ApplicationScene : public ::testing::Test {
protected:
    platform::sim::Desktop desktop;
    platform::sim::AppHandle editor =
        (desktop.addDisplay("Main", {1440, 900}), desktop.launch("org.example.Editor", "Editor"));
    std::unique_ptr<Application> app;
    std::vector<std::string> events;
    int terminations = 0;
    int quitRequests = 0;  // each bounds how long the process may take to end from then
    platform::Subscription toolTips;

    std::filesystem::path autostart() const { return desktop.temporaryFolder() / "config" / "autostart"; }

    void launch(std::vector<std::string> arguments = {}, bool settled = true) {
        desktop.environment().arguments = std::move(arguments);
        app =
            std::make_unique<Application>(desktop.services(), platform::AutostartEntry(autostart(), "/usr/bin/arvelo"));
        app->onInstallTerminationSignals = [this] { events.push_back("termination signals"); };
        app->onInstallStatusItem = [this] { events.push_back("status item"); };
        toolTips = app->statusToolTipDidChange.connect(
            [this](const std::string& toolTip) { events.push_back("tool tip " + toolTip); });
        app->onShowPermissions = [this] { events.push_back("permissions"); };
        app->onQuitRequested = [this] { ++quitRequests; };
        app->onTerminate = [this] { ++terminations; };
        app->didFinishLaunching();
        if (settled) settle();
    }

    // Lets a scan in flight run and merge, with everything that follows on the main queue.
    void settle() {
        desktop.runBackground();
        desktop.drain();
    }

    Coordinator& coordinator() { return *app->coordinator(); }

    const MenuItem* menuItem(const Menu& menu, const std::string& title) {
        for (const MenuItem& item : menu)
            if (item.title == title) return &item;
        return nullptr;
    }
};

}  // namespace

TEST_F(ApplicationScene, LaunchBuildsTheSystemInItsOrder) {
    desktop.setTrusted(true);
    desktop.defaults().setBoolean("shownPermissions", true);
    auto notes = editor.openWindow("notes", kNotes);
    std::optional<Rect> notesAtStatusItem;
    int started = 0;
    launch({}, false);
    app->onInstallStatusItem = [&] {
        events.push_back("status item");
        notesAtStatusItem = notes.frame();
    };
    app->onArrangerStarted = [&] { ++started; };
    EXPECT_EQ(started, 0);
    settle();

    // The kit's report while it starts (idle: the program's tool tip), then, once the first
    // scan was followed, the status item with its first tool tip: the first arrangement waits
    // for nothing the status item asks of the desktop.
    EXPECT_EQ(events,
              (std::vector<std::string>{"termination signals", "tool tip Vomira", "status item", "tool tip Vomira"}));
    ASSERT_TRUE(notesAtStatusItem);
    EXPECT_NE(*notesAtStatusItem, kNotes) << "the status item came before the first arrangement";
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(app->coordinator());
    ASSERT_TRUE(app->tenvik());
    EXPECT_TRUE(CoordinatorTestAccess::activity(coordinator()).automaticUpdates);
    EXPECT_FALSE(CoordinatorTestAccess::windowAccess(coordinator()).includeFixture());
    EXPECT_TRUE(CoordinatorTestAccess::activity(coordinator()).beating) << "the beat runs";
    EXPECT_NE(notes.frame(), kNotes) << "the first scan arranges";
    EXPECT_EQ(terminations, 0);
}

TEST_F(ApplicationScene, AStartShowsOneWindowAndThePermissionsWindowNotAgainOnceClosed) {
    const struct {
        bool trusted;
        bool guideDone;
        std::optional<platform::DefaultsValue> shownPermissions;
        bool shows;
    } cases[] = {
        // The first start: the welcome guide shows the desktop's rows, and nothing else opens.
        {false, false, std::nullopt, false},
        {true, false, std::nullopt, false},
        // Later starts: until the permissions window was closed once.
        {false, true, true, false},  // no window manager: the dashboard and status line say so
        {true, true, true, false},
        {true, true, std::nullopt, true},
        {false, true, std::nullopt, true},
        {true, true, false, true},
        {true, true, "true", true},  // a string is not a Boolean
        {true, true, 1, true},
    };
    for (const auto& c : cases) {
        platform::sim::Desktop fresh;
        fresh.setTrusted(c.trusted);
        fresh.defaults().setBoolean("settings.hasCompletedOnboarding", c.guideDone);
        if (c.shownPermissions) fresh.defaults().set("shownPermissions", *c.shownPermissions);
        Application application(fresh.services(),
                                platform::AutostartEntry(fresh.temporaryFolder() / "autostart", "/usr/bin/arvelo"));
        int shown = 0;
        application.onShowPermissions = [&] { ++shown; };
        application.didFinishLaunching();
        EXPECT_EQ(shown, c.shows ? 1 : 0)
            << "trusted " << c.trusted << ", guide done " << c.guideDone << ", shownPermissions "
            << (c.shownPermissions ? c.shownPermissions->dump() : "absent");
        // The first start counts as having seen the rows: the next start opens nothing.
        if (!c.guideDone) {
            EXPECT_EQ(fresh.defaults().boolean("shownPermissions"), true);
        }
    }
}

TEST_F(ApplicationScene, FixtureFlagsReachTheCoordinatorAndFixtureOnlyQuitsAfter180Seconds) {
    launch({"--dock-scenario"});
    EXPECT_TRUE(CoordinatorTestAccess::windowAccess(coordinator()).includeFixture());
    desktop.advance(200);
    // Without the fixture's three windows the scenario cannot run: the program ends, with status 1.
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(app->exitStatus(), 1);

    platform::sim::Desktop other;
    int ended = 0;
    other.environment().arguments = {"--fixture-only"};
    Application timed(other.services(),
                      platform::AutostartEntry(other.temporaryFolder() / "autostart", "/usr/bin/arvelo"));
    timed.onTerminate = [&] { ++ended; };
    timed.didFinishLaunching();
    EXPECT_TRUE(CoordinatorTestAccess::windowAccess(*timed.coordinator()).includeFixture());
    other.advance(179.9);
    EXPECT_EQ(ended, 0);
    other.advance(0.1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(timed.terminated());
}

TEST_F(ApplicationScene, AnActivationRestacksTheTabBarsAtOnceAndAgainAShortWhileLater) {
    auto notes = editor.openWindow("notes", kNotes);
    auto todo = editor.openWindow("todo", kTodo);
    launch();
    int restacks = 0;
    ChromeHost views;
    views.present = [&](ChromePanel& panel) {
        if (panel.kind == ChromePanelKind::tabBar)
            panel.setPresenter({.orderAbove = [&](ChromePanel&, std::uint32_t) { ++restacks; }});
    };
    coordinator().chromeController().setHost(std::move(views));
    // todo becomes a tab of notes' tile: one tab bar.
    std::string notesKey, todoKey;
    for (const auto& record : coordinator().model().windows.get()) {
        if (record->windowNumber == notes.number()) notesKey = record->id;
        if (record->windowNumber == todo.number()) todoKey = record->id;
    }
    const std::string display = coordinator().model().selectedDisplay.get();
    const auto leaf = coordinator().model().states->at(display).root.leaf(notesKey);
    ASSERT_TRUE(leaf);
    coordinator().dock(todoKey, leaf->id, display, DockEdge::tab);
    settle();
    ASSERT_EQ(coordinator().chromeController().tabBars().size(), 1u);
    restacks = 0;

    editor.activate();
    desktop.drain();
    EXPECT_EQ(restacks, 1);
    desktop.advance(0.149);
    EXPECT_EQ(restacks, 1);
    desktop.advance(0.001);
    EXPECT_EQ(restacks, 2);
}

TEST_F(ApplicationScene, AnActivationWithoutTabBarsLeavesNothingForLater) {
    auto notes = editor.openWindow("notes", kNotes);
    auto todo = editor.openWindow("todo", kTodo);
    launch();
    ASSERT_TRUE(coordinator().model().managing.get());
    ASSERT_TRUE(coordinator().chromeController().tabBars().empty());
    const auto restackLater = [&] {
        const auto scheduled = desktop.clock().scheduled();
        return std::count_if(scheduled.begin(), scheduled.end(), [](const auto& item) {
            return !item.repeats && item.interval == Application::kRestackAgainDelay;
        });
    };
    const auto before = restackLater();

    editor.activate();
    desktop.drain();
    EXPECT_EQ(restackLater(), before);
}

TEST_F(ApplicationScene, ADesktopChangeRefreshesOnlyWhileArranging) {
    launch();
    ASSERT_TRUE(coordinator().model().managing.get());
    desktop.switchDesktop(0, 2);
    desktop.drain();
    EXPECT_TRUE(CoordinatorTestAccess::activity(coordinator()).scanning);
    settle();

    coordinator().restoreForQuit();  // keeps the next refreshes from arranging again
    settle();
    ASSERT_FALSE(coordinator().model().managing.get());
    desktop.switchDesktop(0, 3);
    desktop.drain();
    EXPECT_FALSE(CoordinatorTestAccess::activity(coordinator()).scanning);
}

TEST_F(ApplicationScene, QuittingWhileArrangedPutsTheWindowsBackAndQuitsOneAndAHalfSecondsLater) {
    auto notes = editor.openWindow("notes", kNotes);
    auto todo = editor.openWindow("todo", kTodo);
    launch();
    ASSERT_TRUE(coordinator().model().managing.get());
    ASSERT_NE(notes.frame(), kNotes);

    app->quit();
    EXPECT_EQ(terminations, 0) << "the first quit is refused";
    EXPECT_TRUE(app->waitingForRestoration());
    EXPECT_TRUE(CoordinatorTestAccess::activity(coordinator()).stopping);
    EXPECT_FALSE(coordinator().model().managing.get());
    desktop.advance(1.0);
    settle();
    EXPECT_EQ(notes.frame(), kNotes);
    EXPECT_EQ(todo.frame(), kTodo);
    EXPECT_FALSE(coordinator().model().managing.get()) << "nothing new is arranged while waiting";

    desktop.advance(0.49);
    EXPECT_EQ(terminations, 0);
    desktop.advance(0.01);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(app->terminated());
    app->quit();
    EXPECT_EQ(terminations, 1) << "it ends once";
}

// The quit tells its bound how far it got: the windows are all shown and sent back before it
// says so, and what was still not back when the program ends.
TEST_F(ApplicationScene, TheQuitTellsItsBoundHowFarItGot) {
    auto notes = editor.openWindow("notes", kNotes);
    auto stuck = editor.openWindow("stuck", kTodo);
    launch();
    std::vector<std::string> progress;
    const std::string sentBack =
        "every window was shown and sent back; 1 window not yet confirmed back at the original frames";
    app->onQuitProgress = [&](const std::string& undone) {
        progress.push_back(undone);
        if (undone == sentBack) {
            EXPECT_EQ(notes.frame(), kNotes) << "said only once the windows were sent back";
        }
    };
    stuck.refusesWrites(platform::AccessError::cannotComplete);

    app->quit();
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0], "the windows were not yet all shown and sent back to their original frames");
    EXPECT_EQ(progress[1], sentBack);
    desktop.advance(1.5);
    ASSERT_EQ(terminations, 1);
    EXPECT_EQ(progress.back(),
              "only the teardown was left; 1 window not confirmed back keeps its entry in restore.json");
}

// A quit right after the start, before the first look at the desktop has found the windows a
// crashed run left zoomed, parked and minimised: the quit waits for that look, and every window
// is shown and back at its original frame before the program ends.
TEST_F(ApplicationScene, AQuitBeforeTheFirstLookPutsBackTheWindowsACrashLeftHidden) {
    auto notes = editor.openWindow("notes", {0, 0, 1440, 900});
    auto todo = editor.openWindow("todo", {1439, 899, 500, 400});
    todo.minimize();
    const std::filesystem::path state = desktop.temporaryFolder() / "state";
    std::filesystem::create_directories(state);
    desktop.environment().variables["ARVELO_STATE_DIR"] = state.string();
    const std::string pid = std::to_string(editor.pid());
    std::ofstream(state / "restore.json")
        << R"([{"identity":"org.example.Editor|notes","pid":)" << pid
        << R"(,"frame":[[100,120],[640,480]],"placed":[[0,0],[1440,900]],"window":)" << notes.number()
        << R"(},{"identity":"org.example.Editor|todo","pid":)" << pid << R"(,"frame":[[50,60],[500,400]],"window":)"
        << todo.number() << "}]";
    launch({}, false);

    app->quit();
    EXPECT_EQ(terminations, 0) << "the quit waits for the first look at the desktop";
    desktop.advance(3);
    EXPECT_EQ(terminations, 0) << "still looking";
    settle();
    desktop.advance(1.5);
    settle();
    desktop.advance(1.5);
    ASSERT_EQ(terminations, 1);
    EXPECT_EQ(notes.frame(), kNotes);
    EXPECT_EQ(todo.frame(), kTodo);
    EXPECT_FALSE(todo.state().minimized);
    EXPECT_FALSE(std::filesystem::exists(state / "restore.json")) << "every window is back";
}

TEST_F(ApplicationScene, ASecondQuitWhileWaitingGoesThroughAtOnce) {
    editor.openWindow("notes", kNotes);
    launch();
    app->requestTerminate();  // a SIGTERM, say
    EXPECT_EQ(quitRequests, 1) << "the quit is bounded from its first request, refused or not";
    app->requestTerminate();  // and another
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(quitRequests, 2);
    desktop.advance(2);
    EXPECT_EQ(terminations, 1);
    app->requestTerminate();
    EXPECT_EQ(quitRequests, 2) << "nothing more once the quit went through";
}

TEST_F(ApplicationScene, QuittingWithNothingToPutBackQuitsAtOnce) {
    desktop.setTrusted(false);  // nothing arranged, nothing remembered
    launch();
    app->quit();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(app->waitingForRestoration());
}

TEST_F(ApplicationScene, FreeAllWindowsStopsArrangingAndTheNextQuitIsImmediate) {
    auto notes = editor.openWindow("notes", kNotes);
    launch();
    app->restore();
    EXPECT_FALSE(coordinator().model().autoTile.get());
    EXPECT_EQ(coordinator().model().status.get(), Coordinator::kFreedStatus);
    desktop.advance(1.0);  // the windows are back and read back there
    EXPECT_EQ(notes.frame(), kNotes);
    app->quit();
    EXPECT_EQ(terminations, 1);

    // "Set Windows" turns automatic tiling back on and arranges after a refresh.
    app->arrange();
    EXPECT_TRUE(coordinator().model().autoTile.get());
}

TEST_F(ApplicationScene, SetWindowsArrangesAfterTheRefresh) {
    launch();
    auto notes = editor.openWindow("notes", kNotes);
    app->restore();
    app->arrange();
    settle();
    EXPECT_TRUE(coordinator().model().managing.get());
    EXPECT_NE(notes.frame(), kNotes);
}

TEST_F(ApplicationScene, AnEndingSessionIsNeverHeldUp) {
    auto notes = editor.openWindow("notes", kNotes);
    launch();
    app->sessionWillEnd();
    EXPECT_FALSE(coordinator().model().managing.get());
    desktop.advance(1.0);
    EXPECT_EQ(notes.frame(), kNotes) << "put back at once";
    app->requestTerminate();
    EXPECT_EQ(terminations, 1) << "no deferral";
}

TEST_F(ApplicationScene, TheMenuReflectsSavedLayoutsZoomedViewsAndTheSwitches) {
    editor.openWindow("notes", kNotes);
    // Layouts an earlier run saved, out of slot order in its file.
    SavedView later;
    later.id = 4;
    later.name = "Layout 4";
    SavedView earlier;
    earlier.id = 2;
    earlier.name = "Layout 2";
    const std::filesystem::path stateFolder = *desktop.folders().applicationSupport / "Arvelo";
    std::filesystem::create_directories(stateFolder);
    std::ofstream(stateFolder / "saved-views.json") << SavedView::encodeList({later, earlier}).dump();
    launch();
    Menu menu = app->menuNeedsUpdate();
    EXPECT_EQ(menuItem(menu, "Show Everything"), nullptr);
    EXPECT_FALSE(menuItem(menu, "Window Map")->on);
    EXPECT_FALSE(menuItem(menu, "Open at Login")->on);

    // The user frames a part of the display (a zoomed view).
    coordinator().frameArea(Rect(0, 0, 720, 450), coordinator().model().displays->front().id);
    ASSERT_TRUE(coordinator().model().states->begin()->second.camera);
    menuItem(menu, "Window Map")->trigger();

    menu = app->menuNeedsUpdate();
    EXPECT_NE(menuItem(menu, "Show Everything"), nullptr);
    EXPECT_TRUE(menuItem(menu, "Window Map")->on);
    EXPECT_EQ(desktop.defaults().boolean("windowMapEnabled"), true);
    const Menu& recall = menuItem(menu, "Saved Layouts")->submenu;
    ASSERT_EQ(recall.size(), 2u);
    EXPECT_EQ(recall[0].title, "Layout 2");
    EXPECT_EQ(recall[1].title, "Layout 4");

    // "Show Everything" selects the display under the pointer and shows its whole layout.
    coordinator().selectDisplay("elsewhere");
    desktop.movePointer({700, 400});
    menuItem(menu, "Show Everything")->trigger();
    EXPECT_EQ(coordinator().model().selectedDisplay.get(), coordinator().model().displays->front().id);
    EXPECT_FALSE(coordinator().model().states->begin()->second.camera);
    EXPECT_EQ(menuItem(app->menuNeedsUpdate(), "Show Everything"), nullptr);
}

TEST_F(ApplicationScene, SavingFromTheMenuFillsTheSlotAndTheMenuOffersItForRecall) {
    auto notes = editor.openWindow("notes", kNotes);
    launch();
    const Menu before = app->menuNeedsUpdate();
    menuItem(before, "Save Current Layout")->submenu[2].trigger();  // Layout 3
    EXPECT_EQ(coordinator().model().status.get(), "Saved Layout 3.");

    const Menu menu = app->menuNeedsUpdate();
    const Menu& recall = menuItem(menu, "Saved Layouts")->submenu;
    ASSERT_EQ(recall.size(), 1u);
    EXPECT_EQ(recall[0].title.rfind("Layout 3  ·  ", 0), 0u) << recall[0].title;
    EXPECT_EQ(recall[0].shortcutKey, "3");
    EXPECT_EQ(menuItem(menu, "Save Current Layout")->submenu[2].title, "Layout 3 (replace)");

    const Rect tiled = notes.frame();
    notes.moveTo(kNotes);  // the user moves it away; recalling the slot puts it back in its tile
    recall[0].trigger();
    settle();
    desktop.advance(1.0);
    EXPECT_EQ(coordinator().model().status.get(), "Layout 3 recalled.");
    EXPECT_EQ(notes.frame(), tiled);
}

TEST_F(ApplicationScene, OpenAtLoginSwitchesTheAutostartEntryAndReportsAFailure) {
    launch();
    menuItem(app->menuNeedsUpdate(), "Open at Login")->trigger();
    EXPECT_TRUE(std::filesystem::exists(autostart() / "org.vomira.Arvelo.desktop"));
    EXPECT_TRUE(menuItem(app->menuNeedsUpdate(), "Open at Login")->on);
    menuItem(app->menuNeedsUpdate(), "Open at Login")->trigger();
    EXPECT_FALSE(std::filesystem::exists(autostart() / "org.vomira.Arvelo.desktop"));

    // A file where the autostart folder should be.
    std::filesystem::remove_all(autostart());
    std::ofstream(autostart()) << "in the way";
    menuItem(app->menuNeedsUpdate(), "Open at Login")->trigger();
    EXPECT_EQ(coordinator().model().status->rfind("Couldn't change Open at Login: ", 0), 0u)
        << coordinator().model().status.get();
    EXPECT_FALSE(menuItem(app->menuNeedsUpdate(), "Open at Login")->on);
    // The tray's tool tip says so too, and keeps saying it after the status line moved on.
    const std::string told = "tool tip Vomira\n" + coordinator().model().status.get();
    EXPECT_EQ(events.back(), told);
    coordinator().setStatus("3 docked windows.", StatusSeverity::ok);
    app->updateStatusIcon();
    EXPECT_EQ(events.back(), told);

    // A change that succeeds clears it.
    std::filesystem::remove(autostart());
    menuItem(app->menuNeedsUpdate(), "Open at Login")->trigger();
    EXPECT_TRUE(menuItem(app->menuNeedsUpdate(), "Open at Login")->on);
    EXPECT_EQ(events.back(), "tool tip Vomira");
}

TEST_F(ApplicationScene, HandedOverArgumentsRunTheirURLs) {
    EXPECT_EQ(Application::urlsAmong({"--fixture-only", "arvelo://arrange", "", "arvelo://map"}),
              (std::vector<std::string>{"arvelo://arrange", "arvelo://map"}));
}

TEST_F(ApplicationScene, ALaterLaunchWithoutArgumentsPresentsTheDashboard) {
    launch();
    int presented = 0;
    coordinator().setDashboardWindowMaker([&] {
        auto window = std::make_shared<HostedWindow>();
        window->present = [&] { ++presented; };
        return window;
    });
    app->handOver({"arvelo://map"});
    EXPECT_EQ(presented, 0);
    app->handOver({});
    EXPECT_EQ(presented, 1);
}

TEST_F(ApplicationScene, TheKitsWindowsOpenFromTheLaunchAndFromALaterLaunch) {
    desktop.environment().arguments = {"--open-settings=pin"};
    app = std::make_unique<Application>(desktop.services(), platform::AutostartEntry(autostart(), "/usr/bin/arvelo"));
    std::vector<std::string> shown;
    const auto created = app->kitWasCreated.connect([&](tenvik::TenvikController& kit) {
        kit.setWindows({.showSettings =
                            [&](std::optional<tenvik::SettingsTab> tab) {
                                shown.push_back(tab ? std::string(tenvik::rawValue(*tab)) : "settings");
                            },
                        .showOnboarding = [&] { shown.push_back("onboarding"); }});
    });
    app->didFinishLaunching();
    settle();
    // The launch's tab, then the guide of a first start.
    EXPECT_EQ(shown, (std::vector<std::string>{"pin", "onboarding"}));
    app->handOver({"--open-settings=focus", "arvelo://map"});
    app->handOver({"--open-settings=Focus"});
    app->handOver({"--open-onboarding"});
    EXPECT_EQ(shown, (std::vector<std::string>{"pin", "onboarding", "focus", "settings", "onboarding"}));
}

TEST_F(ApplicationScene, TheKitJoinsTheMenuTheStatusItemAndTheURLCommands) {
    editor.openWindow("notes", kNotes);
    editor.activate();
    launch();
    std::optional<tenvik::StatusIconChoice> image;
    const auto images =
        app->statusImageDidChange.connect([&](const std::optional<tenvik::StatusIconChoice>& kit) { image = kit; });

    Menu menu = app->menuNeedsUpdate();
    ASSERT_TRUE(menuItem(menu, "Rev & Uzidu"));
    EXPECT_FALSE(menuItem(menu, "Rev & Uzidu")->enabled);
    ASSERT_TRUE(menuItem(menu, "Focus: Off"));
    const MenuItem* focus = menuItem(menu, "Focus Current App");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->shortcutKey, "f");
    EXPECT_EQ(focus->shortcutModifiers, tenvik::kMenuAltFlag | tenvik::kMenuSuperFlag);
    EXPECT_FALSE(menuItem(menu, "Release All")) << "hidden while nothing is held";
    // The kit's items sit between the arranger's and "Open at Login".
    EXPECT_LT(menuItem(menu, "Rev & Uzidu"), menuItem(menu, "Open at Login"));

    // Super+Alt+F locks the focus on the editor.
    ASSERT_TRUE(desktop.hotKeys().press(3, 0x900));
    menu = app->menuNeedsUpdate();
    EXPECT_TRUE(menuItem(menu, "Focus: Editor"));
    EXPECT_TRUE(menuItem(menu, "Release Focus"));
    EXPECT_TRUE(menuItem(menu, "Release All"));
    EXPECT_EQ(events.back(), "tool tip Focus: Editor");
    EXPECT_EQ(image, (tenvik::StatusIconChoice{"lock.fill", "Focus locked"}));

    app->open({"arvelo://release-all"});
    EXPECT_FALSE(app->tenvik()->focusLockManager().lockedApplication());
    EXPECT_EQ(events.back(), "tool tip Vomira");
    EXPECT_FALSE(image.has_value());

    // The arranger's keys keep working beside the kit's.
    EXPECT_TRUE(desktop.hotKeys().holds(49, 0x1800));
    app->requestTerminate();
    desktop.advance(2);
    EXPECT_FALSE(desktop.hotKeys().holds(3, 0x900)) << "the kit's keys are released at termination";
}

TEST_F(ApplicationScene, AKitShortcutTakenByAnotherProgramIsToldOnTheStatusLine) {
    desktop.hotKeys().occupy(3, 0x900);
    launch();
    // The kit registers while the program starts; its failure went to the status line then.
    const auto logged = desktop.log().entries();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const auto& entry) {
        return entry.message == "Super+Alt+F is held by another program" && entry.level == platform::LogLevel::info;
    }));
    // Clearing that shortcut clears the error; choosing another taken one tells again.
    app->tenvik()->shared().settings->setFocusHotKey(std::nullopt);
    desktop.hotKeys().occupy(35, 0x1900);
    app->tenvik()->shared().settings->setPinHotKey(tenvik::HotKey{35, 0x1900});
    desktop.drain();
    EXPECT_EQ(coordinator().model().status.get(), std::string(Application::kKitShortcutInUseStatus) +
                                                      "Super+Ctrl+Alt+P is held by another program. Record another "
                                                      "shortcut in Settings, Shortcuts.");
    EXPECT_EQ(coordinator().model().statusSeverity.get(), StatusSeverity::trouble);
}

TEST_F(ApplicationScene, APinnedWindowLeavesTheLayoutAndComesHomeWhenUnpinned) {
    auto notes = editor.openWindow("notes", kNotes);
    auto todo = editor.openWindow("todo", kTodo);
    desktop.liveCapture().answersAtOnce = true;
    launch();
    ASSERT_TRUE(coordinator().model().managing.get());
    const auto bringNotesForward = [&] {
        notes.raise();
        editor.activate();
        settle();
    };
    bringNotesForward();
    const Rect tiledNotes = notes.frame();
    const Rect tiledTodo = todo.frame();

    app->open({"arvelo://pin"});
    settle();
    EXPECT_EQ(app->tenvik()->pinnedWindowIDs(), std::vector<std::uint32_t>{notes.number()});
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(coordinator()).pinned.size(), 1u);
    desktop.advance(1.0);
    settle();
    EXPECT_EQ(notes.frame(), tiledNotes) << "the pinned window stays under its preview";
    EXPECT_GT(todo.frame().width * todo.frame().height, tiledTodo.width * tiledTodo.height)
        << "the other window takes the pinned one's tile";

    bringNotesForward();
    app->open({"arvelo://pin"});
    settle();
    EXPECT_TRUE(app->tenvik()->pinnedWindowIDs().empty());
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(coordinator()).pinned.empty());
    desktop.advance(2.0);
    settle();
    EXPECT_EQ(notes.frame(), tiledNotes);
    EXPECT_EQ(todo.frame(), tiledTodo);
}
