// SPDX-License-Identifier: MIT
// QtStartGuardTests.cpp: a crash while the guard lives ends the program with the lost-server
// line and status 1 only when the server's end of the connection is gone or goes within the
// guard's wait; any other crash, and every crash once the guard is gone, still kills the program
// by its signal.
#include "Arvelo/Shell/LostServer.h"
#include "Arvelo/Shell/QtStartGuard.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

using namespace arvelo;

namespace {

// A real fault, as a crash inside Qt would be.
void fault() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

enum class Server { alive, gone, endingAfterTheCrash };

// Builds a connection whose server end is open, closed, or sends a few bytes and closes a moment
// after the crash (as a killed server's sockets are released one by one); guards it or not, and
// faults.
void crash(Server server, bool guarded) {
    endOnLostXlibConnection(":42");
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) ::_exit(3);
    if (server == Server::gone) ::close(ends[1]);
    if (server == Server::endingAfterTheCrash) {
        std::thread([end = ends[1]] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            [[maybe_unused]] const auto sent = ::write(end, "events", 6);
            ::close(end);
        }).detach();
    }
    std::optional<QtStartGuard> guard;
    guard.emplace(ends[0]);
    if (!guarded) guard.reset();
    fault();
}

}  // namespace

TEST(QtStartGuardDeathTest, ACrashIsTheLostServersLineOnlyWhileGuardedAndTheServerIsGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const line = "arvelo: lost the connection to the X server of display :42 ";
    EXPECT_EXIT(crash(Server::gone, true), testing::ExitedWithCode(1), line);
    EXPECT_EXIT(crash(Server::endingAfterTheCrash, true), testing::ExitedWithCode(1), line);
    EXPECT_EXIT(crash(Server::alive, true), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(crash(Server::gone, false), testing::KilledBySignal(SIGSEGV), "");
}
