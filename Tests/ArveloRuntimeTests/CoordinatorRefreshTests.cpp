// SPDX-License-Identifier: MIT
// CoordinatorRefreshTests.cpp: construction (state directory, saved layouts, gap), the beat,
// and the refresh rules: coalesced completions, the untrusted refresh, a scan dropped because
// an apply happened meanwhile, displays and workspaces, the other window manager.
#include "CoordinatorScene.h"
#include "CoordinatorTestAccess.h"

#include "Arvelo/Input/SpatialInputController.h"
#include "Platform/Files.h"

#include <algorithm>
#include <limits>

using namespace arvelo;
using arvelo::testing::EditorScene;

namespace {

class CoordinatorRefresh : public EditorScene {};

}  // namespace

TEST_F(CoordinatorRefresh, StateDirectoryComesFromArgumentThenEnvironmentThenApplicationSupport) {
    const auto root = desktop.temporaryFolder();
    desktop.environment().variables["ARVELO_STATE_DIR"] = (root / "from-env").string();
    EXPECT_EQ(Coordinator::make(desktop.services(), false, false, root / "given")->stateDirectory(), root / "given");
    EXPECT_EQ(Coordinator::make(desktop.services(), false, false)->stateDirectory(), root / "from-env");
    EXPECT_TRUE(std::filesystem::is_directory(root / "from-env"));

    // An empty value is a value: it is used as the path, not treated as unset.
    desktop.environment().variables["ARVELO_STATE_DIR"] = "";
    EXPECT_EQ(Coordinator::make(desktop.services(), false, false)->stateDirectory(), std::filesystem::path(""));

    desktop.environment().variables.erase("ARVELO_STATE_DIR");
    EXPECT_EQ(Coordinator::make(desktop.services(), false, false)->stateDirectory(),
              *desktop.folders().applicationSupport / "Arvelo");
}

TEST_F(CoordinatorRefresh, StateFolderIsPrivateAndNeverASharedFallback) {
    desktop.environment().variables.erase("ARVELO_STATE_DIR");
    const auto folderMode = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };

    // Made owner-only, also when it was left open to others.
    const auto support = *desktop.folders().applicationSupport / "Arvelo";
    std::filesystem::create_directories(support);
    std::filesystem::permissions(support, std::filesystem::perms::all);
    auto made = Coordinator::make(desktop.services(), false, false);
    EXPECT_EQ(folderMode(support), std::filesystem::perms::owner_all);
    EXPECT_EQ(made->model().status.get(), Coordinator::kInitialStatus);
    // A folder the user named is left as it is when it exists, and made owner-only when not.
    const auto named = desktop.temporaryFolder() / "named";
    std::filesystem::create_directories(named);
    std::filesystem::permissions(named, std::filesystem::perms::all);
    Coordinator::make(desktop.services(), false, false, named);
    EXPECT_EQ(folderMode(named), std::filesystem::perms::all);
    Coordinator::make(desktop.services(), false, false, named / "fresh");
    EXPECT_EQ(folderMode(named / "fresh"), std::filesystem::perms::owner_all);

    // Without a data folder: the user's private runtime folder.
    auto services = desktop.services();
    services.folders.applicationSupport.reset();
    made = Coordinator::make(services, false, false);
    EXPECT_EQ(made->stateDirectory(), *desktop.folders().runtime / "Arvelo");
    EXPECT_EQ(folderMode(made->stateDirectory()), std::filesystem::perms::owner_all);

    // Without either: no folder at all (never one in /tmp), said at once in the status line and
    // the log; the arranger still runs, and nothing is written anywhere.
    services.folders.runtime.reset();
    desktop.log().clear();
    made = Coordinator::make(services, false, false);
    EXPECT_EQ(made->stateDirectory(), std::filesystem::path());
    EXPECT_EQ(made->model().status.get(), Coordinator::kNoStateFolderStatus);
    const auto entries = desktop.log().entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.message.find(Coordinator::kNoStateFolderStatus) != std::string::npos;
    }));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "Arvelo" / "restore.json"));
}

TEST_F(CoordinatorRefresh, AStateFolderThatCannotBeWrittenIsSaidAtOnce) {
    // A file where the folder should be: the folder can be neither made nor written.
    const auto blocked = desktop.temporaryFolder() / "blocked";
    ASSERT_TRUE(platform::writeFileAtomically(blocked, "not a folder"));
    desktop.log().clear();
    const auto made = Coordinator::make(desktop.services(), false, false, blocked / "Arvelo");
    EXPECT_EQ(made->model().status.get(), Coordinator::kStateFolderUnwritableStatus);
    const auto entries = desktop.log().entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.message.find(Coordinator::kStateFolderUnwritableStatus) != std::string::npos;
    }));
}

TEST_F(CoordinatorRefresh, ConstructionReadsSavedLayoutsGapAndExclusions) {
    writeState("saved-views.json", R"([{"id":2,"name":"Layout 2","displays":{},"identities":{}},)"
                                   R"({"id":1,"name":"Layout 1","displays":{},"identities":{},"savedAt":5}])");
    writeState("restore.json", "[]");
    desktop.defaults().setStringArray("excludedApps", {"org.example.Mail", "pid.42"});

    struct GapCase {
        const char* what;
        std::optional<nlohmann::json> stored;
        double gap;
    };
    const GapCase gaps[] = {{"absent", std::nullopt, 8},
                            {"zero", 0, 0},
                            {"a number", 12.5, 12.5},
                            {"the slider's top", 24, 24},
                            {"negative: the slider's lowest", -200, 4},
                            {"huge: the slider's top", 5000, 24},
                            {"just above the slider", 24.5, 24},
                            {"not a number", std::numeric_limits<double>::quiet_NaN(), 8},
                            {"infinite", std::numeric_limits<double>::infinity(), 8},
                            {"text", "wide", 8},
                            {"a Boolean", true, 8}};
    for (const auto& c : gaps) {
        if (c.stored)
            desktop.defaults().set("gap", *c.stored);
        else
            desktop.defaults().remove("gap");
        desktop.log().clear();
        const auto made = Coordinator::make(desktop.services(), false, false, stateDirectory());
        EXPECT_EQ(made->model().gap.get(), c.gap) << c.what;
        // A number that is not used as it is stored is said in the log.
        const bool adjusted = c.stored && c.stored->is_number() && c.stored->get<double>() != c.gap;
        const auto entries = desktop.log().entries();
        EXPECT_EQ(std::any_of(entries.begin(), entries.end(),
                              [](const auto& entry) { return entry.message.find("\"gap\"") != std::string::npos; }),
                  adjusted)
            << c.what;
        ASSERT_EQ(made->model().saved->size(), 2u);
        EXPECT_EQ(made->model().saved->front().id, 2) << "kept in file order";
        EXPECT_EQ(made->model().excluded.get(), (std::set<std::string>{"org.example.Mail", "pid.42"}));
        EXPECT_TRUE(made->model().recoveryAvailable.get());
        EXPECT_FALSE(made->model().resumeAvailable.get());
    }
}

TEST_F(CoordinatorRefresh, WithoutAutomaticUpdatesNothingIsScannedAndCompletionsRunAtOnce) {
    editor.openWindow("notes", {100, 100, 600, 400});
    start(false);
    int runs = 0;
    coordinator->refresh([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(coordinator->model().windows->empty());
    EXPECT_TRUE(CoordinatorTestAccess::windowAccess(*coordinator).dryRun());
    EXPECT_EQ(desktop.clock().pendingBackground(), 0u);
    EXPECT_FALSE(CoordinatorTestAccess::activity(*coordinator).beating);
}

TEST_F(CoordinatorRefresh, CompletionsQueuedDuringAScanRunTogetherInOrderAfterOneScan) {
    editor.openWindow("notes", {100, 100, 600, 400});
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    ASSERT_TRUE(CoordinatorTestAccess::activity(*coordinator).scanning);

    std::vector<int> order;
    for (int i = 1; i <= 3; ++i) coordinator->refresh([&order, i] { order.push_back(i); });
    EXPECT_EQ(desktop.clock().pendingBackground(), 1u) << "no further scan while one is in flight";
    EXPECT_TRUE(order.empty());

    settle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(CoordinatorTestAccess::activity(*coordinator).scanning);
    ASSERT_EQ(coordinator->model().windows->size(), 1u);
    EXPECT_EQ(coordinator->model().selectedWindow.get(), coordinator->model().windows->front()->id);
}

TEST_F(CoordinatorRefresh, UntrustedRefreshRunsEveryQueuedCompletionAtOnceAndTheScanStillMerges) {
    editor.openWindow("notes", {100, 100, 600, 400});
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    std::vector<std::string> order;
    coordinator->refresh([&] { order.push_back("trusted"); });
    desktop.runBackground();  // the scan runs; its result waits for the main queue

    desktop.setTrusted(false);
    coordinator->refresh([&] { order.push_back("untrusted"); });
    EXPECT_EQ(order, (std::vector<std::string>{"trusted", "untrusted"}));
    EXPECT_FALSE(coordinator->model().trusted.get());
    EXPECT_TRUE(coordinator->model().windows->empty());

    // The scan started while trusted comes back and is merged as usual.
    desktop.drain();
    EXPECT_EQ(coordinator->model().windows->size(), 1u);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(CoordinatorRefresh, AScanOverlappingAnApplyIsDroppedAndTakenAgain) {
    auto notes = editor.openWindow("notes", {100, 100, 600, 400});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    const int revision = CoordinatorTestAccess::activity(*coordinator).layoutRevision;

    bool ran = false;
    coordinator->refresh([&] { ran = true; });
    coordinator->apply();  // raises the revision while the scan is in flight
    EXPECT_EQ(CoordinatorTestAccess::activity(*coordinator).layoutRevision, revision + 1);

    desktop.runBackground();
    desktop.clock().drain();
    EXPECT_FALSE(ran) << "the stale scan is thrown away; the completion waits";
    EXPECT_TRUE(CoordinatorTestAccess::activity(*coordinator).scanning) << "and a new scan is on its way";

    settle();
    EXPECT_TRUE(ran);
    (void)notes;
}

TEST_F(CoordinatorRefresh, BeatIsSkippedWhileAScanIsInFlightAndRefreshesOtherwise) {
    editor.openWindow("notes", {100, 100, 600, 400});
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    ASSERT_TRUE(CoordinatorTestAccess::activity(*coordinator).beating);
    EXPECT_EQ(desktop.clock().pendingBackground(), 1u);

    desktop.advance(Coordinator::kBeatInterval * 3);
    EXPECT_EQ(desktop.clock().pendingBackground(), 1u) << "beats while the first scan is in flight start nothing";

    settle();
    desktop.advance(Coordinator::kBeatInterval);
    EXPECT_EQ(desktop.clock().pendingBackground(), 1u) << "the next beat scans again";

    // Gone coordinator: the timer's block and the pending scan do nothing.
    coordinator.reset();
    settle();
    desktop.advance(Coordinator::kBeatInterval * 2);
}

TEST_F(CoordinatorRefresh, DisplaysSelectionAndWorkspaces) {
    desktop.addDisplay("Side", {1920, 1080});
    editor.openWindow("notes", {100, 100, 600, 400});
    coordinator = Coordinator::make(desktop.services(), false, true, stateDirectory());
    CoordinatorTestAccess::setAutoTile(*coordinator, false);
    settle();

    ASSERT_EQ(coordinator->model().displays->size(), 2u);
    EXPECT_EQ(coordinator->model().displays->at(1).id, "2");
    EXPECT_EQ(coordinator->model().displays->at(1).screenFrame, Rect(1440, 0, 1920, 1080));
    EXPECT_EQ(coordinator->model().selectedDisplay.get(), "1");
    EXPECT_TRUE(coordinator->model().managing.get());
    EXPECT_TRUE(CoordinatorTestAccess::spatialInputController(*coordinator).installed())
        << "the event tap is in while arranging";
    for (const auto& id : {"1", "2"}) {
        ASSERT_TRUE(coordinator->model().states->contains(id));
        EXPECT_EQ(coordinator->model().states->at(id), WorkspaceState{}) << "only the desktop leaf";
        EXPECT_TRUE(CoordinatorTestAccess::desktops(*coordinator).shown().contains(id));
    }
    EXPECT_TRUE(coordinator->model().windows->size() == 1 &&
                coordinator->model().states->at("1").root.allWindows().empty())
        << "with autoTile off nothing is arranged";

    // A selected display that goes away is replaced by the display under the pointer.
    coordinator->selectDisplay("9");
    desktop.movePointer({2000, 500});
    coordinator->refresh();
    EXPECT_EQ(coordinator->model().selectedDisplay.get(), "2");
    settle();

    // No screens at all.
    desktop.world().displays().clear();
    coordinator->refresh();
    EXPECT_TRUE(coordinator->model().displays->empty());
    EXPECT_EQ(coordinator->model().selectedDisplay.get(), "");
}

TEST_F(CoordinatorRefresh, ArrangedWindowsFollowAVisibleFrameThatShrinks) {
    auto notes = editor.openWindow("notes", {100, 100, 600, 400});
    auto mail = editor.openWindow("mail", {200, 200, 600, 400});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());
    for (const Rect& frame : framesOf({notes, mail})) ASSERT_LE(frame.maxX(), 1440);

    // A panel along the right edge takes 100 points: the next beat lays the windows out again
    // inside what is left.
    desktop.world().displays().front().visibleFrame = Rect(0, 0, 1340, 900);
    coordinator->refresh();
    settle();
    const auto frames = framesOf({notes, mail});
    for (const Rect& frame : frames) EXPECT_LE(frame.maxX(), 1340) << toString(frame);
    EXPECT_FALSE(arvelo::testing::anyOverlap(frames));
}

TEST_F(CoordinatorRefresh, AnotherWindowManagerStopsArrangingWithItsMessage) {
    editor.openWindow("notes", {100, 100, 600, 400});
    start();
    ASSERT_TRUE(coordinator->model().managing.get());

    desktop.launch(std::string(kZendraApplicationID), "ZendraWM");
    coordinator->refresh();
    settle();
    EXPECT_FALSE(coordinator->model().managing.get());
    EXPECT_TRUE(coordinator->model().states->empty());
    EXPECT_EQ(coordinator->model().status.get(), "Quit ZendraWM first so both apps do not move the same windows.");

    coordinator->arrangeCurrentSnapshot(std::nullopt);
    EXPECT_EQ(coordinator->model().status.get(), "Quit ZendraWM first so both apps do not move the same windows.");
    EXPECT_TRUE(coordinator->model().states->empty());
}

TEST_F(CoordinatorRefresh, PublishedFieldsTellTheirObservers) {
    coordinator = Coordinator::make(desktop.services(), false, false, stateDirectory());
    int changes = 0;
    std::string seen;
    const auto subscription = coordinator->model().didChange.connect([&] {
        ++changes;
        seen = coordinator->model().status.get();
    });
    coordinator->setStatus("hello", StatusSeverity::ok);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, "hello") << "observers read the new value";
    CoordinatorTestAccess::layOut(*coordinator, [](auto& states) { states["1"] = WorkspaceState{}; });
    EXPECT_EQ(changes, 2);
}

TEST_F(CoordinatorRefresh, AWriteIsCountedOnceItIsDoneAndTheArrangedKeysFollowEveryOne) {
    coordinator = Coordinator::make(desktop.services(), false, false, stateDirectory());
    const auto& states = coordinator->model().states;
    const auto before = states.revision();
    const auto keysOf = [&] { return CoordinatorTestAccess::arrangedKeys(*coordinator)->all; };
    EXPECT_TRUE(keysOf().empty());
    // Whatever is worked out before a change or while it runs (from a value half changed) is not
    // kept as the new value's.
    std::uint64_t during = 0;
    std::set<std::string> seenDuring;
    CoordinatorTestAccess::layOut(*coordinator, [&](auto& all) {
        all["1"].root = LayoutNode::dwindle({"a"}, true, false);
        during = states.revision();
        seenDuring = keysOf();
        all["1"].root = LayoutNode::dwindle({"b"}, true, false);
    });
    EXPECT_NE(during, before);
    EXPECT_EQ(seenDuring, std::set<std::string>{"a"});
    EXPECT_NE(states.revision(), during);
    EXPECT_EQ(keysOf(), std::set<std::string>{"b"});

    // Keys held stay what they were; the next ask follows the write.
    const auto held = CoordinatorTestAccess::arrangedKeys(*coordinator);
    CoordinatorTestAccess::layOut(*coordinator,
                                  [](auto& all) { all["2"].root = LayoutNode::dwindle({"c"}, true, false); });
    EXPECT_EQ(held->all, std::set<std::string>{"b"});
    EXPECT_EQ(keysOf(), (std::set<std::string>{"b", "c"}));
    ASSERT_EQ(CoordinatorTestAccess::arrangedKeys(*coordinator)->trees.size(), 2u);
    EXPECT_EQ(CoordinatorTestAccess::arrangedKeys(*coordinator)->trees[1].first, "2");
    EXPECT_EQ(CoordinatorTestAccess::arrangedKeys(*coordinator)->trees[1].second, std::vector<std::string>{"c"});
}
