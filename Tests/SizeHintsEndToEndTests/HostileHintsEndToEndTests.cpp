// SPDX-License-Identifier: MIT
// HostileHintsEndToEndTests.cpp: the real `arvelo` on a desktop where two windows state sizes
// no screen holds (a least size of 32767 x 32767; resize steps of 30000 above nothing) beside
// two ordinary ones. The ordinary windows are arranged; the two hostile ones float where they
// opened, nothing is asked of them, and the X server stays up with its memory where it was.
#include "ArveloTest.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

using namespace e2e;

namespace {

constexpr double kFewBeats = 20;  // seconds: start-up plus a few 0.7 s beats on a busy machine
// How much the X server may grow while arvelo arranges the desktop (pictures of the windows,
// panels); a frame of 30000 x 30000 alone costs it more than 3 GB.
constexpr long kGrowthBoundKiB = 150 * 1024;

const std::vector<std::string> kOrdinary = {"XClock", "XLogo"};
const std::vector<std::string> kHostile = {"HugeMinimum", "HugeSteps"};

// The X server's resident memory in KiB (VmRSS of /proc/<pid>/status); 0 when it is gone.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        long kib = 0;
        fields >> kib;
        return kib;
    }
    return 0;
}

class HostileHintsEndToEnd : public ArveloTest {
protected:
    HostileHintsEndToEnd() : ArveloTest("arvelo-hostile-hints-e2e") {}

    void SetUp() override {
        ArveloTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* server = std::getenv("VOMIRA_XVFB_PID");
        if (!server) GTEST_SKIP() << "not on a with-xvfb desktop";
        xvfb = static_cast<pid_t>(std::atol(server));
    }

    bool serverAlive() const { return ::kill(xvfb, 0) == 0 && residentKiB(xvfb) > 0; }

    pid_t xvfb = 0;
};

}  // namespace

TEST_F(HostileHintsEndToEnd, WindowsLargerThanEveryScreenFloatWhereTheyOpenedAndTheServerStaysUp) {
    session.start("/usr/bin/xclock", {"-geometry", "200x200+400+300"});
    session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    session.start(HUGE_HINTS_CLIENT, {"--class", "HugeMinimum", "--minimum", "32767", "32767", "--at", "60", "80"});
    session.start(HUGE_HINTS_CLIENT, {"--class", "HugeSteps", "--steps", "30000", "30000", "--at", "900", "500"});
    std::vector<std::string> all = kOrdinary;
    all.insert(all.end(), kHostile.begin(), kHostile.end());
    const Frames opened = session.probe.settledFrames(
        all, [](const Frames& frames) { return frames.size() == 4; }, kFewBeats);
    ASSERT_EQ(opened.size(), 4u) << session.describe(opened);
    ASSERT_TRUE(serverAlive());
    const long before = residentKiB(xvfb);

    session.runArvelo();
    const Frames ordinary = session.probe.framesOf(kOrdinary);
    const Frames arranged = session.probe.settledFrames(
        kOrdinary,
        [&](const Frames& frames) {
            if (frames.size() != 2 || anyOverlap(frames)) return false;
            for (const auto& [window, frame] : frames)
                if (ordinary.count(window) && ordinary.at(window) == frame) return false;
            return true;
        },
        kFewBeats, 1.0);
    ASSERT_TRUE(serverAlive()) << "the X server went down\n" << session.home.read("arvelo.log");
    EXPECT_EQ(arranged.size(), 2u) << session.describe(arranged);
    EXPECT_FALSE(anyOverlap(arranged)) << session.describe(arranged);

    // Both hostile windows are told of once and left where they opened, beat after beat.
    EXPECT_TRUE(waitUntil(kFewBeats, [&] {
        const std::string log = session.home.read("arvelo.log");
        std::size_t floats = 0;
        for (std::size_t at = log.find("floats where it is"); at != std::string::npos;
             at = log.find("floats where it is", at + 1))
            ++floats;
        return floats == 2;
    })) << session.home.read("arvelo.log");
    for (int beat = 0; beat < 3; ++beat) {
        ASSERT_NE(session.probe.sync(kFewBeats), SyncRequester::Answer::none) << session.home.read("arvelo.log");
        ASSERT_TRUE(serverAlive()) << "the X server went down\n" << session.home.read("arvelo.log");
        const Frames hostile = session.probe.framesOf(kHostile);
        for (const auto& [window, frame] : opened) {
            if (!hostile.count(window)) continue;
            EXPECT_EQ(hostile.at(window), frame) << "moved from where it opened\n" << session.describe(hostile);
        }
        EXPECT_EQ(hostile.size(), 2u) << session.describe(hostile);
    }
    const long after = residentKiB(xvfb);
    EXPECT_LT(after - before, kGrowthBoundKiB) << "the X server grew from " << before << " KiB to " << after << " KiB";
}
