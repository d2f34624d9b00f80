// SPDX-License-Identifier: MIT
// PressGrabLink: arvelo's end of its press-grab helper (arvelo-press-grab, see PressGrabber.h).
// Starts the helper in a session of its own (a Ctrl+Z in arvelo's terminal or a SIGSTOP to
// arvelo does not stop it) that is killed when arvelo ends (PR_SET_PDEATHSIG) and ends by itself
// when arvelo's end of the socket closes. A reader thread hands the helper's events and
// time-outs to the handlers; the gate and the verdicts go the other way.
#pragma once

#include <sys/types.h>

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform::x11 {

class PressGrabLink {
public:
    struct Handlers {
        // Reader thread: a core button or motion event of the helper's grabs.
        std::function<void(const xcb_generic_event_t&)> event;
        // Reader thread: the press at this time went through without a verdict.
        std::function<void(xcb_timestamp_t)> timedOut;
        // Reader thread: the helper went away by itself (not called when the link is dropped).
        std::function<void()> gone;
    };

    // Starts `program` for `display` (empty: $DISPLAY) with presses waiting `timeout` seconds;
    // null when it cannot be started. Call it on a thread that lives as long as the program
    // (the main thread): the helper is killed when the thread that started it ends.
    static std::unique_ptr<PressGrabLink> start(const std::string& program, const std::string& display, double timeout,
                                                Handlers handlers);
    // Closes arvelo's end, stops the reader and reaps the helper (killed if it still runs).
    ~PressGrabLink();
    PressGrabLink(const PressGrabLink&) = delete;
    PressGrabLink& operator=(const PressGrabLink&) = delete;

    // Asks for the grabs of `gate` (PressGrabMessage.h's bits) and waits up to `seconds` for
    // the parts they cover; none when the helper did not answer in time or has gone.
    std::optional<std::uint8_t> setGate(std::uint8_t gate, double seconds);
    // Asks for the grabs of `gate` without waiting for the answer.
    void postGate(std::uint8_t gate);
    // The verdict on the press at `time`.
    void verdict(xcb_timestamp_t time, bool keep);
    // False once the helper has gone (ended, crashed, or never came up).
    bool running() const { return running_; }
    pid_t pid() const { return pid_; }

    // The helper program `name` of the running one (/proc/self/exe): installed, where private
    // helpers go (the libexec folder's "vomira", found from the program's own folder); else, as
    // in the build folder, beside the program.
    static std::string helperOfThisProgram(const std::string& name);
    // The same for the program at `program`.
    static std::string helperOf(const std::filesystem::path& program, const std::string& name);

private:
    PressGrabLink(int socket, pid_t pid, Handlers handlers);
    void read();
    bool send(const void* message, std::size_t size);

    int socket_;
    pid_t pid_;
    Handlers handlers_;
    std::atomic<bool> running_{true};
    std::atomic<bool> closing_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::uint32_t serial_ = 0;                                    // under mutex_
    std::optional<std::pair<std::uint32_t, std::uint8_t>> held_;  // the last answer, under mutex_
    std::thread reader_;
};

}  // namespace platform::x11
