// SPDX-License-Identifier: MIT
// The mouse monitor's drag steps over a real X server: motion that comes while a step waits or
// is handled on the main thread is followed by one step at the pointer's newest place, after
// every step queued before it, so the last step told is where the pointer came to rest; no step
// follows the release. A drag made of warps (no raw motion) is followed through the moves of the
// window pressed, and a drag with raw motion is not told twice for them. A release the server
// does not answer in time (another client holds it grabbed) is told where the pointer was last
// seen, by the monitor or by the pointer's read that positioned a coalesced step. The raw events
// and the window's moves are given to the monitor by hand, the pointer is moved with warps, and
// the main queue is a virtual clock's.
#include "Platform/Sim/VirtualClock.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/RawInput.h"
#include "Platform/X11/X11MouseMonitor.h"
#include "Platform/X11/X11Pointer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::MouseEvent;
using platform::MouseEventType;
using platform::x11::RawInputEvent;

class X11MouseMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        connection = platform::x11::Connection::open(nullptr, 5.0, platform::x11::Connection::Events::none);
        ASSERT_TRUE(connection) << "no X server to run on (run under scripts/with-xvfb)";
        auto raw = platform::x11::RawInput::open(connection);
        ASSERT_TRUE(raw) << "the X server has no XInput 2.1";
        monitor = platform::x11::X11MouseMonitor::make(connection, raw, clock, place);
    }

    // Another client grabs the server: no request of ours is answered until it lets go.
    class ServerHeld {
    public:
        ServerHeld() : c_(xcb_connect(nullptr, nullptr)) {
            xcb_grab_server(c_);
            std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        }
        ~ServerHeld() {
            xcb_ungrab_server(c_);
            xcb_flush(c_);
            xcb_disconnect(c_);
        }
        ServerHeld(const ServerHeld&) = delete;
        ServerHeld& operator=(const ServerHeld&) = delete;

    private:
        xcb_connection_t* c_;
    };

    // Moves the pointer and waits until the server has done so.
    void warp(int x, int y) {
        xcb_connection_t* c = connection->xcb();
        xcb_warp_pointer(c, XCB_WINDOW_NONE, connection->root(), 0, 0, 0, 0, static_cast<std::int16_t>(x),
                         static_cast<std::int16_t>(y));
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    std::string pointer() {
        xcb_connection_t* c = connection->xcb();
        auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->root()), nullptr);
        std::string text = reply ? std::to_string(reply->root_x) + "," + std::to_string(reply->root_y) : "?";
        std::free(reply);
        return text;
    }
    // An event as the receiver is told it: its kind ("down", "up", else "step") and its place
    // (the pointer's, for a step that carries none).
    std::string describe(const MouseEvent& event) {
        const std::string place =
            event.location ? std::to_string(int(event.location->x)) + "," + std::to_string(int(event.location->y))
                           : pointer();
        return (event.type == MouseEventType::leftMouseDown ? "down "
                : event.type == MouseEventType::leftMouseUp ? "up "
                                                            : "step ") +
               place;
    }
    void raw(RawInputEvent::Kind kind) {
        RawInputEvent event;
        event.kind = kind;
        event.button = kind == RawInputEvent::Kind::motion ? 0 : 1;
        monitor->observe(event);
    }

    // A window of its own on the root, not managed (so the root's child is the window itself).
    xcb_window_t openWindow(int x, int y, int width, int height) {
        xcb_connection_t* c = connection->xcb();
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(), static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(c, window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return window;
    }
    // The root's word that `window` moved, as the backend's event thread hands it on.
    void moved(xcb_window_t window) {
        xcb_configure_notify_event_t notify{};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = connection->root();
        notify.window = window;
        monitor->take(reinterpret_cast<const xcb_generic_event_t&>(notify));
    }

    std::shared_ptr<platform::sim::VirtualClock> clock = std::make_shared<platform::sim::VirtualClock>();
    std::shared_ptr<platform::x11::PointerPlace> place = std::make_shared<platform::x11::PointerPlace>();
    std::shared_ptr<platform::x11::Connection> connection;
    std::shared_ptr<platform::x11::X11MouseMonitor> monitor;
};

TEST_F(X11MouseMonitorTest, MotionDuringAStepIsFollowedByOneStepAtTheNewestPlaceAndNoneAfterTheRelease) {
    // What the receiver is told: each event's kind and place (a step without one asks).
    std::vector<std::string> told;
    std::function<void()> whileFirstStep;
    const auto token = monitor->addGlobalMonitor(platform::kAllMouseEventsMask, [&](const MouseEvent& event) {
        told.push_back(describe(event));
        if (whileFirstStep) std::exchange(whileFirstStep, {})();
    });

    // The pointer moves twice while the first step is handled: as the event thread sees it, a
    // step is queued or being handled, so neither motion is asked about then.
    warp(100, 100);
    raw(RawInputEvent::Kind::buttonPress);
    clock->drain();
    raw(RawInputEvent::Kind::motion);
    whileFirstStep = [&] {
        warp(200, 200);
        raw(RawInputEvent::Kind::motion);
        warp(300, 300);
        raw(RawInputEvent::Kind::motion);
    };
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 100,100", "step 100,100", "step 300,300"}));

    // Motion while a step waits, then the release: the release ends it; nothing follows.
    told.clear();
    warp(400, 400);
    raw(RawInputEvent::Kind::motion);
    warp(500, 500);
    raw(RawInputEvent::Kind::motion);
    raw(RawInputEvent::Kind::buttonRelease);
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"step 400,400", "up 500,500"}));

    // The next drag is asked about at once again.
    told.clear();
    raw(RawInputEvent::Kind::buttonPress);
    warp(600, 600);
    raw(RawInputEvent::Kind::motion);
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 500,500", "step 600,600"}));
}

TEST_F(X11MouseMonitorTest, ADragOfWarpsIsFollowedThroughTheWindowsMovesAndARawDragIsNotToldTwice) {
    std::vector<std::string> told;
    const auto token = monitor->addGlobalMonitor(platform::kAllMouseEventsMask,
                                                 [&](const MouseEvent& event) { told.push_back(describe(event)); });
    const xcb_window_t window = openWindow(100, 100, 400, 300);

    // Warps only: each move of the window pressed is a step where the pointer then is; a move
    // that leaves the pointer where it was (a restack) is none; another window's move is none.
    warp(150, 150);
    raw(RawInputEvent::Kind::buttonPress);
    clock->drain();
    warp(200, 180);
    moved(window);
    clock->drain();
    moved(window);
    moved(connection->root());
    clock->drain();
    warp(260, 200);
    moved(window);
    raw(RawInputEvent::Kind::buttonRelease);
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 150,150", "step 200,180", "step 260,200", "up 260,200"}));

    // Raw motion: the window's moves that follow it tell nothing more.
    told.clear();
    raw(RawInputEvent::Kind::buttonPress);
    clock->drain();
    warp(300, 220);
    raw(RawInputEvent::Kind::motion);
    moved(window);
    clock->drain();
    warp(320, 240);
    moved(window);
    clock->drain();
    raw(RawInputEvent::Kind::buttonRelease);
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 260,200", "step 300,220", "up 320,240"}));
}

TEST_F(X11MouseMonitorTest, AReleaseTheServerDoesNotAnswerInTimeIsWhereThePointerWasLastSeen) {
    // Each event's kind and place as told, "?" for none (the server cannot be asked meanwhile).
    std::vector<std::string> told;
    const auto token = monitor->addGlobalMonitor(platform::kAllMouseEventsMask, [&](const MouseEvent& event) {
        const std::string place =
            event.location ? std::to_string(int(event.location->x)) + "," + std::to_string(int(event.location->y))
                           : "?";
        told.push_back((event.type == MouseEventType::leftMouseDown ? "down "
                        : event.type == MouseEventType::leftMouseUp ? "up "
                                                                    : "step ") +
                       place);
    });

    // Last seen at the drag's step.
    warp(100, 100);
    raw(RawInputEvent::Kind::buttonPress);
    clock->drain();
    warp(300, 200);
    raw(RawInputEvent::Kind::motion);
    clock->drain();
    {
        const ServerHeld held;
        raw(RawInputEvent::Kind::buttonRelease);
    }
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 100,100", "step 300,200", "up 300,200"}));

    // Last seen by the pointer's read that positioned a coalesced step (the monitor's own last
    // query was at the press); unanswered itself, that read is where the pointer was last seen
    // too (in the bottom-left-origin space).
    told.clear();
    platform::x11::X11Pointer pointer(connection, nullptr, place);
    warp(100, 100);
    raw(RawInputEvent::Kind::buttonPress);
    clock->drain();
    warp(400, 250);
    const arvelo::Point read = pointer.location();
    {
        const ServerHeld held;
        raw(RawInputEvent::Kind::buttonRelease);
        const arvelo::Point unanswered = pointer.location();
        EXPECT_EQ(unanswered.x, read.x);
        EXPECT_EQ(unanswered.y, read.y);
    }
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down 100,100", "up 400,250"}));

    // A press unanswered carries no place: the pointer may have gone far since it was last seen.
    told.clear();
    {
        const ServerHeld held;
        raw(RawInputEvent::Kind::buttonPress);
    }
    clock->drain();
    raw(RawInputEvent::Kind::buttonRelease);
    clock->drain();
    EXPECT_EQ(told, (std::vector<std::string>{"down ?", "up 400,250"}));
}

}  // namespace
