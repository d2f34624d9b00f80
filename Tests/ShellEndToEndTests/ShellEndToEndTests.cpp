// SPDX-License-Identifier: MIT
// ShellEndToEndTests.cpp: the real `arvelo` on a virtual X desktop (Xvfb + openbox, started by
// scripts/with-xvfb) with the fixture's windows, xlogo and xeyes: it tiles the ordinary
// programs (or, in fixture mode, only the fixture's windows) without overlap, a SIGTERM puts
// every window back before the process exits 0, a second launch hands over and exits at once,
// and without an X11 display it refuses with a message. A quit while the X server answers
// nothing (stopped) still ends the process within a bound, and leaves the recovery file as it
// was: the next start puts every window back from it. Two displays of one user keep their own
// recovery: the quit of one never takes the other's. Too few file descriptors to start on end a
// start at once; running out of them while arranging puts the windows back, keeps later
// launches within their bound, and says so in its own line (the X server is not blamed). No
// window is lost to a kill -9 while one window is zoomed (the others parked and minimised) or
// in the first moments of a quit, and a quit that reaches its bound leaves no window hidden or
// away from its original frame when the process ends. A SIGTERM that comes before the handler
// is installed waits for it and ends the program by its normal quit.
#include "ArveloTest.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFixture = {"org.vomira.ArveloFixture"};
const std::vector<std::string> kStandardPrograms = {"XLogo", "XEyes"};
const std::vector<std::string> kAllPrograms = {"org.vomira.ArveloFixture", "XLogo", "XEyes"};
constexpr double kFewBeats = 15;  // seconds: start-up plus a few 0.7 s beats
constexpr int kTolerance = 2;     // pixels

class ShellEndToEnd : public ArveloTest {
protected:
    ShellEndToEnd() : ArveloTest("arvelo-e2e", ARVELO_PATH) {}

    // The fixture's three windows, xlogo and xeyes, cascaded so that they overlap.
    void openWindows() {
        session.start(ARVELO_FIXTURE_PATH, {}, {}, session.home.path("fixture.log").string());
        session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
        session.start("/usr/bin/xeyes", {"-geometry", "300x200+850+300"});
    }

    Frames allFrames() { return session.probe.framesOf(kAllPrograms); }

    // Every window's frame, once all five are there and have held still for half a second.
    Frames settledFrames() {
        return session.probe.settledFrames(
            kAllPrograms, [](const Frames& frames) { return frames.size() == 5; }, kFewBeats);
    }

    // Tiled: every window moved from where it opened, and no two of them overlap on screen.
    bool tiled(const Frames& frames, const Frames& original, std::size_t count) {
        if (frames.size() != count) return false;
        std::vector<Frame> onScreen;
        for (const auto& [window, frame] : frames) {
            if (original.count(window) && original.at(window) == frame) return false;
            if (frame.intersects(session.probe.screen())) onScreen.push_back(frame);
        }
        return !anyOverlap(onScreen);
    }

    // The next start (logging to next.log) arranges the fixture's windows from the recovery
    // file, and its quit puts every one back where it was in `original`.
    void nextRunPutsEveryWindowBack(const Frames& original) {
        ChildProcess& next = session.runArvelo({"--fixture-only"}, "next.log");
        Frames frames;
        EXPECT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  frames = session.probe.framesOf(kFixture);
                                  return tiled(frames, original, 3);
                              }))
            << session.describe(frames) << log("next.log");
        ASSERT_TRUE(waitUntil(10, [&] { return next.catches(SIGTERM); })) << log("next.log");
        next.signal(SIGTERM);
        EXPECT_EQ(next.waitForExit(15), 0) << log("next.log");
        const Frames back = session.probe.framesOf(kFixture);
        for (const auto& [window, frame] : original) {
            ASSERT_TRUE(back.count(window)) << window;
            EXPECT_TRUE(back.at(window).near(frame, kTolerance))
                << window << " was " << frame.text() << ", is " << back.at(window).text() << "\n"
                << log("next.log");
        }
    }

    // The running instance is up once its lock is taken and it listens.
    bool listening() {
        return waitUntil(10, [&] {
            for (const auto& entry : fs::directory_iterator(session.home.path("runtime")))
                if (entry.path().extension() == ".socket") return true;
            return false;
        });
    }

    void arrangeAndRestore(const std::vector<std::string>& arguments, const std::vector<std::string>& arranged,
                           const std::vector<std::string>& leftAlone);

    std::string log(const std::string& name = "arvelo.log") const { return session.home.read(name); }

    // The originals a recovery file holds (where each window was left, and whether a restore
    // had begun, may be written again).
    static std::multiset<std::string> originals(const std::string& text) {
        std::multiset<std::string> result;
        const auto entries = nlohmann::json::parse(text, nullptr, false);
        if (entries.is_array())
            for (const auto& entry : entries) result.insert(entry.value("identity", "") + entry["frame"].dump());
        return result;
    }

    // The fixture's windows minimised or beside the screen (parked), as the X server has them.
    std::size_t hiddenFixtureWindows() {
        std::size_t hidden = 0;
        for (const Client& client : session.probe.clients())
            if (client.className == kFixture.front() &&
                (client.hidden || !client.frame.intersects(session.probe.screen()) ||
                 client.frame.x + client.frame.width / 2 > session.probe.screen().x + session.probe.screen().width))
                ++hidden;
        return hidden;
    }

    // Ctrl+Alt+Return over one of the arranged windows: it fills the screen, and the two others
    // are parked (and minimised) once arvelo has settled.
    void zoomOne(const Frames& arranged) {
        const auto& [window, tile] = *arranged.begin();
        xdotool({"mousemove", std::to_string(tile.x + tile.width / 2), std::to_string(tile.y + tile.height / 2)});
        xdotool({"key", "ctrl+alt+Return"});
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return hiddenFixtureWindows() == 2; }))
            << session.describe(session.probe.framesOf(kFixture));
        ASSERT_EQ(session.probe.sync(kFewBeats), SyncRequester::Answer::settled) << log();
    }

    // The fixture's windows once every one is back at its frame in `original` and shown.
    bool fixtureBackAndShown(const Frames& original) {
        std::size_t back = 0;
        for (const Client& client : session.probe.clients())
            if (client.className == kFixture.front() && !client.hidden && original.count(client.window) &&
                client.frame.near(original.at(client.window), kTolerance))
                ++back;
        return back == original.size();
    }
};

}  // namespace

// Arranges one group of windows and leaves the other alone; a SIGTERM puts the group back.
void ShellEndToEnd::arrangeAndRestore(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& arranged,
                                      const std::vector<std::string>& leftAlone) {
    openWindows();
    const auto original = settledFrames();
    ASSERT_EQ(original.size(), 5u) << session.describe(original);
    const std::size_t count = session.probe.framesOf(arranged).size();

    ChildProcess& arvelo = session.runArvelo(arguments);
    Frames frames;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        frames = session.probe.framesOf(arranged);
        return tiled(frames, original, count);
    })) << session.describe(frames);
    for (const auto& [window, frame] : session.probe.framesOf(leftAlone))
        EXPECT_EQ(frame, original.at(window)) << window;

    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(10), 0) << log();
    EXPECT_EQ(notBack(original, allFrames(), kTolerance), "");
}

TEST_F(ShellEndToEnd, TilesTheStandardProgramsAndPutsThemBackOnSigterm) {
    arrangeAndRestore({}, kStandardPrograms, kFixture);
}

TEST_F(ShellEndToEnd, FixtureModeTilesOnlyTheFixtureAndPutsItBackOnSigterm) {
    arrangeAndRestore({"--fixture-only"}, kFixture, kStandardPrograms);
}

TEST_F(ShellEndToEnd, AQuitWhileTheXServerIsStoppedEndsWithinABoundAndKeepsTheRecoveryFile) {
    const pid_t server = std::atoi(environmentValue("VOMIRA_XVFB_PID").c_str());
    if (server <= 0) GTEST_SKIP() << "needs the X server's process id (VOMIRA_XVFB_PID, set by scripts/with-xvfb)";
    Frames original;
    const Frames arranged = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original);
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    ChildProcess& arvelo = *session.arvelo();
    const fs::path recovery = session.home.displayState("restore.json");
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return fs::exists(recovery); })) << log();
    const std::string recorded = readFile(recovery);

    ::kill(server, SIGSTOP);
    {
        struct Resume {
            pid_t server;
            ~Resume() { ::kill(server, SIGCONT); }
        } resume{server};
        arvelo.signal(SIGTERM);
        // The quit's bound and the time a stopped server takes to notice nothing.
        EXPECT_TRUE(arvelo.waitForExit(30)) << "the quit hangs while the X server is stopped\n" << log();
    }
    ASSERT_FALSE(arvelo.running()) << log();
    // Not a success: the windows are not back. The log says why it ended.
    EXPECT_EQ(arvelo.exitStatus(), 1) << log();
    EXPECT_NE(log().find("The quit did not finish within its bound"), std::string::npos) << log();
    // Nothing could be put back: the recovery file holds the originals written while arranging
    // (marked as being put back, if the quit got as far as that).
    EXPECT_EQ(originals(readFile(recovery)), originals(recorded));

    // The next start puts the windows back from it, and its quit leaves them where they were.
    nextRunPutsEveryWindowBack(original);
}

TEST_F(ShellEndToEnd, TwoDisplaysOfOneUserEachKeepTheirOwnRecovery) {
    // This display: the fixture's three windows, arranged by one arvelo.
    Frames original;
    const Frames arranged = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original);
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    ChildProcess& first = *session.arvelo();
    const fs::path mine = session.home.displayState("restore.json");
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return fs::exists(mine); })) << log();
    const auto recorded = originals(readFile(mine));
    ASSERT_EQ(recorded.size(), 3u) << readFile(mine);

    // A second desktop of the same user, same folders: its arvelo arranges one window and quits.
    const fs::path displayFile = session.home.path("other-display");
    session.start(WITH_XVFB_PATH, {"--no-tray", "--", "sh", "-c",
                                   "echo \"$DISPLAY\" > '" + displayFile.string() + "'; exec sleep 600"});
    std::string other;
    ASSERT_TRUE(waitUntil(30, [&] {
        other = readFile(displayFile);
        if (const auto end = other.find('\n'); end != std::string::npos) other.resize(end);
        return !other.empty();
    })) << "no second virtual desktop";
    session.start("/usr/bin/xlogo", {"-display", other, "-geometry", "300x300+100+100"});
    ChildProcess& second = session.runArvelo({}, "other.log", {{"DISPLAY", other}});
    const fs::path theirs = session.home.displayState("restore.json", other);
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return fs::exists(theirs); })) << log("other.log");
    ASSERT_TRUE(waitUntil(10, [&] { return second.catches(SIGTERM); })) << log("other.log");
    second.signal(SIGTERM);
    EXPECT_EQ(second.waitForExit(15), 0) << log("other.log");
    EXPECT_FALSE(fs::exists(theirs)) << "its own window is back";
    EXPECT_EQ(originals(readFile(mine)), recorded) << "the other display's quit leaves this display's entries";

    // This display's arvelo is killed; the next start and its quit put every window back.
    first.signal(SIGKILL);
    ASSERT_TRUE(first.waitForExit(10));
    nextRunPutsEveryWindowBack(original);
}

TEST_F(ShellEndToEnd, AnXServerThatEndsWhileTheLaunchStartsEndsItWithItsOwnLine) {
    // How far the launch has got: its X connections (the first check's, then Qt's) are sockets.
    const auto sockets = [](pid_t pid) {
        int count = 0;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const auto target = fs::read_symlink(fd.path(), error);
            if (!error && target.string().rfind("socket:", 0) == 0) ++count;
        }
        return count;
    };
    const struct {
        const char* moment;
        std::function<bool(ChildProcess&)> reached;
    } moments[] = {
        {"at once", [](ChildProcess&) { return true; }},
        {"once it connected", [&](ChildProcess& arvelo) { return sockets(arvelo.pid()) >= 1; }},
        {"once Qt connected too", [&](ChildProcess& arvelo) { return sockets(arvelo.pid()) >= 3; }},
        {"once the launch is done", [](ChildProcess& arvelo) { return arvelo.catches(SIGTERM); }},
    };
    int round = 0;
    for (const auto& m : moments) {
        const fs::path serverFile = session.home.path("server-" + std::to_string(++round));
        session.start(WITH_XVFB_PATH,
                      {"--no-tray", "--", "sh", "-c",
                       "echo \"$DISPLAY $VOMIRA_XVFB_PID\" > '" + serverFile.string() + "'; exec sleep 600"});
        std::string display;
        pid_t server = 0;
        ASSERT_TRUE(waitUntil(30, [&] {
            std::istringstream words(readFile(serverFile));
            return static_cast<bool>(words >> display >> server);
        })) << "no virtual desktop";
        const std::string logName = "ending-" + std::to_string(round) + ".log";
        ChildProcess& arvelo = session.runArvelo({}, logName, {{"DISPLAY", display}});
        const bool reached = waitUntil(10, [&] { return m.reached(arvelo) || !arvelo.running(); });
        EXPECT_TRUE(reached && arvelo.running()) << "the launch did not get as far as " << m.moment << "\n"
                                                 << log(logName);
        ::kill(server, SIGKILL);
        EXPECT_EQ(arvelo.waitForExit(15), 1) << m.moment << "\n" << log(logName);
        const std::string said = log(logName);
        EXPECT_EQ(said.find("XIO"), std::string::npos) << m.moment << "\n" << said;
        EXPECT_TRUE(said.find("arvelo: lost the connection to the X server of display " + display) !=
                        std::string::npos ||
                    said.find("arvelo: cannot reach the X server of display " + display) != std::string::npos)
            << m.moment << "\n"
            << said;
    }
}

TEST_F(ShellEndToEnd, ASecondLaunchHandsOverAndExitsAtOnce) {
    ChildProcess& first = session.runArvelo();
    ASSERT_TRUE(listening()) << log();

    ChildProcess& second = session.runArvelo({"arvelo://arrange"}, "second.log");
    EXPECT_EQ(second.waitForExit(5), 0) << log("second.log");
    EXPECT_TRUE(first.running());
    // The tray host of this desktop took the status item.
    EXPECT_EQ(log().find("No system tray"), std::string::npos);
}

TEST_F(ShellEndToEnd, UsageVersionAndRefusedCommandLinesEndAtOnceAndHandNothingOver) {
    ChildProcess& first = session.runArvelo();
    ASSERT_TRUE(listening()) << log();
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "Usage: arvelo"},
        {{"--version"}, 0, "arvelo (Vomira) "},
        {{"--bogus"}, 2, "unknown option \"--bogus\""},
        {{"arvelo://arrange", "restore"}, 2, "not an arvelo:// command"},
        {std::vector<std::string>(300, "arvelo://back"), 1, "too much to hand over"},
    };
    for (const auto& c : cases) {
        fs::remove(session.home.path("later.log"));
        ChildProcess& later = session.runArvelo(c.arguments, "later.log");
        EXPECT_EQ(later.waitForExit(5), c.status) << c.arguments.front();
        EXPECT_NE(log("later.log").find(c.says), std::string::npos) << log("later.log");
    }
    EXPECT_TRUE(first.running());
    EXPECT_EQ(log().find("handed over"), std::string::npos) << log();
}

TEST_F(ShellEndToEnd, ThePermissionsWindowNotYetClosedNamesItselfOnce) {
    // The welcome guide was done, the permissions window never closed.
    std::ofstream(session.home.path("config/Arvelo/defaults.json")) << R"({"settings.hasCompletedOnboarding": true})";
    ChildProcess& arvelo = session.runArvelo();
    ASSERT_TRUE(listening()) << log();
    std::string title;
    EXPECT_TRUE(waitUntil(10, [&] {
        for (const Client& client : session.probe.clients())
            if (client.title.find("Desktop Check") != std::string::npos) title = client.title;
        return !title.empty();
    })) << log();
    EXPECT_EQ(title, "Vomira — Desktop Check");
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(10), 0);
}

TEST_F(ShellEndToEnd, ARelaunchWaitsForTheInstanceItReplacesToEnd) {
    ChildProcess& old = session.runArvelo();
    ASSERT_TRUE(listening()) << log();
    ChildProcess& relaunched = session.runArvelo({}, "relaunched.log", {{"ARVELO_RELAUNCH", "1"}});
    // It waits on the instance lock instead of handing over: the lock file is among its open files.
    const auto holdsLockOpen = [&] {
        std::error_code error;
        const std::filesystem::path fds = "/proc/" + std::to_string(relaunched.pid()) + "/fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
            const auto target = std::filesystem::read_symlink(fd.path(), error);
            if (!error && target.extension() == ".lock") return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(10, holdsLockOpen)) << log("relaunched.log");
    EXPECT_TRUE(relaunched.running()) << "it waits instead of handing over";

    // Listening comes early in a launch; a SIGTERM is a quit only once the launch has turned it
    // into one.
    ASSERT_TRUE(waitUntil(10, [&] { return old.catches(SIGTERM); })) << log();
    old.signal(SIGTERM);
    EXPECT_EQ(old.waitForExit(10), 0);
    // The old instance took its socket with it: the one there now is the relaunched instance's.
    ASSERT_TRUE(listening()) << log("relaunched.log");
    // Now it is the running instance: a later launch hands over to it.
    ChildProcess& later = session.runArvelo({}, "later.log");
    EXPECT_EQ(later.waitForExit(10), 0) << log("later.log");
    EXPECT_TRUE(relaunched.running()) << log("relaunched.log");
}

// Run on a desktop without a tray host (see CMakeLists.txt).
TEST_F(ShellEndToEnd, WithoutATrayItRunsOnAndSaysSoOnce) {
    ChildProcess& arvelo = session.runArvelo();
    ASSERT_TRUE(listening()) << log();
    EXPECT_FALSE(arvelo.waitForExit(2)) << log();
    const std::string text = log();
    const std::string notice = "No system tray";
    const auto first = text.find(notice);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(notice, first + 1), std::string::npos) << text;
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(10), 0);
}

TEST_F(ShellEndToEnd, WithoutAnX11DisplayItRefusesWithAMessage) {
    const struct {
        std::map<std::string, std::string> environment;
        const char* says;
    } cases[] = {
        {{{"DISPLAY", ""}}, "X11"},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "Wayland"},
    };
    for (const auto& c : cases) {
        fs::remove(session.home.path("refused.log"));
        ChildProcess& refused = session.runArvelo({}, "refused.log", c.environment);
        const auto status = refused.waitForExit(10);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_NE(log("refused.log").find(c.says), std::string::npos) << log("refused.log");
    }
}

namespace {

// The lowest descriptor number a process has free.
int lowestFreeDescriptor(pid_t pid) {
    int fd = 0;
    while (fs::exists("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd))) ++fd;
    return fd;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(ShellEndToEnd, AStartWithTooFewFileDescriptorsEndsAtOnceWithItsOwnLine) {
    openWindows();
    const auto original = settledFrames();
    ASSERT_EQ(original.size(), 5u) << session.describe(original);
    const auto started = std::chrono::steady_clock::now();
    ChildProcess& arvelo = session.start("/usr/bin/prlimit", {"--nofile=24:24", ARVELO_PATH},
                                         session.home.environment(), session.home.path("arvelo.log").string());
    EXPECT_EQ(arvelo.waitForExit(5), 1) << log();
    EXPECT_LT(secondsSince(started), 5);
    EXPECT_NE(log().find("arvelo: only 24 file descriptors may be open (ulimit -n)"), std::string::npos) << log();
    EXPECT_EQ(log().find("X server"), std::string::npos) << log();
    EXPECT_EQ(allFrames(), original) << "nothing was arranged";
}

TEST_F(ShellEndToEnd, RunningOutOfFileDescriptorsPutsTheWindowsBackAndKeepsLaterLaunchesWithinTheirBound) {
    openWindows();
    const auto original = settledFrames();
    ASSERT_EQ(original.size(), 5u) << session.describe(original);
    ChildProcess& arvelo = session.runArvelo();
    Frames frames;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        frames = session.probe.framesOf(kStandardPrograms);
        return tiled(frames, original, 2);
    })) << session.describe(frames);
    ASSERT_TRUE(listening()) << log();

    // Its limit is lowered to what it has open and four more.
    const pid_t pid = arvelo.pid();
    const std::string limit = std::to_string(lowestFreeDescriptor(pid) + 4);
    ASSERT_EQ(std::system(("prlimit --pid " + std::to_string(pid) + " --nofile=" + limit + ":" + limit).c_str()), 0);

    // A later launch ends within its bound.
    const auto started = std::chrono::steady_clock::now();
    ChildProcess& later =
        session.start(ARVELO_PATH, {}, session.home.environment(), session.home.path("later.log").string());
    EXPECT_TRUE(later.waitForExit(5)) << log("later.log");
    EXPECT_LT(secondsSince(started), 5.5) << log("later.log");

    // The running one says why it ends, and puts every window back first.
    EXPECT_EQ(arvelo.waitForExit(15), 1) << log();
    EXPECT_NE(log().find("arvelo: out of file descriptors (at most " + limit + " may be open"), std::string::npos)
        << log();
    EXPECT_EQ(log().find("lost the connection"), std::string::npos) << log();
    EXPECT_EQ(log().find("The quit did not finish within its bound"), std::string::npos) << log();
    EXPECT_EQ(notBack(original, allFrames(), kTolerance), "") << log();
}

// A SIGTERM that comes while the program still starts, before its handler is installed (the
// start is held there for the test): it waits for the handler, and the program ends by its own
// quit, with status 0 and every window where it opened.
TEST_F(ShellEndToEnd, ASigtermBeforeTheHandlerIsInstalledEndsWithTheNormalQuit) {
    openWindows();
    const auto original = settledFrames();
    ASSERT_EQ(original.size(), 5u) << session.describe(original);
    ChildProcess& arvelo =
        session.runArvelo({"--fixture-only"}, "arvelo.log", {{"VOMIRA_TEST_HOLD", "before-signals:3"}});
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return log().find("Held at \"before-signals\"") != std::string::npos; }))
        << log();
    EXPECT_FALSE(arvelo.catches(SIGTERM)) << "no handler yet";
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(20), 0) << log();
    EXPECT_EQ(notBack(original, allFrames(), kTolerance), "") << log();
}

// A kill -9 while one window is zoomed: the other two are parked and minimised. The next start
// shows them again at their original frames, and its quit puts every window back.
TEST_F(ShellEndToEnd, AKillWhileZoomedLosesNoWindow) {
    Frames original;
    const Frames arranged = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original);
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    zoomOne(arranged);
    ChildProcess& arvelo = *session.arvelo();
    arvelo.signal(SIGKILL);
    ASSERT_TRUE(arvelo.waitForExit(10));
    ASSERT_EQ(hiddenFixtureWindows(), 2u);

    ChildProcess& next = session.runArvelo({"--fixture-only"}, "next.log");
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return hiddenFixtureWindows() == 0; }))
        << session.describe(session.probe.framesOf(kFixture)) << log("next.log");
    ASSERT_TRUE(waitUntil(10, [&] { return next.catches(SIGTERM); })) << log("next.log");
    ASSERT_EQ(session.probe.sync(kFewBeats), SyncRequester::Answer::settled) << log("next.log");
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitForExit(15), 0) << log("next.log");
    EXPECT_TRUE(fixtureBackAndShown(original)) << session.describe(session.probe.framesOf(kFixture)) << log("next.log");
    EXPECT_FALSE(fs::exists(session.home.displayState("restore.json"))) << log("next.log");
}

// A kill -9 in the first moments of a quit, when the windows have their original sizes but not
// yet their places (the quit is held there for the test): the next start takes none of those
// frames for a user's move, and its quit puts every window back.
TEST_F(ShellEndToEnd, AKillInTheFirstMomentsOfAQuitLosesNoOriginal) {
    Frames original;
    const Frames arranged = session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original,
                                                    {{"VOMIRA_TEST_HOLD", "restore-sizes-sent:60"}});
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    ChildProcess& arvelo = *session.arvelo();
    ASSERT_TRUE(waitUntil(10, [&] { return arvelo.catches(SIGTERM); })) << log();
    arvelo.signal(SIGTERM);
    ASSERT_TRUE(waitUntil(15, [&] { return log().find("Held at \"restore-sizes-sent\"") != std::string::npos; }))
        << log();
    arvelo.signal(SIGKILL);
    ASSERT_TRUE(arvelo.waitForExit(10));

    nextRunPutsEveryWindowBack(original);
    EXPECT_EQ(log("next.log").find("was moved after an earlier run left it"), std::string::npos) << log("next.log");
}

// A quit whose main thread is busy past the quit's bound and past the put-back's (held for the
// test, with a bound of 1 s) while two windows are parked and minimised: the deadline's own
// put-back shows every window and sends it back before the process ends, and the line says
// what was left undone and how far the put-back got.
TEST_F(ShellEndToEnd, AQuitThatReachesItsBoundLeavesNoWindowHidden) {
    Frames original;
    const Frames arranged =
        session.arrangedFixture(ARVELO_FIXTURE_PATH, kFewBeats, &original,
                                {{"VOMIRA_TEST_QUIT_BOUND", "1"}, {"VOMIRA_TEST_HOLD", "quit-restore:60"}});
    ASSERT_EQ(arranged.size(), 3u) << session.describe(arranged);
    zoomOne(arranged);
    ChildProcess& arvelo = *session.arvelo();
    ASSERT_TRUE(waitUntil(10, [&] { return arvelo.catches(SIGTERM); })) << log();
    arvelo.signal(SIGTERM);
    ASSERT_TRUE(arvelo.waitForExit(15)) << log();
    // When the process has ended, every window is shown at its original frame already.
    EXPECT_EQ(hiddenFixtureWindows(), 0u) << session.describe(session.probe.framesOf(kFixture)) << log();
    EXPECT_TRUE(fixtureBackAndShown(original)) << session.describe(session.probe.framesOf(kFixture)) << log();
    EXPECT_EQ(arvelo.exitStatus(), 1) << log();
    const std::string said = log();
    EXPECT_NE(said.find("Held at \"quit-restore\""), std::string::npos) << said;
    // It says what was left undone, and what the put-back did, as facts.
    EXPECT_NE(said.find("The quit did not finish within its bound: the windows were not yet all shown and sent "
                        "back to their original frames; restore.json named 3 windows, put back on an X connection "
                        "of its own: 2 shown again, 3 sent their original frames; 3 confirmed back. Vomira ends now"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("does not answer"), std::string::npos) << said;

    // The recovery file was left as it was: the next start takes the windows standing at their
    // originals for put back (not for a user's move), and its quit puts everything back.
    nextRunPutsEveryWindowBack(original);
    EXPECT_EQ(log("next.log").find("was moved after an earlier run left it"), std::string::npos) << log("next.log");
}
