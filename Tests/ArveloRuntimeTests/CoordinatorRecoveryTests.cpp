// SPDX-License-Identifier: MIT
// CoordinatorRecoveryTests.cpp: the recovery file, restore(), recovery from a file left by a
// run that crashed, the last layout, and the diagnostics file, on the simulated desktop.
#include "CoordinatorScene.h"
#include "CoordinatorTestAccess.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>

using namespace arvelo;
using arvelo::testing::EditorScene;

namespace {

class CoordinatorRecovery : public EditorScene {
protected:
    nlohmann::json readJSON(const std::string& name) { return nlohmann::json::parse(readState(name)); }
    static std::string toJSONText(const Rect& frame) { return StateCoding::encodeRect(frame).dump(); }
};

}  // namespace

TEST_F(CoordinatorRecovery, ArrangingWritesTheOriginalFramesBeforeAnythingMoves) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {50.5, 60, 500, 400});
    start();

    ASSERT_NE(notes.frame(), Rect(100, 120, 640, 480)) << "arranged";
    const std::string pid = std::to_string(editor.pid());
    // Each entry also says where the arranger left its window, and which X window it is.
    EXPECT_EQ(readState("restore.json"), R"([{"identity":"org.example.Editor|notes","pid":)" + pid +
                                             R"(,"frame":[[100,120],[640,480]],"placed":)" + toJSONText(notes.frame()) +
                                             R"(,"window":)" + std::to_string(notes.number()) +
                                             R"(},{"identity":"org.example.Editor|todo","pid":)" + pid +
                                             R"(,"frame":[[50.5,60],[500,400]],"placed":)" + toJSONText(todo.frame()) +
                                             R"(,"window":)" + std::to_string(todo.number()) + "}]");
    EXPECT_FALSE(coordinator->model().recoveryAvailable.get()) << "writing the file in this run does not offer it";

    // The last layout: exactly four members, and it reads back as the current states.
    const auto last = readJSON("last-view.json");
    std::vector<std::string> names;
    const auto ordered = nlohmann::ordered_json::parse(readState("last-view.json"));
    for (const auto& [key, value] : ordered.items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "displays", "identities"}));
    const SavedView view = SavedView::fromJSON(last);
    EXPECT_EQ(view.id, 0);
    EXPECT_EQ(view.name, "Last layout");
    EXPECT_EQ(view.displays, coordinator->model().states.get());
    EXPECT_EQ(view.identities.size(), 2u);
    EXPECT_TRUE(coordinator->model().resumeAvailable.get());
    (void)todo;
}

TEST_F(CoordinatorRecovery, RestorePutsEveryWindowBackAndForgetsTheArrangement) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {50, 60, 500, 400});
    auto gone = editor.openWindow("gone", {200, 220, 400, 300});
    start();
    const auto keyOf = [&](const platform::sim::WindowHandle& window) {
        for (const auto& record : coordinator->model().windows.get())
            if (record->windowNumber == window.number()) return record->id;
        return std::string();
    };
    // A window floated and then closed leaves a key no window has; todo is placed by the user.
    const std::string goneKey = keyOf(gone), todoKey = keyOf(todo);
    coordinator->floatWindow(goneKey);
    gone.vanish();
    beat();
    coordinator->dock(todoKey, coordinator->model().states->at("1").root.id, "1", DockEdge::right);
    ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).floated, std::set<std::string>{goneKey});
    ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced, std::set<std::string>{todoKey});
    CoordinatorTestAccess::recordNavigation(*coordinator);

    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(todo.frame(), Rect(50, 60, 500, 400));
    EXPECT_FALSE(coordinator->model().managing.get());
    EXPECT_TRUE(coordinator->model().states->empty());
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).floated,
              (std::set<std::string>{coordinator->model().windows->at(0)->id, coordinator->model().windows->at(1)->id}))
        << "the freed windows, and only they, are kept from being docked again";
    EXPECT_TRUE(CoordinatorTestAccess::navigation(*coordinator).past().empty());
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced, std::set<std::string>{todoKey})
        << "left as it was";
    EXPECT_FALSE(stateExists("restore.json"));
    EXPECT_EQ(coordinator->model().status.get(), "Original window positions restored.");
    EXPECT_TRUE(CoordinatorTestAccess::activity(*coordinator).scanning) << "and it refreshes";
}

TEST_F(CoordinatorRecovery, ACrashedRunsRecoveryFileSurvivesTheFirstArrangement) {
    // A run that crashed left the windows tiled and its recovery file behind; one of its
    // entries names a window of an application that is not running now.
    auto notes = editor.openWindow("notes", {8, 8, 708, 884});
    auto todo = editor.openWindow("todo", {724, 8, 708, 884});
    const std::string pid = std::to_string(editor.pid());
    writeState("restore.json",
               R"([{"identity":"org.example.Editor|notes","pid":)" + pid + R"(,"frame":[[100,120],[640,480]]},)" +
                   R"({"identity":"org.example.Editor|todo","pid":)" + pid + R"(,"frame":[[50,60],[500,400]]},)" +
                   R"({"identity":"org.example.Mail|Inbox","pid":99999,"frame":[[10,10],[800,600]]}])");

    start();  // the first automatic arrangement
    ASSERT_TRUE(coordinator->model().managing.get());
    EXPECT_TRUE(coordinator->model().recoveryAvailable.get());

    const auto entries = *CoordinatorTestAccess::files(*coordinator).readRestore();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].frame, Rect(100, 120, 640, 480)) << "originals come from the earlier file";
    EXPECT_EQ(entries[1].frame, Rect(50, 60, 500, 400));
    EXPECT_EQ(entries[2].identity, "org.example.Mail|Inbox") << "an unmatched entry is kept";

    // Later applies keep it so; restoring puts the windows where they were before the crash.
    coordinator->apply();
    EXPECT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 3u);
    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(todo.frame(), Rect(50, 60, 500, 400));
}

TEST_F(CoordinatorRecovery, AWindowMovedSinceAnEarlierRunLeftItKeepsItsPlace) {
    // An earlier run left both windows tiled (its quit was not honoured); the user moved one
    // of them since.
    auto notes = editor.openWindow("notes", {10, 10, 708, 884});
    auto todo = editor.openWindow("todo", {300, 200, 600, 500});
    const std::string pid = std::to_string(editor.pid());
    writeState("restore.json", R"([{"identity":"org.example.Editor|notes","pid":)" + pid +
                                   R"(,"frame":[[100,120],[640,480]],"placed":[[8,8],[708,884]]},)" +
                                   R"({"identity":"org.example.Editor|todo","pid":)" + pid +
                                   R"(,"frame":[[50,60],[500,400]],"placed":[[724,8],[708,884]]}])");

    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    EXPECT_TRUE(logMentions("\"todo\" (org.example.Editor) was moved after an earlier run left it at"));
    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480)) << "still where it was left: the entry holds";
    EXPECT_EQ(todo.frame(), Rect(300, 200, 600, 500)) << "moved since: it keeps the user's place";
    EXPECT_FALSE(stateExists("restore.json"));
}

TEST_F(CoordinatorRecovery, EachDisplayKeepsItsOwnFilesInTheStateFolder) {
    const auto root = desktop.temporaryFolder();
    const struct {
        const char* display;        // DISPLAY, empty: unset
        const char* stateVariable;  // ARVELO_STATE_DIR below the root, null: unset
        std::filesystem::path savedLayouts, displayFiles;
    } cases[] = {
        {":1", nullptr, root / "data/Arvelo", root / "state/Arvelo/display-1"},
        {"localhost:10.0", nullptr, root / "data/Arvelo", root / "state/Arvelo/display-localhost_10"},
        {":1", "named", root / "named", root / "named/display-1"},
        {"", "named", root / "named", root / "named"},
    };
    for (const auto& c : cases) {
        auto& variables = desktop.environment().variables;
        variables.erase("ARVELO_STATE_DIR");
        if (c.stateVariable) variables["ARVELO_STATE_DIR"] = (root / c.stateVariable).string();
        variables.erase("DISPLAY");
        if (*c.display) variables["DISPLAY"] = c.display;
        const auto made = Coordinator::make(desktop.services(), false, false);
        EXPECT_EQ(CoordinatorTestAccess::files(*made).path(StateFiles::kSavedViews),
                  c.savedLayouts / StateFiles::kSavedViews)
            << c.display;
        for (const char* name : {StateFiles::kRestore, StateFiles::kLastView, StateFiles::kDiagnostics})
            EXPECT_EQ(CoordinatorTestAccess::files(*made).path(name), c.displayFiles / name)
                << c.display << " " << name;
        EXPECT_EQ(std::filesystem::status(c.displayFiles).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << c.display;
    }
}

TEST_F(CoordinatorRecovery, AnInstanceOnAnotherDisplayNeverTouchesThisOnesRecovery) {
    // One user's folders, two displays: this desktop is ":1", the other ":2".
    desktop.environment().variables.erase("ARVELO_STATE_DIR");
    desktop.environment().variables["DISPLAY"] = ":1";
    platform::sim::Desktop other;
    other.addDisplay("Other", {1280, 800});
    auto otherEditor = other.launch("org.example.Editor", "Editor");
    auto otherNotes = otherEditor.openWindow("notes", {40, 40, 500, 400});

    // A file of an earlier version, in the one place every display shared.
    const auto earlierPlace = *desktop.folders().applicationSupport / "Arvelo";
    std::filesystem::create_directories(earlierPlace);
    const std::string pid = std::to_string(editor.pid());
    std::ofstream(earlierPlace / "restore.json")
        << R"([{"identity":"org.example.Editor|todo","pid":)" + pid + R"(,"frame":[[50,60],[500,400]]}])";

    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {724, 8, 708, 884});
    coordinator = Coordinator::make(desktop.services(), false, true);
    settle();
    ASSERT_TRUE(coordinator->model().managing.get());
    EXPECT_TRUE(coordinator->model().recoveryAvailable.get()) << "the earlier version's file is this display's now";
    EXPECT_FALSE(std::filesystem::exists(earlierPlace / "restore.json"));
    const auto mine = CoordinatorTestAccess::files(*coordinator).readRestore();
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->size(), 2u);

    // The instance of the other display arranges its own window, with a title and process id
    // like one of this display's, and quits.
    auto services = other.services();
    services.folders = desktop.folders();
    services.environment.variables.erase("ARVELO_STATE_DIR");
    services.environment.variables["DISPLAY"] = ":2";
    auto second = Coordinator::make(services, false, true);
    other.runBackground();
    other.drain();
    EXPECT_FALSE(second->model().recoveryAvailable.get()) << "nothing of display :1 is offered on :2";
    ASSERT_TRUE(second->model().managing.get());
    ASSERT_TRUE(CoordinatorTestAccess::files(*second).exists(StateFiles::kRestore));
    second->restore();
    other.advance(2);
    EXPECT_EQ(otherNotes.frame(), Rect(40, 40, 500, 400));
    EXPECT_FALSE(CoordinatorTestAccess::files(*second).exists(StateFiles::kRestore));

    // This display's recovery file is as it was; this instance's quit puts its windows back.
    EXPECT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore(), mine);
    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(todo.frame(), Rect(50, 60, 500, 400)) << "recovered once, from the earlier version's file";
    EXPECT_FALSE(CoordinatorTestAccess::files(*coordinator).exists(StateFiles::kRestore));
}

TEST_F(CoordinatorRecovery, StoppingAnEmptyWorkspaceKeepsEarlierEntriesThatMatchedNoWindow) {
    auto notes = editor.openWindow("notes", {8, 8, 708, 884});
    writeState("restore.json", R"([{"identity":"org.example.Mail|Inbox","pid":99999,"frame":[[10,10],[800,600]]}])");
    start();
    CoordinatorTestAccess::layOut(*coordinator, [](auto& states) { states.clear(); });  // the arrangement goes
    coordinator->apply();                                                               // no state left: stops
    EXPECT_FALSE(coordinator->model().managing.get());
    ASSERT_TRUE(stateExists("restore.json"));
    EXPECT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 2u)
        << "the window is not yet confirmed back";
    EXPECT_TRUE(coordinator->model().recoveryAvailable.get());
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(8, 8, 708, 884)) << "the window itself is back";
    ASSERT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 1u);
    EXPECT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->front().identity, "org.example.Mail|Inbox");
}

TEST_F(CoordinatorRecovery, RestoreKeepsEachEntryUntilItsWindowIsConfirmedBackOrGone) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto stuck = editor.openWindow("stuck", {50, 60, 500, 400});
    auto closing = editor.openWindow("closing", {300, 200, 400, 300});
    start();
    ASSERT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 3u);
    const std::string pid = std::to_string(editor.pid());

    // Restoring starts: the window read back at its original frame is confirmed at once; the
    // two that are not back yet keep their entries, so a crash now still finds their originals.
    stuck.refusesWrites(platform::AccessError::cannotComplete);
    closing.lag(1.3);
    coordinator->restore();
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 2u);

    // One window closes before it is back: it is gone, and its entry with it.
    closing.vanish();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    // The window that did not go back keeps its entry, for a later restore or a recovery, and
    // the entry still says where the arranger left it: it stands there yet.
    const Rect tile = stuck.frame();
    const auto pair = [](double a, double b) {
        return "[" + std::to_string(int(a)) + "," + std::to_string(int(b)) + "]";
    };
    // It also says that a restore had begun: the frame it stands at is one the program wrote.
    EXPECT_EQ(readState("restore.json"), R"([{"identity":"org.example.Editor|stuck","pid":)" + pid +
                                             R"(,"frame":[[50,60],[500,400]],"placed":[)" + pair(tile.x, tile.y) + "," +
                                             pair(tile.width, tile.height) + R"(],"window":)" +
                                             std::to_string(stuck.number()) + R"(,"restoring":true}])");

    // Once it is back, the file goes.
    stuck.acceptsWrites();
    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(stuck.frame(), Rect(50, 60, 500, 400));
    EXPECT_FALSE(stateExists("restore.json"));
}

TEST_F(CoordinatorRecovery, AQuitLeavesNoEntryOfAWindowThatIsBackThoughItsChecksDidNotRun) {
    // (A window that is not back when the program ends keeps its entry: see the test above.)
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto slow = editor.openWindow("slow", {50, 60, 500, 400});
    start();
    ASSERT_EQ(CoordinatorTestAccess::files(*coordinator).readRestore()->size(), 2u);

    // The quit: the windows go back, and the program ends a moment later. One window takes its
    // frame later than the restore's checks look, but before the end.
    slow.lag(1.3);
    coordinator->restoreForQuit();
    desktop.advance(1.5);
    ASSERT_EQ(slow.frame(), Rect(50, 60, 500, 400));
    coordinator->shutDown();
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_FALSE(stateExists("restore.json")) << "every window is back: the next start must not take these frames";
}

// A run crashed while one window was zoomed: it filled the screen, and the others were parked
// in the corner beside it and minimised. The next start shows them again where they were, and
// its quit puts the zoomed one back too: no entry leaves before its window is back.
TEST_F(CoordinatorRecovery, WindowsACrashLeftParkedAndMinimisedAreShownAndPutBack) {
    const Rect notesOriginal(100, 120, 640, 480), todoOriginal(50, 60, 500, 400), mailOriginal(300, 200, 640, 480);
    auto notes = editor.openWindow("notes", {0, 0, 1440, 900});
    auto todo = editor.openWindow("todo", {1439, 899, 500, 400});
    auto mail = editor.openWindow("mail", {1439, 899, 640, 480});
    todo.minimize();
    mail.minimize();
    const std::string pid = std::to_string(editor.pid());
    const auto window = [](const platform::sim::WindowHandle& w) { return std::to_string(w.number()); };
    // The mail window's entry is of an earlier version: it names no X window.
    writeState("restore.json", R"([{"identity":"org.example.Editor|notes","pid":)" + pid +
                                   R"(,"frame":[[100,120],[640,480]],"placed":[[0,0],[1440,900]],"window":)" +
                                   window(notes) + "}," + R"({"identity":"org.example.Editor|todo","pid":)" + pid +
                                   R"(,"frame":[[50,60],[500,400]],"window":)" + window(todo) + "}," +
                                   R"({"identity":"org.example.Editor|mail","pid":)" + pid +
                                   R"(,"frame":[[300,200],[640,480]]}])");

    start();
    desktop.advance(2);
    settle();
    EXPECT_FALSE(todo.state().minimized);
    EXPECT_FALSE(mail.state().minimized);
    EXPECT_TRUE(logMentions("2 windows an earlier run left minimised or beside the screen, shown again"));
    ASSERT_TRUE(coordinator->model().managing.get());

    coordinator->restoreForQuit();
    desktop.advance(1.5);
    coordinator->shutDown();
    EXPECT_EQ(notes.frame(), notesOriginal);
    EXPECT_EQ(todo.frame(), todoOriginal);
    EXPECT_EQ(mail.frame(), mailOriginal);
    EXPECT_FALSE(todo.state().minimized);
    EXPECT_FALSE(mail.state().minimized);
    EXPECT_FALSE(stateExists("restore.json")) << readState("restore.json");
}

// An earlier run's entry whose window this run never arranged: the restore puts that window
// back too. An entry leaves only when its window is back or the X server says the window no
// longer exists, and each one forgotten is said in the log with its reason.
TEST_F(CoordinatorRecovery, AnEarlierEntryLeavesOnlyWhenItsWindowIsBackOrKnownToBeGone) {
    auto notes = editor.openWindow("notes", {8, 8, 708, 884});
    auto renamed = editor.openWindow("draft", {724, 8, 708, 884});
    const std::string pid = std::to_string(editor.pid());
    writeState("restore.json", R"([{"identity":"org.example.Editor|notes","pid":)" + pid +
                                   R"(,"frame":[[100,120],[640,480]],"placed":[[8,8],[708,884]],"window":)" +
                                   std::to_string(notes.number()) + "}," +
                                   // its window exists, under another title now: not known to be gone
                                   R"({"identity":"org.example.Editor|todo","pid":)" + pid +
                                   R"(,"frame":[[50,60],[500,400]],"window":)" + std::to_string(renamed.number()) +
                                   "}," +
                                   // no such window any more
                                   R"({"identity":"org.example.Editor|closed","pid":)" + pid +
                                   R"(,"frame":[[10,10],[400,300]],"window":987654},)" +
                                   // an entry of an earlier version, of a process that is gone
                                   R"({"identity":"org.example.Mail|Inbox","pid":99999,"frame":[[10,10],[800,600]]}])");
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    settle();
    ASSERT_TRUE(coordinator->hasWindowsToRestore()) << "the quit must wait for the window an entry names";

    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480)) << "never arranged by this run, put back all the same";
    EXPECT_EQ(renamed.frame(), Rect(724, 8, 708, 884));
    const auto left = CoordinatorTestAccess::files(*coordinator).readRestore();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().identity, "org.example.Editor|todo");
    EXPECT_TRUE(logMentions("\"closed\" (org.example.Editor, process " + pid +
                            ") no longer exists, the X server says: the original frame"));
    EXPECT_TRUE(logMentions("\"Inbox\" (org.example.Mail, process 99999) is not among the windows of its process"));
    EXPECT_FALSE(logMentions("\"todo\""));
}

// A quit killed while its restore had sent the windows their sizes but not yet their places:
// the next start must not take the half-done restore for a user's move.
TEST_F(CoordinatorRecovery, AFileWrittenForARestoreTellsItsFramesFromAUsersMove) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {50, 60, 500, 400});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    const Rect notesTile = notes.frame(), todoTile = todo.frame();

    // What the file says when the quit's first write reaches a window.
    std::optional<std::string> fileAtFirstWrite;
    platform::Subscription writes = desktop.calls().callRecorded.connect([&](const platform::sim::Call& call) {
        if (call.request == platform::sim::Request::set && !fileAtFirstWrite)
            fileAtFirstWrite = readState("restore.json");
    });
    coordinator->restoreForQuit();
    writes.reset();
    ASSERT_TRUE(fileAtFirstWrite);
    const auto written = nlohmann::json::parse(*fileAtFirstWrite);
    ASSERT_EQ(written.size(), 2u);
    for (const auto& entry : written) EXPECT_TRUE(entry.value("restoring", false)) << *fileAtFirstWrite;

    // The process is killed there: the windows have their original sizes, not yet their places.
    coordinator.reset();
    notes.moveTo({notesTile.x, notesTile.y, 640, 480});
    todo.moveTo({todoTile.x, todoTile.y, 500, 400});
    writeState("restore.json", *fileAtFirstWrite);

    desktop.log().clear();
    start();
    coordinator->restore();
    desktop.advance(2);
    EXPECT_FALSE(logMentions("was moved after an earlier run left it"));
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(todo.frame(), Rect(50, 60, 500, 400));
    EXPECT_FALSE(stateExists("restore.json"));
}

TEST_F(CoordinatorRecovery, WindowsNewToTheArrangementAreSavedBeforeTheyMove) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());

    // A new window is docked; the file must hold its original before it is first written.
    auto late = editor.openWindow("late", {400, 300, 500, 400});
    std::optional<std::string> fileAtFirstWrite;
    const auto savedFrame = R"("identity":"org.example.Editor|late")";
    platform::Subscription writes = desktop.calls().callRecorded.connect([&](const platform::sim::Call& call) {
        if (call.request == platform::sim::Request::set && call.element.window == late.number() && !fileAtFirstWrite)
            fileAtFirstWrite = readState("restore.json");
    });
    for (int i = 0; i < 5; ++i) beat();
    writes.reset();
    ASSERT_NE(late.frame(), Rect(400, 300, 500, 400)) << "docked";
    ASSERT_TRUE(fileAtFirstWrite);
    EXPECT_NE(fileAtFirstWrite->find(savedFrame), std::string::npos) << *fileAtFirstWrite;
    (void)notes;
}

// Before windows move the file must hold every original; a window gone adds none, so the
// file changes once, when the others are placed.
TEST_F(CoordinatorRecovery, AWindowClosedLeavesTheFileOnlyOnceTheOthersArePlaced) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {50.5, 60, 500, 400});
    auto scratch = editor.openWindow("scratch", {300, 200, 400, 300});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    const auto fileNow = [&] {
        struct stat status {};
        return ::stat((stateDirectory() / "restore.json").c_str(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    const ino_t before = fileNow();
    ASSERT_NE(before, ino_t{0});

    std::optional<ino_t> fileAtFirstMove;
    platform::Subscription writes = desktop.calls().callRecorded.connect([&](const platform::sim::Call& call) {
        if (call.request == platform::sim::Request::set && !fileAtFirstMove) fileAtFirstMove = fileNow();
    });
    scratch.vanish();
    for (int i = 0; i < 5; ++i) beat();
    writes.reset();
    ASSERT_TRUE(fileAtFirstMove) << "the others were placed again";
    EXPECT_EQ(*fileAtFirstMove, before) << "written again before anything moved";
    const std::string file = readState("restore.json");
    EXPECT_EQ(file.find("scratch"), std::string::npos) << file;
    EXPECT_NE(file.find(R"("placed":)" + toJSONText(notes.frame())), std::string::npos) << file;
    (void)todo;
}

TEST_F(CoordinatorRecovery, ARecoveryFileThatCannotBeWrittenIsSaidBeforeWindowsAreTrustedToIt) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    EXPECT_NE(coordinator->model().status.get(), Coordinator::kRecoveryUnwrittenStatus);

    // The folder goes away under the running arranger; the next window docked cannot be saved.
    std::filesystem::remove_all(stateDirectory());
    std::ofstream(stateDirectory()) << "a file where the folder was";
    desktop.log().clear();
    editor.openWindow("late", {400, 300, 500, 400});
    for (int i = 0; i < 5; ++i) beat();
    EXPECT_EQ(coordinator->model().status.get(), Coordinator::kRecoveryUnwrittenStatus);
    EXPECT_EQ(coordinator->model().statusSeverity.get(), StatusSeverity::trouble);
    EXPECT_TRUE(logMentions(Coordinator::kRecoveryUnwrittenStatus));
    (void)notes;
}

TEST_F(CoordinatorRecovery, ADryRunRestoreWritesToNoWindow) {
    auto notes = editor.openWindow("notes", {8, 8, 708, 884});
    start(false);
    const std::string pid = std::to_string(editor.pid());
    writeState("restore.json",
               R"([{"identity":"org.example.Editor|notes","pid":)" + pid + R"(,"frame":[[100,120],[640,480]]}])");
    ASSERT_TRUE(coordinator->model().trusted.get()) << "a dry run reads trust once, when it is made";
    // A scan by hand: a dry run scans nothing itself.
    CoordinatorTestAccess::scanNow(*coordinator);
    ASSERT_EQ(coordinator->model().windows->size(), 1u);
    desktop.calls().clear();

    coordinator->recover();
    coordinator->restore();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(8, 8, 708, 884));
    EXPECT_TRUE(desktop.calls().of(platform::sim::Request::set, platform::ax::kPosition).empty());
    EXPECT_TRUE(desktop.calls().of(platform::sim::Request::set, platform::ax::kSize).empty());
    EXPECT_TRUE(desktop.calls().of(platform::sim::Request::set, platform::ax::kMinimized).empty());
}

TEST_F(CoordinatorRecovery, TitlesThatAreNotUTF8OrHugeAreStoredBoundedAndStillRecovered) {
    // A title with bytes that are not UTF-8, and one of 4 MiB.
    auto odd = editor.openWindow("caf\xE9 \xFF menu", {100, 120, 640, 480});
    auto huge = editor.openWindow(std::string(4u << 20, 'x'), {50, 60, 500, 400});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    const auto size = std::filesystem::file_size(stateDirectory() / "restore.json");
    EXPECT_LT(size, 4096u) << "each title bounded";
    ASSERT_TRUE(CoordinatorTestAccess::files(*coordinator).readRestore());
    EXPECT_LT(std::filesystem::file_size(stateDirectory() / "last-view.json"), 8192u);

    // The run crashes; the next one recovers both windows from the file.
    const std::string file = readState("restore.json");
    coordinator.reset();
    desktop.advance(1);
    writeState("restore.json", file);
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    settle();
    coordinator->recover();
    settle();
    desktop.advance(2);
    EXPECT_EQ(odd.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(huge.frame(), Rect(50, 60, 500, 400));
}

TEST_F(CoordinatorRecovery, ANewClientWhoseWindowGetsAClosedWindowsNumberGoesBackToItsOwnPlace) {
    // Clients without process ids: their stand-in ids and window numbers come back when the X
    // server hands a closed client's id range to a new one.
    std::vector<platform::sim::WindowHandle> opened;
    std::vector<Rect> origins;
    for (int i = 0; i < 4; ++i) {
        auto app = desktop.launch(platform::sim::App{.pid = 5000 + i, .applicationID = "XLogo", .name = "xlogo"});
        const Rect frame(40 + 60.0 * i, 50 + 40.0 * i, 400, 300);
        opened.push_back(app.openWindow(platform::sim::WindowSpec{
            .title = "xlogo", .frame = frame, .number = 900u + static_cast<std::uint32_t>(i)}));
        origins.push_back(frame);
    }
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    for (int i = 0; i < 4; ++i) beat();

    // Two close; two new clients get their ids and window numbers at once, before a beat.
    for (int i : {1, 3}) {
        desktop.world().quit(5000 + i);
        auto app = desktop.launch(platform::sim::App{.pid = 5000 + i, .applicationID = "XClock", .name = "xclock"});
        const Rect frame(700 + 30.0 * i, 400, 300, 300);
        opened[i] = app.openWindow(platform::sim::WindowSpec{
            .title = "xclock", .frame = frame, .number = 900u + static_cast<std::uint32_t>(i)});
        origins[i] = frame;
    }
    for (int i = 0; i < 8; ++i) beat();
    for (const auto& record : coordinator->model().windows.get())
        EXPECT_TRUE(record->originalFrame) << record->id << " arranged";
    const auto entries = *CoordinatorTestAccess::files(*coordinator).readRestore();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.identity == "XLogo|xlogo"; }),
              2);

    coordinator->restore();
    desktop.advance(2);
    for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i].frame(), origins[i]) << "window " << i;
}

TEST_F(CoordinatorRecovery, RecoverPutsBackWindowsOfTheSameProcessOnly) {
    auto notes = editor.openWindow("notes", {8, 8, 708, 884});
    auto other = desktop.launch("org.example.Other", "Other");
    auto ledger = other.openWindow("ledger", {724, 8, 708, 884});
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    settle();

    const std::string pid = std::to_string(editor.pid());
    writeState("restore.json", R"([{"identity":"org.example.Editor|notes","pid":)" + pid +
                                   R"(,"frame":[[100,120],[640,480]]},)" +
                                   R"({"identity":"org.example.Other|ledger","pid":1,"frame":[[0,0],[400,300]]}])");
    coordinator->recover();
    settle();
    desktop.advance(2);
    EXPECT_EQ(notes.frame(), Rect(100, 120, 640, 480));
    EXPECT_EQ(ledger.frame(), Rect(724, 8, 708, 884)) << "relaunched application: other process id";
    EXPECT_EQ(coordinator->model().status.get(), "Restored matching windows from the previous session.");
    EXPECT_FALSE(stateExists("restore.json"));
    EXPECT_FALSE(coordinator->model().recoveryAvailable.get());
}

TEST_F(CoordinatorRecovery, RecoverWithAMissingOrCorruptFileChangesNothing) {
    // An earlier run left a recovery file that cannot be read: it is offered all the same.
    const std::string unreadable = R"([{"identity":"a|b","pid":"12","frame":[[0,0],[1,1]]}])";
    writeState("restore.json", unreadable);
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    settle();
    ASSERT_TRUE(coordinator->model().recoveryAvailable.get());
    const std::string status = coordinator->model().status.get();
    // The file is gone by the time the user recovers.
    std::filesystem::remove(stateDirectory() / "restore.json");
    coordinator->recover();
    settle();
    EXPECT_EQ(coordinator->model().status.get(), status);

    writeState("restore.json", unreadable);
    desktop.log().clear();
    coordinator->recover();
    settle();
    EXPECT_EQ(coordinator->model().status.get(), status);
    EXPECT_TRUE(coordinator->model().recoveryAvailable.get());
    EXPECT_TRUE(stateExists("restore.json"));
    EXPECT_TRUE(logMentions("restore.json"));
}

TEST_F(CoordinatorRecovery, AFailedWriteIsNotReportedAsWritten) {
    editor.openWindow("notes", {100, 120, 640, 480});
    // A state "directory" that is a file: every write fails.
    std::filesystem::create_directories(desktop.temporaryFolder());
    std::ofstream(desktop.temporaryFolder() / "blocked") << "not a folder";
    coordinator = Coordinator::make(desktop.services(), false, true, desktop.temporaryFolder() / "blocked");
    settle();
    ASSERT_TRUE(coordinator->model().managing.get());
    EXPECT_FALSE(coordinator->model().resumeAvailable.get());
    EXPECT_TRUE(logMentions("last-view.json could not be written"));
}

TEST_F(CoordinatorRecovery, NothingToRecordLeavesAnEarlierFileAlone) {
    writeState("restore.json", R"([{"identity":"a|b","pid":12,"frame":[[0,0],[1,1]]}])");
    coordinator = Coordinator::make(desktop.services(), false, false, stateDirectory());
    CoordinatorTestAccess::recoveryKeeper(*coordinator).write();
    EXPECT_EQ(readState("restore.json"), R"([{"identity":"a|b","pid":12,"frame":[[0,0],[1,1]]}])");
}

TEST_F(CoordinatorRecovery, DiagnosticsDescribeLayoutsAndManagedWindowsWithSortedKeys) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    start();
    CoordinatorTestAccess::writeLayoutDiagnostics(*coordinator);

    const std::string text = readState("layout-diagnostics.json");
    EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
    const auto object = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), 17u);
    EXPECT_EQ(object["detected"], 1);
    EXPECT_EQ(object["pinned"], nlohmann::ordered_json::array());
    EXPECT_EQ(object["managing"], true);
    // Arranging on a trusted desktop with an event tap installs it.
    EXPECT_EQ(object["inputTapInstalled"], true);
    ASSERT_EQ(object["layouts"].size(), 1u);
    EXPECT_EQ(object["layouts"][0]["display"], "1");
    EXPECT_EQ(object["layouts"][0]["tiles"][0]["frame"], "{{8, 8}, {1424, 884}}");
    ASSERT_EQ(object["nativeWindows"].size(), 1u);
    const auto& window = object["nativeWindows"][0];
    EXPECT_EQ(window["title"], "notes");
    EXPECT_EQ(window["nativeVisible"], true);
    EXPECT_EQ(window["nativeFrame"], "{{8, 8}, {1424, 884}}");
    EXPECT_EQ(window["requestedFrame"], "{{8, 8}, {1424, 884}}");
    EXPECT_EQ(window["minimum"], "{80, 60}");

    notes.minimize();
    CoordinatorTestAccess::writeLayoutDiagnostics(*coordinator);
    const auto after = nlohmann::json::parse(readState("layout-diagnostics.json"));
    EXPECT_EQ(after["nativeWindows"][0]["nativeFrame"], "not on this desktop");
}

TEST_F(CoordinatorRecovery, DiagnosticsListThePinnedWindowsSorted) {
    auto notes = editor.openWindow("notes", {100, 120, 640, 480});
    auto todo = editor.openWindow("todo", {50, 60, 500, 400});
    start();
    coordinator->setPinned({todo.number(), notes.number()});
    CoordinatorTestAccess::writeLayoutDiagnostics(*coordinator);

    std::vector<std::string> pinned;
    for (const auto& record : coordinator->model().windows.get()) pinned.push_back(record->id);
    std::sort(pinned.begin(), pinned.end());
    ASSERT_EQ(pinned.size(), 2u);
    EXPECT_EQ(readJSON("layout-diagnostics.json")["pinned"], nlohmann::json(pinned));
}
