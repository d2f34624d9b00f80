// SPDX-License-Identifier: MIT
// PressGrabber.cpp: the helper's grabs, its poll loop and the messages to and from arvelo.
#include "PressGrabber.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::x11::pressgrab {

namespace {
constexpr std::uint16_t kGrabMask =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION;
// Caps Lock and Num Lock must not change what a grab covers.
constexpr std::array<std::uint16_t, 4> kLockVariants{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                     XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The buttons a press may be: left, middle, right, back and forward (not the wheel).
constexpr std::array<std::uint8_t, 5> kPressButtons{1, 2, 3, 8, 9};

bool isWheel(std::uint32_t xButton) { return xButton >= 4 && xButton <= 7; }

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

PressGrabber::PressGrabber(xcb_connection_t* connection, int socket, double timeout)
    : c_(connection),
      root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      socket_(socket),
      hold_(timeout) {}

int PressGrabber::run() {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            take(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(c_)) return 1;
        if (const auto step = hold_.expire(now())) release(*step);
        xcb_flush(c_);

        int wait = -1;
        if (const auto due = hold_.deadline()) wait = std::max(0, int(std::ceil((*due - now()) * 1000)));
        std::array<pollfd, 2> fds{pollfd{xcb_get_file_descriptor(c_), POLLIN, 0}, pollfd{socket_, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) return 1;
        if (fds[1].revents && !readMessages()) return 0;
    }
}

void PressGrabber::take(const xcb_generic_event_t& generic) {
    const std::uint8_t type = generic.response_type & 0x7f;
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE && type != XCB_MOTION_NOTIFY) return;
    // Press, release and motion events share their layout up to the event window.
    const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(generic);
    if (e.event != root_) return;
    if (type != XCB_MOTION_NOTIFY && isWheel(e.detail)) return;
    Message message;
    message.kind = MessageKind::event;
    std::memcpy(message.event, &generic, sizeof message.event);
    const bool sent = send(message);
    if (type == XCB_BUTTON_PRESS) {
        if (const auto step = hold_.pressed(e.time, now(), sent)) release(*step);
    }
}

bool PressGrabber::readMessages() {
    for (;;) {
        Message message;
        const ssize_t got = ::recv(socket_, &message, sizeof message, MSG_DONTWAIT);
        if (got == 0) return false;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got != ssize_t(sizeof message)) continue;
        hold_.heard();
        switch (message.kind) {
            case MessageKind::gate:
                applyGate(message.gate, message.serial);
                break;
            case MessageKind::verdict:
                if (const auto step = hold_.verdict(message.time, message.keep != 0)) release(*step);
                break;
            default:
                break;
        }
    }
}

void PressGrabber::applyGate(std::uint8_t gate, std::uint32_t serial) {
    // A grab of any modifier overrides the grabs of single combinations of the same button, and
    // its release releases them, so the whole set is laid anew.
    xcb_ungrab_button(c_, XCB_BUTTON_INDEX_ANY, root_, XCB_MOD_MASK_ANY);
    struct Asked {
        xcb_void_cookie_t cookie;
        std::uint8_t part;
    };
    std::vector<Asked> asked;
    auto grab = [&](std::uint8_t button, std::uint16_t modifiers, std::uint8_t part) {
        asked.push_back({xcb_grab_button_checked(c_, 0, root_, kGrabMask, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                                                 XCB_NONE, XCB_NONE, button, modifiers),
                         part});
    };
    if (gate & kAnyPress) {
        for (const std::uint8_t button : kPressButtons) grab(button, XCB_MOD_MASK_ANY, kAnyPress);
    } else if (gate & kLeft) {
        grab(1, XCB_MOD_MASK_ANY, kLeft);
    } else if (gate & kShiftLeft) {
        for (const std::uint16_t lock : kLockVariants) {
            grab(1, XCB_MOD_MASK_SHIFT | lock, kShiftLeft);
            grab(1, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | lock, kShiftLeft);
        }
    }
    std::uint8_t failed = 0;
    for (const Asked& a : asked) {
        if (xcb_generic_error_t* error = xcb_request_check(c_, a.cookie)) {
            failed |= a.part;
            std::free(error);
        }
    }
    std::uint8_t held = 0;
    if ((gate & kAnyPress) && !(failed & kAnyPress)) {
        held = gate;  // every press of every button is covered
    } else if (!(gate & kAnyPress) && (gate & kLeft) && !(failed & kLeft)) {
        held = std::uint8_t(gate & (kLeft | kShiftLeft));
    } else if (gate == kShiftLeft && !(failed & kShiftLeft)) {
        held = kShiftLeft;
    }
    // Part of it is held by another client: keep nothing half-grabbed.
    if (held == 0) xcb_ungrab_button(c_, XCB_BUTTON_INDEX_ANY, root_, XCB_MOD_MASK_ANY);
    xcb_flush(c_);
    Message answer;
    answer.kind = MessageKind::held;
    answer.gate = held;
    answer.serial = serial;
    (void)send(answer);
}

void PressGrabber::release(const PressHold::Step& step) {
    xcb_allow_events(c_, step.how == PressHold::Release::keep ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER,
                     step.time);
    xcb_flush(c_);
    if (step.unanswered) {
        Message notice;
        notice.kind = MessageKind::timedOut;
        notice.time = step.time;
        (void)send(notice);
    }
}

bool PressGrabber::send(const Message& message) {
    for (;;) {
        const ssize_t sent = ::send(socket_, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == ssize_t(sizeof message)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace platform::x11::pressgrab
