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
// the deadline ends the process. Before it ends the process, the deadline puts back itself what
// the quit had not confirmed back (the put-back the host gives it, see QuitPutBack: the windows
// the recovery file names, on an X connection of its own), on a thread of its own, for as long
// as the windows keep moving (the window manager still working through its requests: on a
// loaded machine it can be seconds behind) and at most kPutBackLongest, but never more than
// kPutBackBound past the last move seen; so whatever holds the main thread up, no window is
// left minimised or parked. The line says how far that got.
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
    // How long the put-back of a passed deadline is waited for past the start or the last
    // progress it told of, and at most in all.
    static constexpr double kPutBackBound = 5;
    static constexpr double kPutBackLongest = 30;
    // Puts back what the quit had not confirmed back, until `until` at the latest, saying how
    // far it got through `say` as it goes (the last thing said goes into the deadline's line;
    // nothing said: there was nothing to put back), and whether it saw progress since it last
    // said (windows that moved or showed). Runs on a thread of its own.
    using Say = std::function<void(std::string said, bool progress)>;
    using PutBack = std::function<void(Clock::time_point until, const Say& say)>;

    // `quitBound`: kQuitBound, or shorter where a test asks for it; the put-back's bounds likewise.
    explicit QuitDeadline(platform::Logger logger, End end = {}, double quitBound = kQuitBound,
                          double putBackBound = kPutBackBound, double putBackLongest = kPutBackLongest);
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
    // deadline ends it).
    void note(std::string undone);
    // What a passed deadline does before it ends the process; none: it ends it at once.
    // `prepare` runs on a thread of its own once a quit begins (a connection made while the quit
    // still has its bound to go, which on a starved X server can take seconds).
    void setPutBack(PutBack putBack, std::function<void()> prepare = {});
    double quitBound() const { return quitBound_; }

    // When the process is to end; none while no quit has begun.
    std::optional<Clock::time_point> due() const;
    int status() const;

private:
    void watch();
    void set(Clock::time_point when, std::optional<int> status);
    void armForSignal();
    // Runs the put-back, for at most kPutBackBound; answers what it said.
    std::string putBack(const PutBack& putBack) const;

    platform::Logger logger_;
    End end_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> due_;
    int status_ = kUnfinishedStatus;
    double quitBound_ = kQuitBound;
    double putBackBound_ = kPutBackBound;
    double putBackLongest_ = kPutBackLongest;
    std::string undone_ = "the quit had not yet begun to put the windows back";
    PutBack putBack_;
    std::function<void()> prepare_;
    bool prepared_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace arvelo
