// SPDX-License-Identifier: MIT
// QtStartGuard.cpp: a crash signal handler held only while Qt connects.
#include "Arvelo/Shell/QtStartGuard.h"

#include "Arvelo/Shell/LostServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace arvelo {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS};

// Set before the handler is installed; read only by it.
int gServerSocket = -1;
struct sigaction gPrevious[sizeof kCrashSignals / sizeof kCrashSignals[0]];

// Qt's connection may hear the server's end a moment before this one does (a killed server's
// sockets are released one by one): the answer waits up to this long for it.
constexpr long kServerEndWaitMilliseconds = 1000;

long nowMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Only calls that are safe in a signal handler. What the server sends meanwhile is read and
// dropped: the program ends either way.
bool serverGone() {
    const long until = nowMilliseconds() + kServerEndWaitMilliseconds;
    for (long left = kServerEndWaitMilliseconds; left > 0; left = until - nowMilliseconds()) {
        pollfd fd{gServerSocket, POLLIN | POLLRDHUP, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        if ((fd.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
        if ((fd.revents & POLLNVAL) != 0) return false;
        char dropped[256];
        const ssize_t read = ::recv(gServerSocket, dropped, sizeof dropped, MSG_DONTWAIT);
        if (read == 0) return true;
        if (read < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
    return false;
}

void onCrash(int signal) {
    if (serverGone()) {
        const char* line = lostServerLine();
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, std::strlen(line));
        ::_exit(1);
    }
    // Not the server: the crash goes on as it would have. The signal sent again waits until the
    // handler returns (a fault would come again from the faulting instruction anyway).
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
    ::raise(signal);
}

}  // namespace

QtStartGuard::QtStartGuard(int serverSocket) {
    gServerSocket = serverSocket;
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &action, &gPrevious[i]);
}

QtStartGuard::~QtStartGuard() {
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &gPrevious[i], nullptr);
    gServerSocket = -1;
}

}  // namespace arvelo
