// SPDX-License-Identifier: MIT
// PressGrabLink.cpp: starting the helper, its socket pair, the reader thread and the reaping.
#include "Platform/X11/PressGrabLink.h"

#include "PressGrabMessage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform::x11 {

using pressgrab::Message;
using pressgrab::MessageKind;

std::string PressGrabLink::helperOfThisProgram(const std::string& name) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return helperOf(self, name);
}

std::string PressGrabLink::helperOf(const std::filesystem::path& program, const std::string& name) {
    // VOMIRA_HELPERS_FROM_PROGRAM: the private helpers' folder relative to the installed
    // program's (the build system's libexec folder, "vomira" in it).
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path installed = folder / VOMIRA_HELPERS_FROM_PROGRAM / name;
    if (::access(installed.c_str(), X_OK) == 0) return installed.lexically_normal().string();
    return (folder / name).string();
}

std::unique_ptr<PressGrabLink> PressGrabLink::start(const std::string& program, const std::string& display,
                                                    double timeout, Handlers handlers) {
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) return nullptr;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    const std::string timeoutText = std::to_string(std::max(1L, std::lround(timeout * 1000)));  // milliseconds
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(display.c_str()),
                            const_cast<char*>(timeoutText.c_str()), nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Killed when arvelo ends, whatever way; and out of arvelo's session and process group,
        // so the terminal's job control (Ctrl+Z, Ctrl+C) reaches arvelo alone.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(0);
        ::setsid();
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (pair[1] == pressgrab::kHelperSocket) {
            ::fcntl(pair[1], F_SETFD, 0);
        } else if (::dup2(pair[1], pressgrab::kHelperSocket) < 0) {
            ::_exit(127);
        }
        ::close_range(pressgrab::kHelperSocket + 1, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pair[1]);
    return std::unique_ptr<PressGrabLink>(new PressGrabLink(pair[0], pid, std::move(handlers)));
}

PressGrabLink::PressGrabLink(int socket, pid_t pid, Handlers handlers)
    : socket_(socket), pid_(pid), handlers_(std::move(handlers)) {
    reader_ = std::thread([this] { read(); });
}

PressGrabLink::~PressGrabLink() {
    // The helper's X connection closes with it, and the server drops its grabs and any frozen
    // press with the connection.
    closing_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    ::close(socket_);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
}

void PressGrabLink::read() {
    for (;;) {
        Message message;
        const ssize_t got = ::recv(socket_, &message, sizeof message, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (got != ssize_t(sizeof message)) continue;
        switch (message.kind) {
            case MessageKind::event: {
                // The wire event's 32 bytes; xcb's own copy adds the full sequence number after them.
                xcb_generic_event_t event{};
                static_assert(sizeof event >= sizeof message.event);
                std::memcpy(&event, message.event, sizeof message.event);
                if (handlers_.event) handlers_.event(event);
                break;
            }
            case MessageKind::timedOut:
                if (handlers_.timedOut) handlers_.timedOut(message.time);
                break;
            case MessageKind::held: {
                std::lock_guard lock(mutex_);
                held_ = std::pair(message.serial, message.gate);
                answered_.notify_all();
                break;
            }
            default:
                break;
        }
    }
    running_ = false;
    {
        std::lock_guard lock(mutex_);
        answered_.notify_all();
    }
    if (!closing_ && handlers_.gone) handlers_.gone();
}

bool PressGrabLink::send(const void* message, std::size_t size) {
    for (;;) {
        const ssize_t sent = ::send(socket_, message, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == ssize_t(size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

std::optional<std::uint8_t> PressGrabLink::setGate(std::uint8_t gate, double seconds) {
    std::unique_lock lock(mutex_);
    Message message;
    message.kind = MessageKind::gate;
    message.gate = gate;
    message.serial = ++serial_;
    if (!running_ || !send(&message, sizeof message)) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    const std::uint32_t serial = message.serial;
    answered_.wait_until(lock, deadline, [&] { return !running_ || (held_ && held_->first == serial); });
    if (!held_ || held_->first != serial) return std::nullopt;
    return held_->second;
}

void PressGrabLink::postGate(std::uint8_t gate) {
    std::lock_guard lock(mutex_);
    Message message;
    message.kind = MessageKind::gate;
    message.gate = gate;
    message.serial = ++serial_;
    (void)send(&message, sizeof message);
}

void PressGrabLink::verdict(xcb_timestamp_t time, bool keep) {
    Message message;
    message.kind = MessageKind::verdict;
    message.time = time;
    message.keep = keep ? 1 : 0;
    (void)send(&message, sizeof message);
}

}  // namespace platform::x11
