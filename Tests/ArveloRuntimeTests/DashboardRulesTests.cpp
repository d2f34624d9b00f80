// SPDX-License-Identifier: MIT
// DashboardRulesTests.cpp: the dashboard's rules as tables: which header buttons and banners
// show or are enabled for each combination of the coordinator's flags, the docking row's
// target choices, the gap slider's steps, the saved-layout slots; and the coordinator
// operations behind the dashboard's controls (resume, gap).
#include "CoordinatorScene.h"
#include "CoordinatorTestAccess.h"

#include "Arvelo/Dashboard/DashboardRules.h"
#include "Arvelo/Pictures/WindowPictures.h"

#include <cctype>
#include <functional>

using namespace arvelo;
using arvelo::testing::CoordinatorScene;

namespace {

TEST(DashboardRules, VisibilityAndEnabledMatrix) {
    struct Case {
        DashboardFlags flags;        // trusted, managing, recoveryAvailable, resumeAvailable
        DashboardControls expected;  // banners, resume shown/enabled, free all, set windows, window actions,
                                     // save, green dot
    };
    const Case cases[] = {
        {{false, false, false, false}, {true, false, false, false, false, false, false, false, false}},
        {{false, false, true, true}, {true, true, true, false, false, false, false, false, false}},
        {{false, true, true, true}, {true, false, false, false, true, false, true, true, false}},
        {{true, false, false, false}, {false, false, false, true, false, true, false, false, true}},
        {{true, false, true, false}, {false, true, false, true, false, true, false, false, true}},
        {{true, false, false, true}, {false, false, true, true, false, true, false, false, true}},
        {{true, false, true, true}, {false, true, true, true, false, true, false, false, true}},
        {{true, true, false, false}, {false, false, false, true, true, true, true, true, true}},
        {{true, true, true, true}, {false, false, false, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "trusted " << c.flags.trusted << " managing " << c.flags.managing << " recovery "
                     << c.flags.recoveryAvailable << " resume " << c.flags.resumeAvailable);
        EXPECT_EQ(dashboardControls(c.flags), c.expected);
    }
}

TEST(DashboardRules, DockTargetChoicesFollowTheWindowListAndLeaveOutTheSelectedWindow) {
    // Tree: [a | [b c as tabs]] with the desktop leaf left out; "x" is on another display.
    LayoutNode root =
        LayoutNode::split(LayoutNode("leafA", {"a"}), LayoutNode("leafBC", {"b", "c"}), SplitAxis::horizontal, 0.5);
    const std::vector<ListedWindow> list{{"c", "Cee"}, {"x", "Elsewhere"}, {"a", "Ay"}, {"b", "Bee"}};

    EXPECT_EQ(dockTargetChoices(root, list, "b"),
              (std::vector<DockTargetChoice>{{"Whole layout", root.id}, {"Cee", "leafBC"}, {"Ay", "leafA"}}));
    EXPECT_EQ(dockTargetChoices(root, list, "a"),
              (std::vector<DockTargetChoice>{{"Whole layout", root.id}, {"Cee", "leafBC"}, {"Bee", "leafBC"}}));
    EXPECT_EQ(dockTargetChoices(root, {}, "a"), (std::vector<DockTargetChoice>{{"Whole layout", root.id}}));

    struct Pick {
        std::string target, docksBeside;
    };
    for (const Pick& pick :
         {Pick{"", root.id}, Pick{"leafA", "leafA"}, Pick{"gone", root.id}, Pick{root.id, root.id}}) {
        SCOPED_TRACE(pick.target);
        EXPECT_EQ(dockTargetNode(root, pick.target), pick.docksBeside);
    }

    std::vector<std::string> labels;
    for (DockEdge edge : allDockEdges) labels.push_back(dockEdgeLabel(edge));
    EXPECT_EQ(labels, (std::vector<std::string>{"Left", "Right", "Top", "Bottom", "Tab"}));
}

TEST(DashboardRules, GapSliderOffersEvenGapsFromFourToTwentyFour) {
    EXPECT_EQ(GapSlider::positions(), 11);
    std::vector<double> gaps;
    for (int position = -1; position <= GapSlider::positions(); ++position) gaps.push_back(GapSlider::gapAt(position));
    EXPECT_EQ(gaps, (std::vector<double>{4, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 24}));

    struct Shown {
        double gap;
        int position;
    };
    for (const Shown& s : {Shown{8, 2}, Shown{4, 0}, Shown{24, 10}, Shown{0, 0}, Shown{7, 2}, Shown{9.2, 3},
                           Shown{1e9, 10}, Shown{-3, 0}, Shown{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(s.gap);
        EXPECT_EQ(GapSlider::positionOf(s.gap), s.position);
    }
    EXPECT_STREQ(GapSlider::kDefaultsKey, "gap");
}

TEST(DashboardRules, RestoreIsEnabledExactlyForSlotsWithASavedLayout) {
    std::vector<SavedView> saved(2);
    saved[0].id = 3;
    saved[0].name = "anything";
    saved[1].id = 0;  // the last layout is no slot
    std::vector<int> restorable;
    for (int slot = 1; slot <= kSavedLayoutSlots; ++slot)
        if (slotRestorable(saved, slot)) restorable.push_back(slot);
    EXPECT_EQ(restorable, std::vector<int>{3});
    EXPECT_STREQ(previewsButtonLabel(true), "Refresh window pictures");
    EXPECT_STREQ(previewsButtonLabel(false), "Check window pictures again");
}

class DashboardOperations : public CoordinatorScene {
protected:
    void SetUp() override {
        desktop.addDisplay("Screen", {1440, 900});
        auto app = desktop.launch("org.example.Editor", "Editor");
        for (const char* title : {"alpha", "beta"}) windows.push_back(app.openWindow(title, {100, 100, 500, 350}));
        start();
        coordinator->setDashboardWindowMaker([this] {
            auto window = std::make_shared<HostedWindow>();
            window->isVisible = [this] { return dashboardShown; };
            window->hideWindow = [this] { dashboardShown = false; };
            window->present = [this] { dashboardShown = true; };
            return window;
        });
        coordinator->showDashboard();
    }

    std::vector<platform::sim::WindowHandle> windows;
    bool dashboardShown = false;
};

TEST_F(DashboardOperations, ResumeWithAnUnreadableLastLayoutKeepsTheDashboardAndSaysSo) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // absent: no file
    };
    for (const Case& c : {Case{"missing", std::nullopt}, Case{"not JSON", std::string("{broken")},
                          Case{"not a layout", std::string("[1, 2, 3]")}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(stateDirectory() / "last-view.json");
        if (c.text) writeState("last-view.json", *c.text);
        coordinator->setStatus("before", StatusSeverity::ok);
        coordinator->showDashboard();
        EXPECT_FALSE(coordinator->resumeLastLayout());
        EXPECT_TRUE(dashboardShown);
        EXPECT_EQ(coordinator->model().status.get(), Coordinator::kLastLayoutUnreadableStatus);
    }
    EXPECT_TRUE(logMentions("last-view.json is missing"));
    EXPECT_TRUE(logMentions("last-view.json unreadable"));
}

TEST_F(DashboardOperations, ResumeAppliesTheLastLayoutAndHidesTheDashboard) {
    const std::vector<Rect> arranged = framesOf(windows);
    ASSERT_TRUE(stateExists("last-view.json"));
    const std::string last = readState("last-view.json");
    coordinator->freeAllWindows();
    settle();
    desktop.advance(2);
    settle();
    ASSERT_NE(framesOf(windows), arranged);
    writeState("last-view.json", last);

    EXPECT_TRUE(coordinator->resumeLastLayout());
    EXPECT_FALSE(dashboardShown);
    settle();
    desktop.advance(2);
    EXPECT_EQ(framesOf(windows), arranged);
}

TEST_F(DashboardOperations, TheGapIsStoredAndTheLayoutAppliedAgain) {
    const Rect before = windows[0].frame();
    coordinator->setGap(GapSlider::gapAt(10));
    EXPECT_EQ(coordinator->model().gap.get(), 24);
    EXPECT_EQ(desktop.defaults().number("gap"), 24);
    desktop.advance(1);
    EXPECT_NE(windows[0].frame(), before);
}

TEST(DashboardStatusDot, ReadsTheSeverityNeverGreenBesideTrouble) {
    const struct {
        bool trusted;
        StatusSeverity severity;
        StatusDot dot;
    } cases[] = {
        {true, StatusSeverity::ok, StatusDot::green},       {true, StatusSeverity::notice, StatusDot::grey},
        {true, StatusSeverity::trouble, StatusDot::orange}, {false, StatusSeverity::ok, StatusDot::orange},
        {false, StatusSeverity::notice, StatusDot::orange}, {false, StatusSeverity::trouble, StatusDot::orange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusDot(c.trusted, c.severity), c.dot) << c.trusted << " " << rawValue(c.severity);
}

// Each status the arranger writes, made the way a user makes it, with the severity it is
// written with.
class StatusSeverities;
struct StatusCase {
    const char* what;
    std::function<void(StatusSeverities&)> make;
    std::string status;  // the text the status starts with
    StatusSeverity severity;
};
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.what; }

class StatusSeverities : public CoordinatorScene, public ::testing::WithParamInterface<StatusCase> {
public:
    using CoordinatorScene::coordinator;
    using CoordinatorScene::desktop;
    using CoordinatorScene::settle;
    using CoordinatorScene::start;
    using CoordinatorScene::stateDirectory;
    using CoordinatorScene::writeState;
    std::unique_ptr<platform::sim::AppHandle> editor;

    void openTwo() {
        for (const char* title : {"alpha", "beta"}) editor->openWindow(title, {100, 100, 500, 350});
        start();
    }

protected:
    void SetUp() override {
        desktop.addDisplay("Screen", {1440, 900});
        editor = std::make_unique<platform::sim::AppHandle>(desktop.launch("org.example.Editor", "Editor"));
    }
};

TEST_P(StatusSeverities, EachStatusCarriesTheSeverityItWasWrittenWith) {
    const StatusCase& c = GetParam();
    c.make(*this);
    ASSERT_TRUE(coordinator);
    EXPECT_EQ(coordinator->model().status->rfind(c.status, 0), 0u) << coordinator->model().status.get();
    EXPECT_EQ(coordinator->model().statusSeverity.get(), c.severity)
        << rawValue(coordinator->model().statusSeverity.get());
}

INSTANTIATE_TEST_SUITE_P(
    Arranger, StatusSeverities,
    ::testing::Values(
        StatusCase{"arranged", [](StatusSeverities& s) { s.openTwo(); }, "2 docked windows.", StatusSeverity::ok},
        StatusCase{"before anything", [](StatusSeverities& s) { s.start(false); }, Coordinator::kInitialStatus,
                   StatusSeverity::ok},
        StatusCase{"restored",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.coordinator->restore();
                   },
                   "Original window positions restored.", StatusSeverity::ok},
        StatusCase{"freed",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.coordinator->freeAllWindows();
                   },
                   Coordinator::kFreedStatus, StatusSeverity::ok},
        StatusCase{"desktop focused",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       // A tree with a desktop leaf beside its windows.
                       CoordinatorTestAccess::layOut(*s.coordinator, [](auto& all) {
                           WorkspaceState& state = all.begin()->second;
                           state.root =
                               LayoutNode::split(state.root, LayoutNode::desktop(), SplitAxis::horizontal, 0.7);
                       });
                       s.coordinator->focusDesktop();
                   },
                   Coordinator::kDesktopFocusedStatus, StatusSeverity::ok},
        StatusCase{"saved",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.coordinator->saveView(3);
                   },
                   "Saved Layout 3.", StatusSeverity::ok},
        StatusCase{"recalled",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.coordinator->saveView(3);
                       s.coordinator->recallView(3);
                       s.settle();
                   },
                   "Layout 3 recalled.", StatusSeverity::ok},
        StatusCase{"empty slot",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.coordinator->recallView(5);
                   },
                   "Layout 5 is empty.", StatusSeverity::notice},
        StatusCase{"no movable windows",
                   [](StatusSeverities& s) {
                       s.start();
                       s.coordinator->arrange();
                       s.settle();
                   },
                   "No movable windows on this desktop.", StatusSeverity::notice},
        StatusCase{"nothing left to arrange",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       CoordinatorTestAccess::layOut(*s.coordinator, [](auto& states) { states.clear(); });
                       s.coordinator->apply();
                   },
                   "No managed windows remain.", StatusSeverity::notice},
        StatusCase{"no window manager",
                   [](StatusSeverities& s) {
                       s.editor->openWindow("alpha", {100, 100, 500, 350});
                       s.desktop.setTrusted(false);
                       s.start();
                       s.coordinator->arrange();
                       s.settle();
                   },
                   "No EWMH window manager is running, so windows cannot be moved.", StatusSeverity::trouble},
        StatusCase{"a window refuses",
                   [](StatusSeverities& s) {
                       s.editor->openWindow("alpha", {100, 100, 500, 350})
                           .refusesWrites(platform::AccessError::cannotComplete);
                       s.start();
                   },
                   "Editor refused a window change.", StatusSeverity::trouble},
        StatusCase{"last layout unreadable",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       s.writeState("last-view.json", "{broken");
                       s.coordinator->resumeLastLayout();
                   },
                   Coordinator::kLastLayoutUnreadableStatus, StatusSeverity::trouble},
        StatusCase{"saved for this session only",
                   [](StatusSeverities& s) {
                       s.openTwo();
                       std::filesystem::remove_all(s.stateDirectory());
                       std::ofstream(s.stateDirectory()) << "a file where the state folder should be";
                       s.coordinator->saveView(2);
                   },
                   "Saved Layout 2 for this session only", StatusSeverity::trouble}),
    [](const ::testing::TestParamInfo<StatusCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (*c != ' ') name += name.empty() || c[-1] == ' ' ? static_cast<char>(std::toupper(*c)) : *c;
        return name;
    });

}  // namespace
