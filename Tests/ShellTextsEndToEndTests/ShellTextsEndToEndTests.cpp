// SPDX-License-Identifier: MIT
// ShellTextsEndToEndTests.cpp: a new user's first start on a virtual X desktop (scripts/with-xvfb,
// the window manager chosen by the binary): a fresh account with two standard X programs, arvelo
// started with its text dump on (ARVELO_TEXT_DUMP). Every window of the program is opened the
// way a user opens it (the welcome guide on its own, the tray menu, the permissions window from
// it, the five settings tabs, the dashboard, the overview and the window map), screenshotted into
// the build folder, and the texts it paints and holds are read from the dump: none may carry
// another system's key glyphs or names ("Meta", "System Settings", "Trackpad", ...). The log of
// the first start is read for the glyphs and settings names too.
#include "ArveloSession.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace e2e;

namespace {

constexpr double kFewBeats = 15;  // seconds: start-up plus a few 0.7 s beats
const std::vector<std::string> kPrograms = {"XLogo", "XClock"};
const std::string kWelcomeTitle = "Welcome to Rev & Uzidu";
const std::string kPermissionsTitle = "Vomira — Desktop Check";
const std::string kSettingsTitle = "Vomira \u2014 Rev & Uzidu Settings";
const std::string kDashboardTitle = "Vomira";
const std::string kOverviewTitle = "Vomira \u2014 Overview";
const std::string kMapTitle = "Windows";

// One window as the text dump describes it.
struct DumpedWindow {
    std::string title;
    std::string className;
    std::string name;
    std::vector<std::string> painted;
    std::vector<std::string> held;
    std::string currentTab;

    bool paints(const std::string& text) const {
        return std::any_of(painted.begin(), painted.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string all() const {
        std::string text = title + "\n";
        for (const auto& line : painted) text += "painted: " + line + "\n";
        for (const auto& line : held) text += "text: " + line + "\n";
        return text;
    }
};

std::vector<DumpedWindow> parseDump(const std::string& text) {
    std::vector<DumpedWindow> windows;
    std::istringstream in(text);
    std::string line;
    const std::regex header(R"re(^window "(.*)" class=(\S*) name=(\S*) frame=.*$)re");
    while (std::getline(in, line)) {
        std::smatch match;
        if (std::regex_match(line, match, header)) {
            windows.push_back({match[1], match[2], match[3], {}, {}, {}});
        } else if (windows.empty()) {
            continue;
        } else if (line.rfind("  painted: ", 0) == 0) {
            windows.back().painted.push_back(line.substr(11));
        } else if (line.rfind("  text: ", 0) == 0) {
            windows.back().held.push_back(line.substr(8));
        } else if (line.rfind("  current tab: ", 0) == 0) {
            windows.back().currentTab = line.substr(15);
        }
    }
    return windows;
}

// Words and glyphs of another system found in a text: its modifier key glyphs, its settings'
// names, its name for the touchpad, Qt's name for the Super key, "Accessibility", which on this
// desktop names no permission, and a key name the desktop does not write ("esc").
std::vector<std::string> foreignWords(const std::string& text, bool windowText) {
    std::vector<std::string> found;
    const std::vector<std::string> always = {
        "\u2318",           "\u2325",  "\u2303", "\u21e7", "\u238b", "System Settings", "Privacy & Security",
        "Screen Recording", "this Mac"};
    for (const std::string& word : always)
        if (text.find(word) != std::string::npos) found.push_back(word);
    if (!windowText) return found;
    for (const std::string word : {"Trackpad", "Accessibility"})
        if (text.find(word) != std::string::npos) found.push_back(word);
    if (std::regex_search(text, std::regex(R"(\bMeta\b)"))) found.push_back("Meta");
    // Key names are written as the desktop writes them ("Escape", not "esc").
    if (std::regex_search(text, std::regex(R"(\besc\b)", std::regex::icase))) found.push_back("esc");
    return found;
}

class ShellTextsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (environmentValue("DISPLAY").empty()) GTEST_SKIP() << "needs an X display (run through scripts/with-xvfb)";
        ASSERT_TRUE(session.probe.connected());
        ASSERT_TRUE(session.home.ready());
        // A fresh account: nothing in the settings, no earlier state, a home of its own.
        std::filesystem::remove(session.home.path("config/Arvelo/defaults.json"));
        std::filesystem::create_directories(session.home.path("home"));
        std::filesystem::create_directories(SCREENSHOT_FOLDER);
        setenv("ARVELO", ARVELO_PATH, 1);
        manager = environmentValue("VOMIRA_XVFB_WM");
    }

    std::map<std::string, std::string> arveloEnvironment() const {
        return {{"ARVELO_TEXT_DUMP", session.home.path("texts.txt").string()},
                {"HOME", session.home.path("home").string()}};
    }

    std::vector<DumpedWindow> shownWindows() const { return parseDump(session.home.read("texts.txt")); }

    // The shown window of ours that satisfies `wanted`, once it shows (none after `seconds`).
    std::optional<DumpedWindow> waitForWindow(const std::function<bool(const DumpedWindow&)>& wanted,
                                              double seconds = kFewBeats) {
        std::optional<DumpedWindow> found;
        waitUntil(seconds, [&] {
            for (const DumpedWindow& window : shownWindows()) {
                if (wanted(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::optional<DumpedWindow> waitForTitle(const std::string& title) {
        return waitForWindow([&](const DumpedWindow& window) { return window.title == title; });
    }
    bool waitUntilGone(const std::string& title) {
        return waitUntil(kFewBeats, [&] {
            const auto windows = shownWindows();
            return std::none_of(windows.begin(), windows.end(),
                                [&](const DumpedWindow& window) { return window.title == title; });
        });
    }

    void tool(const std::string& program, const std::vector<std::string>& arguments) {
        ChildProcess run(program, arguments);
        EXPECT_EQ(run.waitForExit(20), 0) << program << " failed";
    }
    void xdotool(const std::vector<std::string>& arguments) { tool("/usr/bin/xdotool", arguments); }

    // A later launch hands its arguments to the running program and ends.
    void handOver(const std::vector<std::string>& arguments) {
        ChildProcess& later = session.runArvelo(arguments, "later.log", arveloEnvironment());
        EXPECT_EQ(later.waitForExit(10), 0) << session.home.read("later.log");
    }

    // Closes a managed window of ours the way its title bar's close button does.
    void closeWindow(const std::string& title) {
        for (const Client& client : session.probe.clients()) {
            if (client.title != title) continue;
            std::ostringstream id;
            id << "0x" << std::hex << client.window;
            tool("/usr/bin/wmctrl", {"-i", "-c", id.str()});
        }
        EXPECT_TRUE(waitUntilGone(title)) << title << " stays open";
    }

    // The whole screen once it has finished drawing: two pictures in a row alike.
    void screenshot(const std::string& name) {
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name + ".png";
        const std::string raw = session.home.path("screen.rgb").string();
        const auto picture = [&] {
            ChildProcess shot("/usr/bin/import", {"-window", "root", "-depth", "8", "rgb:" + raw});
            EXPECT_EQ(shot.waitForExit(20), 0) << "screenshot " << file;
            return readFile(raw);
        };
        std::string previous = picture();
        EXPECT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  std::string current = picture();
                                  const bool same = current == previous;
                                  previous = std::move(current);
                                  return same;
                              }))
            << "the screen did not hold still for " << file;
        ChildProcess shot("/usr/bin/import", {"-window", "root", file});
        EXPECT_EQ(shot.waitForExit(20), 0) << "screenshot " << file;
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }

    // The window's texts, read again now that its screenshot is taken, carry no foreign word.
    void expectLinuxTexts(const std::string& what, const std::function<bool(const DumpedWindow&)>& which) {
        const auto window = waitForWindow(which, 1);
        ASSERT_TRUE(window) << what << " is gone";
        EXPECT_FALSE(window->painted.empty()) << what << " paints no text";
        const auto found = foreignWords(window->all(), true);
        EXPECT_TRUE(found.empty()) << what << " reads " << ::testing::PrintToString(found) << ":\n" << window->all();
    }
    void checkTitled(const std::string& title, const std::string& shot) {
        screenshot(shot);
        expectLinuxTexts(title, [&](const DumpedWindow& window) { return window.title == title; });
    }

    // Opens the tray menu by clicking the status item; the menu as the dump shows it.
    std::optional<DumpedWindow> openTrayMenu() {
        const auto item = session.probe.clickableTrayIcon("org.vomira.Arvelo", kFewBeats);
        EXPECT_TRUE(item) << "the status item shows in the tray, still and free to click";
        if (!item) return std::nullopt;
        xdotool({"mousemove", std::to_string(item->first), std::to_string(item->second)});
        xdotool({"click", "1"});
        const auto menu = waitForWindow(isTrayMenu, 5);
        EXPECT_TRUE(menu) << "a click at " << item->first << "," << item->second << " opens no menu (the pointer "
                          << (session.probe.pointerFree() ? "is free" : "is held by a client") << ")\n"
                          << session.home.read("arvelo.log");
        return menu;
    }
    static bool isTrayMenu(const DumpedWindow& window) {
        return window.className == "QMenu" && window.paints("Open Vomira");
    }

    ArveloSession session{"arvelo-texts-e2e"};
    std::string manager;
};

}  // namespace

TEST_F(ShellTextsEndToEnd, EveryWindowOfAFirstStartReadsAsThisDesktop) {
    session.start("/usr/bin/xlogo", {"-geometry", "400x300+100+100"});
    session.start("/usr/bin/xclock", {"-geometry", "250x250+400+300"});
    session.probe.settledFrames(
        kPrograms, [](const Frames& frames) { return frames.size() == 2; }, kFewBeats);
    session.runArvelo({}, "arvelo.log", arveloEnvironment());

    // A first start shows the welcome guide alone: the permissions window does not open over it.
    const auto welcome = waitForTitle(kWelcomeTitle);
    ASSERT_TRUE(welcome) << session.home.read("arvelo.log");
    checkTitled(kWelcomeTitle, "welcome");
    for (const DumpedWindow& window : shownWindows()) EXPECT_NE(window.title, kPermissionsTitle);
    closeWindow(kWelcomeTitle);

    // The tray menu, and the permissions window from it.
    const auto menu = openTrayMenu();
    ASSERT_TRUE(menu) << "the tray menu opens\n" << session.home.read("texts.txt");
    screenshot("tray-menu");
    expectLinuxTexts("the tray menu", isTrayMenu);
    xdotool({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(waitForTitle(kPermissionsTitle)) << "Desktop Check… opens its window";
    checkTitled(kPermissionsTitle, "permissions");
    closeWindow(kPermissionsTitle);

    // The settings window on each of its tabs.
    const std::vector<std::pair<std::string, std::string>> tabs = {
        {"general", "General"}, {"shortcuts", "Shortcuts"}, {"focus", "Focus"}, {"pin", "Pin"}, {"desktop", "Desktop"}};
    for (const auto& [tab, shown] : tabs) {
        SCOPED_TRACE(tab);
        handOver({"--open-settings=" + tab});
        const auto onTab = [&, &shown = shown](const DumpedWindow& window) {
            return window.title == kSettingsTitle && window.currentTab == shown;
        };
        ASSERT_TRUE(waitForWindow(onTab)) << session.home.read("texts.txt");
        screenshot("settings-" + tab);
        expectLinuxTexts("the settings' " + shown + " tab", onTab);
    }
    closeWindow(kSettingsTitle);

    // The dashboard (a URL of the scheme without a command) and the overview.
    handOver({"arvelo://"});
    ASSERT_TRUE(waitForTitle(kDashboardTitle)) << session.home.read("later.log");
    checkTitled(kDashboardTitle, "dashboard");
    closeWindow(kDashboardTitle);
    handOver({"arvelo://overview"});
    ASSERT_TRUE(waitForTitle(kOverviewTitle));
    checkTitled(kOverviewTitle, "overview");
    closeWindow(kOverviewTitle);

    // The window map: switched on in the tray menu (its seventh item), then opened by its URL.
    ASSERT_TRUE(openTrayMenu());
    xdotool({"key", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("config/Arvelo/defaults.json").find("\"windowMapEnabled\": true") != std::string::npos;
    })) << session.home.read("config/Arvelo/defaults.json");
    handOver({"arvelo://map"});
    ASSERT_TRUE(waitForTitle(kMapTitle)) << session.home.read("texts.txt");
    checkTitled(kMapTitle, "window-map");
    handOver({"arvelo://map"});
    EXPECT_TRUE(waitUntilGone(kMapTitle));

    // The first start's log names nothing of the other system either.
    const std::string log = session.home.read("arvelo.log");
    const auto found = foreignWords(log, false);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found) << "\n" << log;
}
