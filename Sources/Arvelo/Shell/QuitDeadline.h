// SPDX-License-Identifier: MIT
// QuitDeadline: once a quit has begun, the process ends by a deadline whatever holds its main
// thread up: an X server that answers nothing (stopped, saturated by a huge window) can keep
// Qt's own calls, and its teardown, waiting for good. A thread of its own waits for the
// deadline and then ends the process with _exit. The windows' original frames are safe by
// then: the recovery file is only ever replaced whole (written aside, then renamed), so an end
// at any moment leaves it as it was last written, and the next start puts the windows back
// from it.
//
// A quit signal arms it straight from the signal handler (armFromSignal, async-signal-safe), so
// a main thread that never comes back to its event loop cannot hold a quit up either.
//
// The quit tells it how far it got (note): what is still undone goes into the line said when
// the deadline ends the process, and until every window has been shown and sent back a deadline
// that passes waits up to kPutBackGrace longer for that, so a quit on a busy machine does not
// leave windows minimised or parked; only their confirmation is cut short.
#pragma once

#include "Platform/Log.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace arvelo {

class QuitDeadline {
public:
    using Clock = std::chrono::steady_clock;
    // Ends the process with this status; the default writes a log line and calls _exit.
    using End = std::function<void(int status)>;

    // From a quit's start to the end of the process at the latest: the restoration's retry
    // (Application::kTerminateRetryDelay), its bounded waits for the X server, and the teardown.
    static constexpr double kQuitBound = 10;
    // From the end of the event loop (every window back) to the end of the process at the latest.
    static constexpr double kTeardownBound = 3;
    // The status of a process ended by the deadline before its quit went through.
    static constexpr int kUnfinishedStatus = 1;
    // How much longer a passed deadline waits while the windows are not yet all shown and sent
    // back (once per quit).
    static constexpr double kPutBackGrace = 5;

    // `quitBound`: kQuitBound, or shorter where a test asks for it.
    explicit QuitDeadline(platform::Logger logger, End end = {}, double quitBound = kQuitBound);
    // A quit that went through in time: the deadline is off.
    ~QuitDeadline();
    QuitDeadline(const QuitDeadline&) = delete;
    QuitDeadline& operator=(const QuitDeadline&) = delete;

    // The process ends `seconds` from now, unless it ends before. An earlier deadline already
    // set stays. Its status is the latest one given (a later stage of the quit knows better how
    // it went); kUnfinishedStatus while none was.
    void arm(double seconds, std::optional<int> status = std::nullopt);
    // Async-signal-safe: arms the quit bound with kUnfinishedStatus on the instance that exists.
    static void armFromSignal() noexcept;
    // How far the quit got: `undone` says what it has still to do (said in the log line if the
    // deadline ends it); `windowsPutBack`: every window has been shown and sent back, or there
    // was none to put back.
    void note(std::string undone, bool windowsPutBack);
    double quitBound() const { return quitBound_; }

    // When the process is to end; none while no quit has begun.
    std::optional<Clock::time_point> due() const;
    int status() const;

private:
    void watch();
    void set(Clock::time_point when, std::optional<int> status);
    void armForSignal();

    platform::Logger logger_;
    End end_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> due_;
    int status_ = kUnfinishedStatus;
    double quitBound_ = kQuitBound;
    std::string undone_ = "the quit had not yet begun to put the windows back";
    bool windowsPutBack_ = false;
    bool graceGiven_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace arvelo
