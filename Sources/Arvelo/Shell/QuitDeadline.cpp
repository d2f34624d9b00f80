// SPDX-License-Identifier: MIT
// QuitDeadline.cpp: the deadline's thread, its wake-up pipe (written by the arming calls and by
// the signal handler), the put-back it runs and the end it makes.
#include "Arvelo/Shell/QuitDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <memory>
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

QuitDeadline::QuitDeadline(platform::Logger logger, End end, double quitBound, double putBackBound,
                           double putBackLongest)
    : logger_(std::move(logger)),
      end_(std::move(end)),
      quitBound_(quitBound),
      putBackBound_(putBackBound),
      putBackLongest_(putBackLongest) {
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

void QuitDeadline::note(std::string undone) {
    std::lock_guard lock(mutex_);
    undone_ = std::move(undone);
}

void QuitDeadline::setPutBack(PutBack putBack, std::function<void()> prepare) {
    std::lock_guard lock(mutex_);
    putBack_ = std::move(putBack);
    prepare_ = std::move(prepare);
}

std::string QuitDeadline::putBack(const PutBack& putBack) const {
    // Its own thread, waited for until the bound: an X server that stalls even the handshake
    // of a new connection (xcb makes it without a time-out) cannot hold the end up.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::string said;
        Clock::time_point lastProgress;
        bool finished = false;
    };
    const auto shared = std::make_shared<Shared>();
    const Clock::time_point started = Clock::now();
    shared->lastProgress = started;
    const Clock::time_point longest = in(std::max(putBackBound_, putBackLongest_));
    std::thread([shared, putBack, longest] {
        putBack(longest, [shared](std::string said, bool progress) {
            std::lock_guard lock(shared->mutex);
            shared->said = std::move(said);
            if (progress) {
                shared->lastProgress = Clock::now();
                shared->changed.notify_all();
            }
        });
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->changed.notify_all();
    }).detach();
    const auto bound = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(putBackBound_));
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->finished) return shared->said;
        const Clock::time_point until = std::min(longest, shared->lastProgress + bound);
        if (Clock::now() >= until) break;
        shared->changed.wait_until(lock, until);
    }
    if (shared->said.empty()) return shared->said;
    return shared->said + " when the put-back's bound ran out";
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
        PutBack putBackNow;
        std::function<void()> prepareNow;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            status = status_;
            undone = undone_;
            putBackNow = putBack_;
            if (due_ && prepare_ && !prepared_) {
                prepared_ = true;
                prepareNow = prepare_;
            }
            if (due_) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now()).count();
                wait = left > 0 ? int(std::min<long long>(left, 60'000)) : 0;
            }
        }
        // A quit has begun: what the put-back needs is made ready while the bound runs.
        if (prepareNow) std::thread(std::move(prepareNow)).detach();
        if (wait == 0) {
            // Whatever the quit had not confirmed back goes back now, before the end.
            const std::string putBackSaid = putBackNow ? putBack(putBackNow) : std::string();
            logger_.error("The quit did not finish within its bound: " + undone +
                          (putBackSaid.empty() ? std::string() : "; " + putBackSaid) +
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
