// SPDX-License-Identifier: MIT
// KitEndToEndTests.cpp: the kit on a virtual X desktop (Xvfb + openbox, started by
// scripts/with-xvfb): with the focus lock on the fixture application, activating xlogo through
// the window manager is pushed back so the fixture is active again, while an allowed
// application (xcalc) keeps the focus; and in the real arvelo, Super+Alt+F locks the focus on
// the application in front and Super+Alt+R releases it; with the welcome guide in front,
// Super+Alt+P pins the window active before and pressed again unpins it, and the layout comes
// back.
#include "ArveloTest.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

using namespace e2e;

namespace {

constexpr double kDeadline = 15;            // seconds
constexpr std::size_t kFixtureWindows = 3;  // arvelo-fixture opens three

class KitEndToEnd : public ArveloTest {
protected:
    KitEndToEnd() : ArveloTest("kit-e2e", ARVELO_PATH) {}

    // The first managed window of a class, once the application has all `count` of its windows
    // managed: the window manager gives each new window the focus, so a window still to come
    // would take it from whatever the test activates.
    xcb_window_t windowOf(const std::string& className, std::size_t count = 1) {
        std::vector<xcb_window_t> found;
        waitUntil(kDeadline, [&] {
            found.clear();
            for (const Client& client : session.probe.clients())
                if (client.className == className) found.push_back(client.window);
            return found.size() >= count;
        });
        return found.size() >= count ? found.front() : xcb_window_t(XCB_WINDOW_NONE);
    }

    void activate(xcb_window_t window) { xdotool({"windowactivate", std::to_string(window)}); }

    bool becomesActive(xcb_window_t window) {
        return waitUntil(kDeadline, [&] { return session.probe.activeWindow() == window; });
    }

    // Whether the active window is one of the class's windows (the fixture has three).
    bool activeIsOf(const std::string& className) {
        const xcb_window_t window = session.probe.activeWindow();
        for (const Client& client : session.probe.clients())
            if (client.window == window) return client.className == className;
        return false;
    }

    std::string log(const std::string& name) const { return session.home.read(name); }
};

TEST_F(KitEndToEnd, TheFocusLockPushesOtherApplicationsBackButNotAllowedOnes) {
    session.start(ARVELO_FIXTURE_PATH, {}, {}, session.home.path("fixture.log").string());
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    session.start("/usr/bin/xcalc", {"-geometry", "+850+500"});
    const xcb_window_t fixture = windowOf("org.vomira.ArveloFixture", kFixtureWindows);
    const xcb_window_t xlogo = windowOf("XLogo");
    const xcb_window_t xcalc = windowOf("XCalc");
    ASSERT_NE(fixture, 0u);
    ASSERT_NE(xlogo, 0u);
    ASSERT_NE(xcalc, 0u);

    activate(fixture);
    ASSERT_TRUE(becomesActive(fixture));
    session.start(FOCUS_LOCK_DRIVER_PATH, {"XCalc"}, {}, session.home.path("driver.log").string());
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return log("driver.log").find("locked ") != std::string::npos; }))
        << log("driver.log");

    activate(xlogo);
    // The window manager activates xlogo, and the lock brings the fixture back.
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("driver.log").find("state", log("driver.log").find("locked ")) != std::string::npos;
    })) << log("driver.log");
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return activeIsOf("org.vomira.ArveloFixture"); })) << log("driver.log");
    EXPECT_NE(log("driver.log").find("state locked="), std::string::npos);

    activate(xcalc);
    ASSERT_TRUE(becomesActive(xcalc)) << log("driver.log");
    // The lock pauses instead of pushing back: xcalc keeps the focus.
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return log("driver.log").find("paused=1") != std::string::npos; }))
        << log("driver.log");
    EXPECT_FALSE(waitUntil(1.0, [&] { return session.probe.activeWindow() != xcalc; })) << log("driver.log");
}

}  // namespace

TEST_F(KitEndToEnd, SuperAltFLocksTheFocusInArveloAndSuperAltRReleasesIt) {
    // Debug logging on, so the kit's log file shows the presses; onboarding already seen.
    std::ofstream(session.home.path("config/Arvelo/defaults.json"))
        << R"({"shownPermissions": true, "settings.debugLoggingEnabled": true, "settings.hasCompletedOnboarding": true})";
    session.start(ARVELO_FIXTURE_PATH, {}, {}, session.home.path("fixture.log").string());
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    const xcb_window_t fixture = windowOf("org.vomira.ArveloFixture", kFixtureWindows);
    const xcb_window_t xlogo = windowOf("XLogo");
    ASSERT_NE(fixture, 0u);
    ASSERT_NE(xlogo, 0u);

    session.runArvelo({"--fixture-only"});
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("registered Super+Alt+F action=toggleFocus") != std::string::npos;
    })) << log("arvelo.log");

    activate(fixture);
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return activeIsOf("org.vomira.ArveloFixture"); }));
    xdotool({"key", "super+alt+f"});
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return session.home.read("state/Tenvik/tenvik.log").find("hotkey pressed action=toggleFocus") !=
               std::string::npos;
    })) << log("arvelo.log");

    activate(xlogo);
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return activeIsOf("org.vomira.ArveloFixture"); }))
        << "xlogo was not pushed back\n"
        << session.home.read("state/Tenvik/tenvik.log");

    xdotool({"key", "super+alt+r"});
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return session.home.read("state/Tenvik/tenvik.log").find("hotkey pressed action=releaseAll") !=
               std::string::npos;
    })) << log("arvelo.log");
    activate(xlogo);
    ASSERT_TRUE(becomesActive(xlogo));
    EXPECT_FALSE(waitUntil(1.0, [&] { return session.probe.activeWindow() != xlogo; }))
        << "released: xlogo keeps the focus";
}

namespace {

// The window's pixels as raw RGB (comparable byte for byte).
std::string pixels(ArveloSession& session, xcb_window_t window, const std::string& name) {
    const std::string raw = session.home.path(name + ".rgb").string();
    ChildProcess shot("/usr/bin/import", {"-window", std::to_string(window), "-depth", "8", "rgb:" + raw});
    EXPECT_EQ(shot.waitForExit(20), 0) << name;
    return readFile(raw);
}

// Whether a picture shows more than one colour. A window its program has not drawn into yet
// shows one flat colour (its background, or black where it has none), however long it is
// looked at.
bool drawn(const std::string& rgb) {
    for (std::size_t at = 3; at + 3 <= rgb.size(); at += 3)
        if (rgb.compare(at, 3, rgb, 0, 3) != 0) return true;
    return false;
}

// The window's pixels once it has finished drawing (drawn, and two pictures in a row alike:
// on a loaded machine a window mapped a moment ago can still be blank for two pictures), and a
// PNG beside them for people.
std::string capture(ArveloSession& session, xcb_window_t window, const std::string& name) {
    std::string previous = pixels(session, window, name);
    std::string current;
    EXPECT_TRUE(waitUntil(kDeadline,
                          [&] {
                              current = pixels(session, window, name);
                              const bool same = current == previous;
                              previous = current;
                              return same && drawn(current);
                          }))
        << name << ": the window did not finish drawing";
    ChildProcess png("/usr/bin/import", {"-window", std::to_string(window), "kit-" + name + ".png"});
    png.waitForExit(20);
    return current;
}

// A shortcut field of the settings window as the X server shows it. Run with
// QT_USE_NATIVE_WINDOWS, arvelo gives every widget an X window of its own, so the fields are
// the window's viewable descendants of the field's fixed size, found wherever the fonts of the
// machine put them.
struct Field {
    xcb_window_t window = XCB_WINDOW_NONE;
    int centreX = 0;  // root coordinates
    int centreY = 0;
};

constexpr int kFieldWidth = 170;
constexpr int kFieldHeight = 28;

// The window's shortcut fields from the top down (Pin Current Window, Focus Current App, Release All).
std::vector<Field> shortcutFields(XProbe& probe, xcb_window_t window) {
    std::vector<Field> fields;
    for (const auto& [field, frame] : probe.viewableDescendants(window, kFieldWidth, kFieldHeight))
        fields.push_back({field, frame.x + kFieldWidth / 2, frame.y + kFieldHeight / 2});
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.centreY < b.centreY; });
    return fields;
}

}  // namespace

TEST_F(KitEndToEnd, OpenSettingsOnATabAndASecondLaunchSwitchesIt) {
    const std::string title = "Vomira \u2014 Rev & Uzidu Settings";
    session.runArvelo({"--open-settings=pin"});
    std::vector<xcb_window_t> windows;
    const auto settingsWindows = [&] {
        windows.clear();
        for (const Client& client : session.probe.clients())
            if (client.title == title) windows.push_back(client.window);
        return windows.size();
    };
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return settingsWindows() == 1; })) << log("arvelo.log");
    const xcb_window_t window = windows.front();
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("settings window on tab pin") != std::string::npos;
    })) << log("arvelo.log");
    ASSERT_TRUE(becomesActive(window));
    const std::string pin = capture(session, window, "settings-pin");
    ASSERT_FALSE(pin.empty());

    // A second launch hands its arguments over and ends; the same window shows the Focus tab.
    ChildProcess& second = session.runArvelo({"--open-settings=focus"}, "second.log");
    EXPECT_EQ(second.waitForExit(kDeadline), 0) << session.home.read("second.log");
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("settings window on tab focus") != std::string::npos;
    })) << log("arvelo.log");
    EXPECT_EQ(settingsWindows(), 1u);
    EXPECT_EQ(windows.front(), window);
    const std::string focus = capture(session, window, "settings-focus");
    EXPECT_NE(focus, pin) << "the tab did not change";

    // Back on Pin: the very same picture as the first time.
    ChildProcess& third = session.runArvelo({"--open-settings=pin"}, "third.log");
    EXPECT_EQ(third.waitForExit(kDeadline), 0) << session.home.read("third.log");
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        const std::string text = log("arvelo.log");
        return text.find("settings window on tab pin") != text.rfind("settings window on tab pin");
    })) << log("arvelo.log");
    EXPECT_EQ(capture(session, window, "settings-pin-again"), pin);
}

TEST_F(KitEndToEnd, RecordingTakesAKitShortcutInsteadOfRunningIt) {
    // Debug logging on, so the kit's log file would show a press that ran.
    std::ofstream(session.home.path("config/Arvelo/defaults.json"))
        << R"({"shownPermissions": true, "settings.debugLoggingEnabled": true, "settings.hasCompletedOnboarding": true})";
    session.runArvelo({"--open-settings=shortcuts"}, "arvelo.log", {{"QT_USE_NATIVE_WINDOWS", "1"}});
    xcb_window_t window = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        for (const Client& client : session.probe.clients())
            if (client.title == "Vomira \u2014 Rev & Uzidu Settings") window = client.window;
        return window != XCB_WINDOW_NONE;
    })) << log("arvelo.log");
    ASSERT_TRUE(becomesActive(window));
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("registered Super+Alt+F action=toggleFocus") != std::string::npos;
    })) << log("arvelo.log");

    // A click in the middle of the Pin Current Window field starts recording (the field is drawn
    // anew); Super+Alt+F, the kit's own focus shortcut, is then recorded for pinning (read
    // through the X keyboard mapping).
    std::vector<Field> fields;
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return (fields = shortcutFields(session.probe, window)).size() == 3; }))
        << fields.size() << " shortcut fields\n"
        << log("arvelo.log");
    const Field togglePin = fields.front();
    const std::string idle = capture(session, togglePin.window, "toggle-pin-idle");
    click(togglePin.centreX, togglePin.centreY);
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return pixels(session, togglePin.window, "toggle-pin") != idle; }))
        << "the field did not start recording";
    xdotool({"key", "super+alt+f"});
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("registered Super+Alt+F action=togglePin") != std::string::npos;
    })) << log("arvelo.log");
    EXPECT_EQ(session.home.read("state/Tenvik/tenvik.log").find("hotkey pressed"), std::string::npos)
        << session.home.read("state/Tenvik/tenvik.log");
    capture(session, window, "settings-recorded");
}

TEST_F(KitEndToEnd, TheWelcomeGuideAloneShowsAtTheFirstStartAndReturnCompletesIt) {
    std::ofstream(session.home.path("config/Arvelo/defaults.json")) << "{}";  // a fresh account
    session.runArvelo();
    const auto guides = [&] {
        std::vector<xcb_window_t> found;
        for (const Client& client : session.probe.clients())
            if (client.title == "Welcome to Rev & Uzidu") found.push_back(client.window);
        return found;
    };
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return guides().size() == 1; })) << log("arvelo.log");
    const xcb_window_t guide = guides().front();
    // One window on a first start: the guide shows what this desktop offers, and no permissions
    // window opens over it.
    for (const Client& client : session.probe.clients())
        EXPECT_EQ(client.title.find("Desktop Check"), std::string::npos) << client.title;
    ASSERT_TRUE(becomesActive(guide));
    capture(session, guide, "onboarding");

    // Typed as the user would (a key sent to the window with --window arrives twice here).
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return guides().empty(); })) << log("arvelo.log");
    EXPECT_TRUE(waitUntil(kDeadline, [&] {
        const std::string defaults = session.home.read("config/Arvelo/defaults.json");
        return defaults.find("\"settings.hasCompletedOnboarding\": true") != std::string::npos ||
               defaults.find("\"settings.hasCompletedOnboarding\":true") != std::string::npos;
    })) << session.home.read("config/Arvelo/defaults.json");

    // A later launch with --open-onboarding brings the same window back, once.
    ChildProcess& again = session.runArvelo({"--open-onboarding"}, "again.log");
    EXPECT_EQ(again.waitForExit(kDeadline), 0) << session.home.read("again.log");
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return guides().size() == 1; })) << log("arvelo.log");
    EXPECT_EQ(guides().front(), guide);
    EXPECT_FALSE(waitUntil(1.0, [&] { return guides().size() != 1; })) << [&] {
        std::string text;
        for (const Client& client : session.probe.clients())
            text += std::to_string(client.window) + " " + client.title + (client.hidden ? " hidden" : "") + "\n";
        return text + log("arvelo.log");
    }();
}

TEST_F(KitEndToEnd, WithTheWelcomeGuideInFrontThePinKeyPressedAgainUnpinsAndTheLayoutComesBack) {
    // A first start (the guide shows) with debug logging on, over three arranged windows.
    std::ofstream(session.home.path("config/Arvelo/defaults.json"))
        << R"({"shownPermissions": true, "settings.debugLoggingEnabled": true})";
    session.start("/usr/bin/xterm", {});
    session.start("/usr/bin/xclock", {});
    session.start("/usr/bin/xcalc", {});
    const std::vector<std::string> classes{"XTerm", "XClock", "XCalc"};
    const Frames arranged = session.arrange(classes, 3, kDeadline);
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    xcb_window_t guide = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        for (const Client& client : session.probe.clients())
            if (client.title == "Welcome to Rev & Uzidu") guide = client.window;
        return guide != XCB_WINDOW_NONE;
    })) << log("arvelo.log");
    ASSERT_TRUE(waitUntil(kDeadline, [&] {
        return log("arvelo.log").find("registered Super+Alt+P action=togglePin") != std::string::npos;
    })) << log("arvelo.log");
    // The calculator was active before the guide.
    const xcb_window_t xcalc = windowOf("XCalc");
    activate(xcalc);
    ASSERT_TRUE(becomesActive(xcalc));
    activate(guide);
    ASSERT_TRUE(becomesActive(guide));

    const auto kitLog = [&] { return session.home.read("state/Tenvik/tenvik.log"); };
    xdotool({"key", "super+alt+p"});
    const std::string active = "pin active windowID=" + std::to_string(xcalc);
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return kitLog().find(active) != std::string::npos; })) << kitLog();
    // The calculator leaves the layout: the others take its place.
    session.probe.settledFrames(
        classes, [&](const Frames& frames) { return frames != arranged; }, kDeadline);

    // Again, the guide still in front: the pin goes and the calculator comes back to its tile.
    ASSERT_TRUE(becomesActive(guide));
    xdotool({"key", "super+alt+p"});
    const std::string toggle = "pin toggle front=" + std::to_string(xcalc) + " pinned=" + std::to_string(xcalc);
    ASSERT_TRUE(waitUntil(kDeadline, [&] { return kitLog().find(toggle) != std::string::npos; })) << kitLog();
    const Frames back = session.probe.settledFrames(
        classes,
        [&](const Frames& frames) {
            if (frames.size() != arranged.size()) return false;
            for (const auto& [window, frame] : arranged)
                if (!frames.count(window) || !frames.at(window).near(frame, 4)) return false;
            return true;
        },
        kDeadline);
    for (const auto& [window, frame] : arranged) {
        ASSERT_TRUE(back.count(window)) << session.describe(back);
        EXPECT_TRUE(back.at(window).near(frame, 4))
            << frame.text() << " before, " << back.at(window).text() << " after\n"
            << session.describe(back);
    }
    EXPECT_EQ(kitLog().find("pin duplicate"), std::string::npos) << kitLog();
}
