// SPDX-License-Identifier: MIT
// QuitDeadline.cpp: the deadline's thread, its wake-up pipe (written by the arming calls and by
// the signal handler) and the end it makes.
#include "Arvelo/Shell/QuitDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace arvelo {

namespace {

// The wake-up pipe's write end of the instance that exists; -1 while none does.
volatile sig_atomic_t gWakeFd = -1;

constexpr char kSignalByte = 'S';
constexpr char kArmedByte = 'A';
constexpr char kStopByte = 'Q';

void wake(int fd, char byte) noexcept {
    if (fd < 0) return;
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = savedErrno;
}

QuitDeadline::Clock::time_point in(double seconds) {
    return QuitDeadline::Clock::now() +
           std::chrono::duration_cast<QuitDeadline::Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

QuitDeadline::QuitDeadline(platform::Logger logger, End end, double quitBound)
    : logger_(std::move(logger)), end_(std::move(end)), quitBound_(quitBound) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        logger_.error("The quit deadline cannot be set up: a quit may wait for the X server without bound");
        return;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    if (gWakeFd < 0) gWakeFd = wakeWrite_;
    thread_ = std::thread([this] { watch(); });
}

QuitDeadline::~QuitDeadline() {
    if (gWakeFd == wakeWrite_) gWakeFd = -1;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake(wakeWrite_, kStopByte);
    if (thread_.joinable()) thread_.join();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void QuitDeadline::armFromSignal() noexcept { wake(gWakeFd, kSignalByte); }

void QuitDeadline::arm(double seconds, std::optional<int> status) {
    set(in(seconds), status);
    wake(wakeWrite_, kArmedByte);
}

void QuitDeadline::set(Clock::time_point when, std::optional<int> status) {
    std::lock_guard lock(mutex_);
    if (!due_ || when < *due_) due_ = when;
    if (status) status_ = *status;
}

void QuitDeadline::armForSignal() {
    // A quit already under way keeps its deadline; else the quit begins now.
    std::lock_guard lock(mutex_);
    if (!due_) due_ = in(quitBound_);
}

void QuitDeadline::note(std::string undone, bool windowsPutBack) {
    {
        std::lock_guard lock(mutex_);
        undone_ = std::move(undone);
        windowsPutBack_ = windowsPutBack;
    }
    // A deadline waiting out its grace ends now.
    wake(wakeWrite_, kArmedByte);
}

std::optional<QuitDeadline::Clock::time_point> QuitDeadline::due() const {
    std::lock_guard lock(mutex_);
    return due_;
}

int QuitDeadline::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void QuitDeadline::watch() {
    for (;;) {
        int wait = -1;
        int status = kUnfinishedStatus;
        std::string undone;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            status = status_;
            undone = undone_;
            if (due_) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now()).count();
                // In its grace, the quit ends as soon as the windows are put back.
                if (left > 0 && !(graceGiven_ && windowsPutBack_)) {
                    wait = int(std::min<long long>(left, 60'000));
                } else if (!windowsPutBack_ && !graceGiven_) {
                    // Windows would be left hidden: the quit gets a little longer to show them.
                    graceGiven_ = true;
                    due_ = in(kPutBackGrace);
                    wait = int(kPutBackGrace * 1000);
                } else {
                    wait = 0;
                }
            }
        }
        if (wait == 0) {
            logger_.error("The quit did not finish within its bound: " + undone +
                          ". Vomira ends now; the windows not confirmed back are put back at the next start");
            if (end_) {
                end_(status);
                std::lock_guard lock(mutex_);
                due_.reset();
                continue;
            }
            ::_exit(status);
        }
        pollfd fd{wakeRead_, POLLIN, 0};
        if (::poll(&fd, 1, wait) > 0) {
            char bytes[16];
            ssize_t count;
            while ((count = ::read(wakeRead_, bytes, sizeof bytes)) > 0) {
                for (ssize_t i = 0; i < count; ++i)
                    if (bytes[i] == kSignalByte) armForSignal();
            }
        }
    }
}

}  // namespace arvelo
