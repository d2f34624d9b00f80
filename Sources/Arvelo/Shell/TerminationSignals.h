// SPDX-License-Identifier: MIT
// TerminationSignals.h: turns SIGTERM, SIGINT and SIGHUP into events of the main loop. A
// handler that only writes the signal's number into a pipe replaces the default action (so the
// signal no longer kills the process); the main loop reads the pipe and runs onSignal there.
// The handler also arms the quit deadline (QuitDeadline), so the quit is bounded even when the
// main loop never gets to the pipe. Until the handler is there the signals are held blocked
// (holdUntilInstalled), so one that comes during the start waits for it instead of killing the
// process with its windows still arranged.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace arvelo {

class TerminationSignals {
public:
    // Blocks the signals in the calling thread, and so in every thread it makes from then on:
    // called first thing in main, before any thread exists, a signal that comes before the
    // handler is installed stays pending. The threads made meanwhile keep them blocked for
    // good, so the main thread alone takes them.
    static void holdUntilInstalled(std::initializer_list<int> signalNumbers);

    // Installs the handler for each signal, in the order given, then unblocks them in the
    // calling (main) thread, where a signal held since the start is taken at once. One
    // instance at a time. Should the handler not be installed, the signals keep their default
    // action, unblocked.
    TerminationSignals(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up (the signals keep their default).
    bool installed() const { return installed_; }

private:
    void install();
    void drain();

    std::function<void(int)> onSignal_;
    std::vector<int> signals_;
    int readFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace arvelo
