// SPDX-License-Identifier: MIT
// PinManagerEndToEndTests.cpp: the real `arvelo` pinning xlogo on a virtual X desktop with
// openbox. Super+Alt+P over the arranged xlogo pins it: the pin goes live, a preview panel of
// arvelo's lies over xlogo, and the arranger gives xlogo's tile to the other window; pressing it
// again unpins it, the panel goes and xlogo comes back into the layout. Pinning and unpinning in
// a loop leaves no panel and no pinned window behind. The pin is drawn by the X
// server: the screen over xlogo shows what xlogo showed before it was pinned, and the log says so. A pinned xlogo that quits
// fails its pin and takes the panel with it; one whose X server stops for 2 s keeps its pin, and
// so does a busy xterm whose openbox is replaced by another: its picture stays live. Under
// xfwm4's compositor the picture of gtk3-demo, which draws its own shadow, lies exactly over it.
#include "ArveloTest.h"
#include "ScreenPixel.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

constexpr double kFewBeats = 15;  // seconds: start-up plus a few 0.7 s beats
constexpr double kPinDeadline = 8;
constexpr int kLoops = 20;

class PinManagerEndToEnd : public ArveloTest {
protected:
    PinManagerEndToEnd() : ArveloTest("arvelo-pins-e2e", ARVELO_PATH) {}

    // xlogo (or the program given, of that window class) and xeyes, overlapping, then arvelo
    // arranging them side by side.
    void arrange(const std::string& program = "/usr/bin/xlogo", const std::string& className = "XLogo",
                 const std::vector<std::string>& arguments = {"-geometry", "300x300+700+150"},
                 const std::map<std::string, std::string>& environment = {}) {
        pinnedClass = className;
        xlogoProcess = &session.start(program, arguments, environment);
        session.start("/usr/bin/xeyes", {"-geometry", "300x200+850+300"});
        const Frames original = session.probe.settledFrames(
            {pinnedClass, "XEyes"}, [](const Frames& frames) { return frames.size() == 2; }, kFewBeats);
        ASSERT_EQ(original.size(), 2u) << session.describe(original);
        arvelo = &session.runArvelo();
        // Tiled, and held still for a moment.
        const Frames frames = session.probe.settledFrames(
            {pinnedClass, "XEyes"},
            [&](const Frames& now) { return now.size() == 2 && !anyOverlap(now) && now != original; }, kFewBeats);
        ASSERT_TRUE(frames.size() == 2 && !anyOverlap(frames) && frames != original)
            << session.describe(frames) << log();
        xlogo = only(pinnedClass);
        xeyes = only("XEyes");
    }

    xcb_window_t only(const std::string& className) {
        const Frames frames = session.probe.framesOf({className});
        return frames.empty() ? 0 : frames.begin()->first;
    }
    Frame frameOf(xcb_window_t window) {
        const Frames frames = session.probe.framesOf({pinnedClass, "XEyes"});
        return frames.count(window) ? frames.at(window) : Frame{};
    }

    // The pin key over xlogo, brought to the front first.
    void pressPinKeyOverXlogo() {
        session.start("xdotool", {"windowactivate", "--sync", std::to_string(xlogo)}).waitForExit(10);
        session.start("xdotool", {"key", "super+alt+p"}).waitForExit(10);
    }

    std::string log() const { return session.home.read("arvelo.log"); }
    int occurrences(const std::string& text) const {
        const std::string all = log();
        int count = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
    std::string pinActive() const { return "pin active windowID=" + std::to_string(xlogo); }
    std::string unpinToggle() const {
        return "pin toggle front=" + std::to_string(xlogo) + " pinned=" + std::to_string(xlogo);
    }

    // Top-level windows of arvelo's own that are mapped and lie over the frame (its panels).
    int panelsOver(const Frame& frame) {
        std::istringstream lines(shellOutput("xdotool search --all --onlyvisible --pid " +
                                             std::to_string(arvelo->pid()) + " --class '' 2>/dev/null"));
        int count = 0;
        std::string id;
        while (std::getline(lines, id)) {
            const std::string geometry = shellOutput("xdotool getwindowgeometry --shell " + id);
            Frame panel;
            std::istringstream fields(geometry);
            std::string field;
            while (std::getline(fields, field)) {
                const auto equals = field.find('=');
                if (equals == std::string::npos) continue;
                const std::string key = field.substr(0, equals);
                const int value = std::atoi(field.c_str() + equals + 1);
                if (key == "X") panel.x = value;
                if (key == "Y") panel.y = value;
                if (key == "WIDTH") panel.width = value;
                if (key == "HEIGHT") panel.height = value;
            }
            if (panel.near(frame, 2)) ++count;
        }
        return count;
    }

    // The windows arvelo's diagnostics say are pinned (record keys); null while unreadable.
    nlohmann::json pinnedInDiagnostics() const {
        const auto diagnostics =
            nlohmann::json::parse(readFile(session.home.displayState("layout-diagnostics.json")), nullptr, false);
        return diagnostics.is_object() ? diagnostics.value("pinned", nlohmann::json()) : nlohmann::json();
    }

    std::string pinnedClass = "XLogo";
    ChildProcess* arvelo = nullptr;
    ChildProcess* xlogoProcess = nullptr;
    xcb_window_t xlogo = 0;
    xcb_window_t xeyes = 0;
};

}  // namespace

TEST_F(PinManagerEndToEnd, APinnedWindowLeavesTheLayoutAndComesBackWhenUnpinned) {
    arrange();
    const Frame tiledEyes = frameOf(xeyes);
    const Frame tiledLogo = frameOf(xlogo);

    const auto unpinned = screenImage();
    ASSERT_TRUE(unpinned);

    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == 1; })) << log();
    // The panel over xlogo shows xlogo's own pixels (away from the panel's border), drawn there by
    // the X server: the places of xlogo read the same as before the pin.
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 1; }));
    const Frame logo = frameOf(xlogo);
    const std::pair<int, int> places[] = {{logo.width / 2, logo.height / 2},
                                          {logo.width / 4, logo.height / 2},
                                          {logo.width * 3 / 4, logo.height / 2},
                                          {logo.width / 2, logo.height - 20},
                                          {20, logo.height - 20}};
    std::string mismatch;
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] {
        const auto pinnedScreen = screenImage();
        if (!pinnedScreen) return false;
        for (const auto& [dx, dy] : places) {
            const Colour before = unpinned->at(logo.x + dx, logo.y + dy);
            const Colour now = pinnedScreen->at(logo.x + dx, logo.y + dy);
            if (!now.near(before, 4)) {
                mismatch = "at +" + std::to_string(dx) + "+" + std::to_string(dy) + ": " + now.text() +
                           " where xlogo showed " + before.text();
                return false;
            }
        }
        return true;
    })) << mismatch;
    EXPECT_EQ(occurrences("Pins are drawn by the X server"), 1) << log();
    // xlogo's tile goes to xeyes; xlogo itself stays where it was, under its preview.
    Frame eyes;
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              eyes = frameOf(xeyes);
                              return eyes.width * eyes.height > tiledEyes.width * tiledEyes.height;
                          }))
        << "xeyes " << eyes.text() << ", tiled " << tiledEyes.text();
    EXPECT_TRUE(frameOf(xlogo).near(tiledLogo, 2)) << frameOf(xlogo).text();
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 1; }))
        << "a preview panel over xlogo at " << frameOf(xlogo).text();

    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(unpinToggle()) == 1; })) << log();
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              const Frames frames = session.probe.framesOf({"XLogo", "XEyes"});
                              return frames.size() == 2 && !anyOverlap(frames) && frameOf(xeyes).near(tiledEyes, 2);
                          }))
        << "xeyes " << frameOf(xeyes).text() << ", tiled " << tiledEyes.text();
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 0; }));
}

TEST_F(PinManagerEndToEnd, PinningAndUnpinningInALoopLeavesNothingRunning) {
    arrange();
    for (int i = 1; i <= kLoops; ++i) {
        pressPinKeyOverXlogo();
        ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == i; })) << i << "\n" << log();
        pressPinKeyOverXlogo();
        ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(unpinToggle()) == i; })) << i << "\n" << log();
    }
    // Release All with nothing pinned changes nothing.
    session.start("xdotool", {"key", "super+alt+r"}).waitForExit(10);
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 0; }));

    // No pin left: arvelo has no window pinned.
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return pinnedInDiagnostics() == nlohmann::json::array(); }))
        << pinnedInDiagnostics().dump();
    EXPECT_TRUE(arvelo->running()) << log();
}

TEST_F(PinManagerEndToEnd, APinnedWindowThatQuitsLeavesNoPanel) {
    arrange();
    const Frame tiledLogo = frameOf(xlogo);
    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == 1; })) << log();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(tiledLogo) == 1; }));

    // Whichever sees it first, the refresh ("The pinned window is gone") or the capture's own
    // end ("Pinning stopped: The window was closed."), the pin fails once.
    xlogoProcess->signal(SIGTERM);
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences("pin failed: ") == 1; })) << log();
    EXPECT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(tiledLogo) == 0; }));
    EXPECT_TRUE(arvelo->running()) << log();
}

TEST_F(PinManagerEndToEnd, APinOutlivesTheReplacementOfTheWindowManager) {
    // An xterm that writes a new line five times a second: a live picture of it keeps changing.
    arrange("/usr/bin/xterm", "XTerm",
            {"-geometry", "40x16+700+150", "-e", "sh", "-c", "while :; do date +%N; sleep 0.2; done"});
    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == 1; })) << log();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 1; }));

    // Replaced by a second openbox, then restarted in place: each time the manager frames the
    // xterm anew and the frame the capture followed is destroyed.
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "openbox replaced" : "openbox restarted");
        const xcb_window_t check = session.probe.windowManagerCheck();
        ASSERT_NE(check, 0u);
        if (replace)
            session.start("/usr/bin/openbox", {"--replace", "--sm-disable"}, {},
                          session.home.path("openbox.log").string());
        else
            ASSERT_EQ(ChildProcess("/usr/bin/openbox", {"--restart"}).waitForExit(10), 0);
        ASSERT_TRUE(waitUntil(kFewBeats, [&] {
            const xcb_window_t now = session.probe.windowManagerCheck();
            return now != 0 && now != check;
        }));

        // Still pinned and live: arvelo's panel lies over the xterm and its picture keeps changing.
        Frame term;
        EXPECT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  term = frameOf(xlogo);
                                  return panelsOver(term) == 1;
                              }))
            << "the xterm at " << term.text() << "\n"
            << log();
        const auto first = screenImage();
        ASSERT_TRUE(first);
        EXPECT_TRUE(waitUntil(kPinDeadline, [&] {
            const auto now = screenImage();
            if (!now || panelsOver(frameOf(xlogo)) != 1) return false;
            for (int y = term.y; y < term.y + term.height; ++y)
                for (int x = term.x; x < term.x + term.width; ++x)
                    if (!now->at(x, y).near(first->at(x, y), 4)) return true;
            return false;
        })) << "the picture over the xterm did not change";
    }
    EXPECT_EQ(occurrences("pin failed: "), 0) << log();
    EXPECT_EQ(occurrences(pinActive()), 1) << log();
}

// Under xfwm4's compositor gtk3-demo draws its own shadow around itself (_GTK_FRAME_EXTENTS)
// inside its window: the picture is the window as the user sees it, lying exactly over it.
TEST_F(PinManagerEndToEnd, APinnedWindowWithAShadowOfItsOwnLiesExactlyOverIt) {
    if (environmentValue("VOMIRA_XVFB_WM") != "xfwm4")
        GTEST_SKIP() << "a GTK window draws its shadow under a compositing manager: run under xfwm4";
    if (!std::filesystem::exists("/usr/bin/gtk3-demo")) GTEST_SKIP() << "gtk3-demo is not installed";
    arrange("/usr/bin/gtk3-demo", "Gtk3-demo", {}, {{"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}});
    const Frame window = frameOf(xlogo);
    const auto unpinned = steadyScreenImage(kPinDeadline, window);
    ASSERT_TRUE(unpinned);

    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == 1; })) << log();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(window) == 1; }));
    // Inside the picture's border, every fourth pixel each way reads as it did before the pin.
    int places = 0, unlike = 0;
    std::string first;
    EXPECT_TRUE(waitUntil(kPinDeadline,
                          [&] {
                              const auto pinned = screenImage();
                              if (!pinned) return false;
                              places = unlike = 0;
                              first.clear();
                              for (int y = window.y + 12; y < window.y + window.height - 12; y += 4)
                                  for (int x = window.x + 12; x < window.x + window.width - 12; x += 4) {
                                      ++places;
                                      if (pinned->at(x, y).near(unpinned->at(x, y), 8)) continue;
                                      if (++unlike == 1)
                                          first = "at +" + std::to_string(x - window.x) + "+" +
                                                  std::to_string(y - window.y) + ": " + pinned->at(x, y).text() +
                                                  " where the window showed " + unpinned->at(x, y).text();
                                  }
                              return unlike * 100 < places;
                          }))
        << unlike << " of " << places << " places differ, the first " << first;
}

TEST_F(PinManagerEndToEnd, APinOutlivesAnXServerThatStopsFor2Seconds) {
    const std::string server = environmentValue("VOMIRA_XVFB_PID");
    if (server.empty()) GTEST_SKIP() << "needs the X server's process id (run through scripts/with-xvfb)";
    arrange();
    const Frame tiledEyes = frameOf(xeyes);
    pressPinKeyOverXlogo();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return occurrences(pinActive()) == 1; })) << log();
    ASSERT_TRUE(waitUntil(kPinDeadline, [&] { return panelsOver(frameOf(xlogo)) == 1; }));
    // xeyes takes xlogo's tile; that arrangement must survive the stop as well.
    const Frame logo = frameOf(xlogo);
    const Frames grown = session.probe.settledFrames(
        {"XEyes"},
        [&](const Frames& now) {
            return now.size() == 1 &&
                   now.begin()->second.width * now.begin()->second.height > tiledEyes.width * tiledEyes.height;
        },
        kFewBeats);
    ASSERT_EQ(grown.size(), 1u);
    const Frame eyes = grown.begin()->second;
    ASSERT_GT(eyes.width * eyes.height, tiledEyes.width * tiledEyes.height) << eyes.text();

    // Every reply arvelo waits for in the meantime times out.
    const pid_t xvfb = static_cast<pid_t>(std::stol(server));
    ASSERT_EQ(kill(xvfb, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(xvfb, SIGCONT), 0);

    // Still pinned: the preview follows xlogo to a new place, and nothing failed.
    session.start("xdotool", {"windowmove", "--sync", std::to_string(xlogo), "200", "150"}).waitForExit(10);
    Frame moved;
    EXPECT_TRUE(waitUntil(kPinDeadline,
                          [&] {
                              moved = frameOf(xlogo);
                              return !moved.near(logo, 2) && panelsOver(moved) == 1;
                          }))
        << "xlogo at " << moved.text() << "\n"
        << log();
    EXPECT_EQ(occurrences("pin failed: "), 0) << log();
    EXPECT_TRUE(frameOf(xeyes).near(eyes, 2)) << "xeyes " << frameOf(xeyes).text() << ", was " << eyes.text();
    EXPECT_TRUE(arvelo->running()) << log();
}
