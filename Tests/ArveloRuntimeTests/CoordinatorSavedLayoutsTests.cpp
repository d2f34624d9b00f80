// SPDX-License-Identifier: MIT
// CoordinatorSavedLayoutsTests.cpp: saving the layouts into numbered slots and recalling them:
// the file, the three matching passes (same key, same window, same application), the single
// display fallback, the desktop test for candidates, the docking of unmatched windows, the
// windows the arranger hid shown again, and the status that says what a recall did.
#include "Arvelo/Coordinator/RecallReport.h"
#include "CoordinatorScene.h"
#include "CoordinatorTestAccess.h"

#include <nlohmann/json.hpp>

using namespace arvelo;
using arvelo::testing::CoordinatorScene;

namespace {

class SavedLayouts : public CoordinatorScene {
protected:
    void SetUp() override {
        desktop.addDisplay("Screen", {1440, 900});
        editor = std::make_unique<platform::sim::AppHandle>(desktop.launch("org.example.Editor", "Editor"));
        for (const char* title : {"alpha", "beta", "gamma"})
            windows.push_back(editor->openWindow(title, {100, 100, 500, 350}));
        start();
        ASSERT_TRUE(coordinator->model().managing.get());
        display = coordinator->model().displays->front().id;
    }

    std::string key(std::size_t index) const {
        for (const auto& record : coordinator->model().windows.get())
            if (record->windowNumber == windows[index].number()) return record->id;
        return "";
    }
    const WorkspaceState& state() const { return coordinator->model().states->at(display); }
    // The id of the leaf holding a window, or "none".
    std::string leafOf(const std::string& windowKey) const {
        const auto leaf = state().root.leaf(windowKey);
        return leaf ? leaf->id : "none";
    }
    // Recalls the view and lets the refresh it starts run and merge.
    void recall(const SavedView& view) {
        CoordinatorTestAccess::recall(*coordinator, view);
        settle();
    }
    // A layout as an earlier run would have saved it: its own window keys, identities and apps.
    SavedView earlierRun(const std::string& displayID,
                         const std::vector<std::pair<std::string, std::string>>& windowsAndTitles,
                         bool withApps = true) {
        SavedView view;
        view.id = 7;
        view.name = "Layout 7";
        std::vector<std::string> keys;
        for (const auto& [savedKey, title] : windowsAndTitles) {
            keys.push_back(savedKey);
            view.identities[savedKey] = "org.example.Editor|" + title;
            if (withApps) {
                if (!view.apps) view.apps.emplace();
                (*view.apps)[savedKey] = "org.example.Editor";
            }
        }
        WorkspaceState saved;
        std::vector<LayoutNode> leaves;
        for (const auto& savedKey : keys) leaves.push_back(LayoutNode("leaf-" + savedKey, {savedKey}));
        saved.root = LayoutNode::even(leaves, SplitAxis::vertical);
        saved.preferred = keys.back();
        view.displays[displayID] = saved;
        return view;
    }

    std::unique_ptr<platform::sim::AppHandle> editor;
    std::vector<platform::sim::WindowHandle> windows;
    std::string display;
};

TEST_F(SavedLayouts, SavingASlotTwiceKeepsOneSortedEntryAndWritesTheFile) {
    coordinator->saveView(3);
    coordinator->saveView(1);
    CoordinatorTestAccess::layOut(*coordinator, [&](auto& all) {
        all.at(display).focus = all.at(display).root.leaf(key(0))->id;
        all.at(display).camera = Rect(0, 0, 0.5, 0.5);
        all.at(display).root.remove(key(2));
    });
    coordinator->saveView(3);
    EXPECT_EQ(coordinator->model().status.get(), "Saved Layout 3.");

    const auto& saved = coordinator->model().saved.get();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, 1);
    EXPECT_EQ(saved[1].id, 3);
    const SavedView& three = saved[1];
    EXPECT_EQ(three.name, "Layout 3");
    EXPECT_EQ(three.savedAt, coordinator->now());
    EXPECT_FALSE(three.focusWindows);
    // Only root and preferred are kept: a recalled layout always shows whole trees.
    const WorkspaceState& kept = three.displays.at(display);
    EXPECT_EQ(kept.root, state().root);
    EXPECT_FALSE(kept.focus || kept.camera || kept.autoArrange);
    // Identities and applications of the windows in the trees only.
    EXPECT_EQ(three.identities, (std::map<std::string, std::string>{{key(0), "org.example.Editor|alpha"},
                                                                    {key(1), "org.example.Editor|beta"}}));
    EXPECT_EQ(three.apps,
              (std::map<std::string, std::string>{{key(0), "org.example.Editor"}, {key(1), "org.example.Editor"}}));

    // The file holds the same list, and a new coordinator reads it back.
    const auto file = nlohmann::json::parse(readState("saved-views.json"));
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[1]["id"], 3);
    EXPECT_EQ(SavedView::decodeList(file), saved);
}

TEST_F(SavedLayouts, AFailedWriteIsNotReportedAsSaved) {
    std::filesystem::remove_all(stateDirectory());
    std::ofstream(stateDirectory()) << "a file where the state folder should be";
    coordinator->saveView(2);
    EXPECT_EQ(coordinator->model().status.get(),
              "Saved Layout 2 for this session only: it could not be written to disk.");
    ASSERT_EQ(coordinator->model().saved->size(), 1u);  // still recallable in this session
}

TEST_F(SavedLayouts, RecallingAnEmptySlotOnlySaysSo) {
    coordinator->saveView(1);
    SavedView withFocusWindows = coordinator->model().saved->front();
    withFocusWindows.id = 2;
    withFocusWindows.focusWindows = std::map<std::string, std::vector<std::string>>{};
    // Another run's file holds both; this run is restarted to read it.
    ASSERT_TRUE(CoordinatorTestAccess::files(*coordinator)
                    .writeSavedViews({coordinator->model().saved->front(), withFocusWindows}));
    coordinator.reset();
    start();
    ASSERT_EQ(coordinator->model().saved->size(), 2u);

    for (int slot : {2, 5}) {
        coordinator->recallView(slot);
        EXPECT_EQ(coordinator->model().status.get(), "Layout " + std::to_string(slot) + " is empty.");
        EXPECT_FALSE(CoordinatorTestAccess::activity(*coordinator).scanning) << "no refresh for an empty slot";
    }
}

TEST_F(SavedLayouts, TheSameWindowsMapToThemselves) {
    coordinator->saveView(4);
    const LayoutNode savedRoot = state().root;
    // Since then gamma was floated (a window that went back to its own frame), and the tree was
    // rearranged and zoomed. (Recalling a layout also forgets the overflow tabs: OverflowTabsTests.)
    coordinator->floatWindow(key(2));
    settle();
    ASSERT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).floated, std::set<std::string>{key(2)});
    CoordinatorTestAccess::layOut(*coordinator, [&](auto& all) {
        all.at(display).root = LayoutNode::dwindle({key(2), key(1), key(0)}, false, false);
        all.at(display).focus = all.at(display).root.leaf(key(2))->id;
    });
    coordinator->recallView(4);
    settle();

    EXPECT_EQ(state().root, savedRoot);
    EXPECT_FALSE(state().focus || state().camera);
    EXPECT_EQ(coordinator->model().status.get(), "Layout 4 recalled.");
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced,
              (std::set<std::string>{key(0), key(1), key(2)}));
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).floated.empty());
    EXPECT_TRUE(CoordinatorTestAccess::bookkeeping(*coordinator).autoTabbed.empty());
    EXPECT_TRUE(coordinator->model().managing.get());
}

TEST_F(SavedLayouts, WindowsTheArrangerHidAreShownAndPlacedWhereTheLayoutSays) {
    // As on the desktop: the arranger minimises the windows it parks.
    desktop.world().offScreenWindowsStayInSight = true;
    coordinator->saveView(1);
    const LayoutNode savedRoot = state().root;
    const std::vector<Rect> savedFrames = framesOf(windows);
    // Since then beta and gamma were dropped on alpha's tile: hidden tabs, minimised.
    coordinator->dock(key(1), state().root.leaf(key(0))->id, display, DockEdge::tab);
    coordinator->dock(key(2), state().root.leaf(key(0))->id, display, DockEdge::tab);
    settle();
    const auto minimised = [&] {
        std::size_t count = 0;
        for (const auto& window : windows) count += window.state().minimized ? 1 : 0;
        return count;
    };
    ASSERT_EQ(minimised(), 2u);

    coordinator->recallView(1);
    settle();
    EXPECT_EQ(state().root, savedRoot);
    EXPECT_EQ(minimised(), 0u);
    EXPECT_EQ(framesOf(windows), savedFrames);
    EXPECT_EQ(coordinator->model().status.get(), "Layout 1 recalled: 3 windows placed, 2 of them shown again.");
}

TEST(RecallStatus, SaysWhatTheRecallDid) {
    struct Case {
        RecallCount count;
        const char* status;
    };
    const Case cases[] = {
        {{3, 3, 0, 0}, "Layout 2 recalled."},
        {{1, 1, 1, 0}, "Layout 2 recalled: 1 window placed, 1 of them shown again."},
        {{4, 3, 0, 1},
         "Layout 2 recalled: 3 of its 4 windows placed, 1 not found on this desktop; 1 other window added."},
        {{2, 2, 0, 3}, "Layout 2 recalled: 2 windows placed; 3 other windows added."},
    };
    for (const Case& c : cases) EXPECT_EQ(recallStatus("Layout 2", c.count), c.status);
}

TEST_F(SavedLayouts, AfterARestartWindowsAreFoundByTitleThenByApplication) {
    // Saved keys sort "10:..." before "9:...": the first gamma window in window order takes the
    // key that sorts first. "delta" no longer exists, so its key takes the free alpha window.
    windows.push_back(editor->openWindow("gamma", {700, 100, 500, 350}));
    coordinator->refresh();
    settle();
    const SavedView view = earlierRun(display, {{"9:1:1", "gamma"}, {"10:2:2", "gamma"}, {"11:3:3", "delta"}});
    recall(view);

    std::vector<std::string> gammas;
    for (const auto& record : coordinator->model().windows.get())
        if (record->title == "gamma") gammas.push_back(record->id);
    ASSERT_EQ(gammas.size(), 2u);
    EXPECT_EQ(state().root.node("leaf-10:2:2")->windows, std::vector<std::string>{gammas[0]});
    EXPECT_EQ(state().root.node("leaf-9:1:1")->windows, std::vector<std::string>{gammas[1]});
    EXPECT_EQ(state().root.node("leaf-11:3:3")->windows, std::vector<std::string>{key(0)});
    EXPECT_EQ(state().preferred, key(0));
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced,
              (std::set<std::string>{gammas[0], gammas[1], key(0)}));
    // beta matched nothing and is docked as a newcomer.
    EXPECT_TRUE(state().root.leaf(key(1)));
    EXPECT_EQ(coordinator->model().status.get(), "Layout 7 recalled: 3 windows placed; 1 other window added.");
}

TEST_F(SavedLayouts, WithoutAppsTheApplicationComesFromTheIdentity) {
    recall(earlierRun(display, {{"1:1:1", "renamed"}}, false));
    EXPECT_EQ(leafOf(key(0)), "leaf-1:1:1");
}

TEST_F(SavedLayouts, OneSavedDisplayServesOneLiveDisplayOfAnotherId) {
    recall(earlierRun("4242", {{"1:1:1", "beta"}}));
    EXPECT_EQ(leafOf(key(1)), "leaf-1:1:1");
}

TEST_F(SavedLayouts, WindowsOnAnotherDesktopAreLeftAlone) {
    windows[2].setDesktops({2});
    coordinator->refresh();
    settle();
    const Rect elsewhere = windows[2].frame();
    recall(earlierRun(display, {{"1:1:1", "gamma"}, {"2:2:2", "alpha"}}));
    EXPECT_FALSE(state().root.leaf(key(2)));
    EXPECT_EQ(windows[2].frame(), elsewhere);
    EXPECT_EQ(leafOf(key(0)), "leaf-2:2:2");

    // Where desktops cannot be told, windows on screen are candidates and the one on the other
    // desktop (not on screen) is not: gamma's saved place goes to another window of its app.
    desktop.setDesktopsAvailable(false);
    recall(earlierRun(display, {{"1:1:1", "gamma"}, {"2:2:2", "beta"}}));
    EXPECT_EQ(leafOf(key(1)), "leaf-2:2:2");
    EXPECT_EQ(leafOf(key(0)), "leaf-1:1:1");
    EXPECT_EQ(leafOf(key(2)), "none");
}

TEST_F(SavedLayouts, NothingMatchedOrUntrustedChangesNothingButTheStatus) {
    const WorkspaceState before = state();
    SavedView other = earlierRun(display, {{"1:1:1", "x"}});
    other.identities = {{"1:1:1", "org.example.Other|x"}};
    other.apps = std::map<std::string, std::string>{{"1:1:1", "org.example.Other"}};
    recall(other);
    EXPECT_EQ(coordinator->model().status.get(), "None of this layout's apps have windows open on this desktop.");
    EXPECT_EQ(state(), before);

    desktop.setTrusted(false);
    recall(earlierRun(display, {{"1:1:1", "alpha"}}));
    EXPECT_EQ(coordinator->model().status.get(),
              "No EWMH window manager is running, so a layout cannot be recalled. Start one (openbox, xfwm4, KWin), "
              "then try again.");
    EXPECT_EQ(state(), before);
}

TEST_F(SavedLayouts, MinimizedAndPinnedWindowsAreNoCandidates) {
    coordinator->setPinned({windows[1].number()});
    windows[2].minimize();
    coordinator->refresh();
    settle();
    recall(earlierRun(display, {{"1:1:1", "beta"}, {"2:2:2", "gamma"}, {"3:3:3", "alpha"}}));
    EXPECT_EQ(state().root.allWindows(), (std::vector<std::string>{key(0)}));
    EXPECT_EQ(CoordinatorTestAccess::bookkeeping(*coordinator).userPlaced, (std::set<std::string>{key(0)}));
}

}  // namespace
