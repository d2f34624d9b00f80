// SPDX-License-Identifier: MIT
// PermissionsTests.cpp: permission polling with one timer for both windows, requests, the
// refresh on this program's own activation, and launch at login over the shared autostart
// entry, including a folder that cannot be written.
#include "KitScene.h"
#include "Platform/AutostartEntry.h"
#include "TenvikKit/Gestures/GestureMonitor.h"
#include "TenvikKit/Permissions/DesktopRequirements.h"
#include "TenvikKit/Permissions/LaunchAtLoginManager.h"
#include "TenvikKit/Permissions/PermissionsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tenvik {
namespace {

using Owner = PermissionsManager::PollingOwner;

class Permissions : public ::testing::Test {
protected:
    test::KitScene scene;
    PermissionsManager permissions{scene.desktop.services().accessibility, scene.desktop.services().screenCapture,
                                   scene.desktop.services().workspace, scene.desktop.services().dispatch,
                                   std::string("org.vomira.Arvelo")};
};

TEST_F(Permissions, OneTimerServesBothWindowsWhileEitherHoldsIt) {
    scene.desktop.setScreenCaptureAccess(false);
    permissions.startPolling(Owner::settings);
    EXPECT_FALSE(permissions.screenRecordingGranted().get());
    permissions.startPolling(Owner::onboarding);
    permissions.startPolling(Owner::onboarding);
    EXPECT_EQ(scene.desktop.clock().scheduled().size(), 1u);
    scene.desktop.setScreenCaptureAccess(true);
    scene.desktop.advance(1.0);
    EXPECT_TRUE(permissions.screenRecordingGranted().get());
    permissions.stopPolling(Owner::settings);
    EXPECT_TRUE(permissions.isPolling());
    permissions.stopPolling(Owner::onboarding);
    EXPECT_FALSE(permissions.isPolling());
    permissions.stopPolling(Owner::onboarding);  // absent: nothing happens
    EXPECT_TRUE(scene.desktop.clock().scheduled().empty());
}

TEST_F(Permissions, RequestsMarkThePromptAndOpenNothingWhenGranted) {
    permissions.requestScreenRecording();
    EXPECT_TRUE(permissions.didPromptScreenRecording().get());
    EXPECT_EQ(permissions.settingsPanesOpened(), 0);
    scene.desktop.setTrusted(false);
    permissions.requestAccessibility();
    EXPECT_TRUE(permissions.didPromptAccessibility().get());
    EXPECT_FALSE(permissions.accessibilityGranted().get());
    EXPECT_EQ(permissions.settingsPanesOpened(), 1);
}

TEST_F(Permissions, ThisProgramBecomingActiveRereadsThem) {
    scene.desktop.setTrusted(false);
    permissions.refresh();
    scene.desktop.setTrusted(true);
    auto other = scene.desktop.launch("org.example.Other", "Other");
    other.activate();
    scene.desktop.drain();
    EXPECT_FALSE(permissions.accessibilityGranted().get());
    platform::sim::App self;
    self.applicationID = "org.vomira.Arvelo";
    self.name = "Vomira";
    scene.desktop.launch(self).activate();
    scene.desktop.drain();
    EXPECT_TRUE(permissions.accessibilityGranted().get());
}

TEST(LaunchAtLogin, SharesTheAutostartEntryAndRemembersTheRequest) {
    test::KitScene scene;
    const auto folder = scene.desktop.temporaryFolder() / "config" / "autostart";
    LaunchAtLoginManager manager(platform::AutostartEntry(folder, "/usr/bin/arvelo"), *scene.settings);
    EXPECT_EQ(manager.status(), LaunchAtLoginManager::Status::disabled);
    EXPECT_TRUE(manager.setEnabled(false));  // not registered: nothing to do, nothing logged
    EXPECT_TRUE(scene.logLines("app").empty());

    EXPECT_TRUE(manager.setEnabled(true));
    EXPECT_EQ(manager.status(), LaunchAtLoginManager::Status::enabled);
    EXPECT_TRUE(scene.settings->launchAtLoginRequested());
    // The shell's "Open at Login" reads the same file.
    EXPECT_TRUE(platform::AutostartEntry(folder, "/other").enabled());
    EXPECT_TRUE(manager.setEnabled(true));
    EXPECT_EQ(scene.logLines("app"), std::vector<std::string>{"debug: launch at login updated enabled=true status=1"});

    EXPECT_TRUE(manager.setEnabled(false));
    EXPECT_FALSE(std::filesystem::exists(folder / platform::AutostartEntry::kFileName));
    EXPECT_FALSE(scene.settings->launchAtLoginRequested());
}

TEST(LaunchAtLogin, AFolderThatCannotBeWrittenFailsClearlyAndChangesNothing) {
    test::KitScene scene;
    const auto config = scene.desktop.temporaryFolder() / "config";
    std::filesystem::create_directories(config);
    { std::ofstream blocker(config / "autostart"); }  // a file where the folder should be
    LaunchAtLoginManager manager(platform::AutostartEntry(config / "autostart", "/usr/bin/arvelo"), *scene.settings);
    EXPECT_FALSE(manager.setEnabled(true));
    EXPECT_EQ(manager.status(), LaunchAtLoginManager::Status::disabled);
    EXPECT_FALSE(scene.settings->launchAtLoginRequested());
    const auto lines = scene.logLines("app");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: launch at login update failed enabled=true error=", 0), 0u) << lines[0];
}

TEST(DesktopRequirements, EachRowTellsItsStateAndOnlyWhatCanBeMissingIsAStep) {
    const struct {
        const char* what;
        bool windowManager, compositing, touchpad;
        const char* touchpadReason;  // none when null
        std::vector<bool> met;
        std::vector<bool> remedy;
    } cases[] = {
        {"everything", true, true, true, nullptr, {true, true, true, true}, {false, false, false, false}},
        {"nothing",
         false,
         false,
         false,
         GestureMonitor::kNoPermissionReason,
         {true, false, false, false},
         {false, true, true, true}},
        // A touchpad that cannot tell three fingers: the reason is the state, and nothing can be done.
        {"two-finger touchpad",
         true,
         true,
         false,
         GestureMonitor::kNoThreeFingersReason,
         {true, true, true, false},
         {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopFacts facts;
        facts.windowManager = c.windowManager;
        facts.compositingManager = c.compositing;
        facts.touchpadReadable = c.touchpad;
        if (c.touchpadReason) facts.touchpadUnavailableReason = c.touchpadReason;
        const auto rows = desktopRequirements(facts);
        ASSERT_EQ(rows.size(), 4u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].met, c.met[i]) << rows[i].title;
            EXPECT_EQ(!rows[i].remedy.empty(), c.remedy[i]) << rows[i].title;
            EXPECT_FALSE(rows[i].state.empty());
        }
        // The session is always so while the program runs: never a step.
        const auto steps = desktopSteps(facts);
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[0].kind, DesktopRequirement::Kind::windowManager);
    }
    DesktopFacts twoFingers;
    twoFingers.touchpadUnavailableReason = GestureMonitor::kNoThreeFingersReason;
    EXPECT_EQ(desktopRequirements(twoFingers)[3].state, GestureMonitor::kNoThreeFingersReason);
}

// A missing compositing manager is fixed in the window manager's own settings where it has a
// compositor, else by running one beside it; it is optional, as the touchpad is.
TEST(DesktopRequirements, TheCompositorAdviceFitsTheRunningWindowManager) {
    const struct {
        const char* manager;
        const char* advice;  // a part of the remedy
    } cases[] = {
        {"xfwm4", "Window Manager Tweaks"},
        {"Marco", "org.mate.Marco.general compositing-manager true"},
        {"Metacity", "org.gnome.metacity compositing-manager true"},
        {"KWin", "KWin's compositor"},
        {"GNOME Shell", "mutter --replace"},
        {"Mutter (Muffin)", "mutter --replace"},
        {"Openbox", "xcompmgr or picom"},
        {"Fluxbox", "xcompmgr or picom"},
        {"IceWM 3.4.5 (Linux 6.1.0/x86_64)", "xcompmgr or picom"},
        {"", "xcompmgr or picom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manager);
        DesktopFacts facts;
        facts.windowManager = true;
        facts.windowManagerName = c.manager;
        const auto rows = desktopRequirements(facts);
        EXPECT_NE(rows[2].remedy.find(c.advice), std::string::npos) << rows[2].remedy;
        EXPECT_TRUE(rows[2].optional);
        EXPECT_TRUE(rows[3].optional);
        EXPECT_FALSE(rows[1].optional);
    }
}

}  // namespace
}  // namespace tenvik
