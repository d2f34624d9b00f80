// SPDX-License-Identifier: MIT
// X11MouseMonitor: global mouse monitors over the XInput2 raw observation. Raw events carry
// no position, so each press, release and drag step asks the server where the pointer is and
// which modifiers are held (on the event thread, never on the main thread); motion while the
// left button is up costs nothing more than its decoding. A press on one of this program's
// own windows is not delivered, nor the drag and the release that follow it. Drag steps are
// coalesced: while one waits for the main thread or is handled there, later motion is not
// queried; once it has been handled, a step follows without a position (its receiver asks where
// the pointer is), so the last motion before a hold is never lost and the steps come in order.
// A pointer that moves without raw motion (warped: absolute XTest motion from remote-desktop
// servers and keyboard-driven mouse tools) is followed through the window it drags: while the
// left button is held, each move of the top-level window pressed (the frame the window manager
// moves under the pointer) counts as motion, until raw motion comes in that press. The right and
// other buttons' releases and drags and the pointer's moves are looked at only while a monitor
// asks for them, are coalesced the same way, and are delivered wherever they happen. A release
// or drag step whose query the server does not answer in time (a busy machine) still carries a
// place: where the pointer was last seen (PointerPlace, shared with the pointer's reads that
// position coalesced steps), so a drop keeps the destination its last step showed. A press so
// unanswered carries none: the place last seen may be from long before it.
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/MouseMonitor.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/PointerPlace.h"
#include "Platform/X11/RawInput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::x11 {

class X11MouseMonitor final : public MouseMonitor, public std::enable_shared_from_this<X11MouseMonitor> {
public:
    // `place` is shared with the pointer (X11Pointer); without one the monitor keeps its own.
    static std::shared_ptr<X11MouseMonitor> make(std::shared_ptr<Connection> connection,
                                                 std::shared_ptr<RawInput> rawInput,
                                                 std::shared_ptr<Dispatcher> dispatch,
                                                 std::shared_ptr<PointerPlace> place = nullptr);

    std::shared_ptr<void> addGlobalMonitor(std::uint64_t mask, Handler handler) override;
    bool deliversMagnify() const override { return rawInput_->deliversPinches(); }

    // Event thread: one raw event (public for the benchmark and the tests of the filter).
    void observe(const RawInputEvent& event);
    // Event thread: one event of the connection; the moves of the root's children are looked at.
    void take(const xcb_generic_event_t& event);

    // Modifier flags of an X key and button mask.
    static std::uint64_t modifierFlags(std::uint32_t xMask);

private:
    X11MouseMonitor(std::shared_ptr<Connection> connection, std::shared_ptr<RawInput> rawInput,
                    std::shared_ptr<Dispatcher> dispatch, std::shared_ptr<PointerPlace> place);

    struct Monitor {
        std::uint64_t mask;
        Handler handler;
    };

    // Event thread.
    std::optional<MouseEvent> pointerEvent(MouseEventType type);
    // The client window under the pointer (found through the window manager's frame) and its
    // frame, read as a press happens.
    struct PressedWindow {
        xcb_window_t topLevel = XCB_WINDOW_NONE;  // the root's child (a window manager's frame)
        xcb_window_t client = XCB_WINDOW_NONE;
        std::optional<arvelo::Rect> frame;
        bool own = false;  // a window of this program
    };
    PressedWindow windowUnderPointer();
    PressedWindow clientUnderPointer(Deadline deadline);
    // The client's frame as the window list measures it (the client, the manager's decorations
    // around it, less a client-side-decorated window's shadow); none when unanswered in time.
    std::optional<arvelo::Rect> frameOf(xcb_window_t client, Deadline deadline);
    // The client inside a top-level frame whose decoration (a title bar, a border) the pointer
    // is on: the first window with WM_STATE below it, looked for a level at a time.
    void clientInside(xcb_window_t frame, Deadline deadline, PressedWindow& pressed);
    void post(MouseEvent event);
    void pinch(const RawInputEvent& event);
    // Motion with the left button held: a drag step, or a mark on the one that waits.
    void leftMotion(bool fromRawMotion);
    // Motion with the left button up: a drag of the right or other button, or a move.
    void otherMotion();
    bool wanted(MouseEventType type) const { return (wanted_.load(std::memory_order_relaxed) & eventMask(type)) != 0; }
    // Main thread: the kinds some live monitor asks for, for the event thread.
    void updateWanted();
    // Main thread.
    void deliver(const MouseEvent& event);

    std::shared_ptr<Connection> connection_;
    std::shared_ptr<RawInput> rawInput_;
    std::shared_ptr<Dispatcher> dispatch_;
    std::shared_ptr<PointerPlace> place_;
    std::shared_ptr<void> observation_;
    std::int32_t ownPid_;

    // Event thread only.
    bool leftDown_ = false;
    bool ownSequence_ = false;  // the current press began on one of our own windows
    bool rightDown_ = false;
    bool otherDown_ = false;
    double lastScale_ = 1;
    // The top-level window under the pointer at the left press, whether raw motion came since,
    // and where the event thread last told a drag step (or the press) to be.
    xcb_window_t pressedTopLevel_ = XCB_WINDOW_NONE;
    bool rawMotionInPress_ = false;
    // The modifiers the last answered query found, for an event whose query went unanswered.
    std::uint64_t lastModifiers_ = 0;
    std::optional<arvelo::Point> lastStepPlace_;
    // Shared: whether a drag step is queued or being handled, and whether motion came since
    // it was queued that no step has followed yet. Only the event thread leaves `none`, and only
    // the main thread goes back to it.
    enum class DragStep { none, waiting, waitingStale };
    std::atomic<DragStep> dragStep_{DragStep::none};
    // Shared: a move, or a drag of the right or other button, posted and not yet delivered.
    std::atomic<bool> movePending_{false};
    // Shared: the kinds the live monitors ask for.
    std::atomic<std::uint64_t> wanted_{0};

    // Main thread only.
    std::vector<std::weak_ptr<Monitor>> monitors_;
    bool leftHeld_ = false;  // a left press was told and its release not yet
};

}  // namespace platform::x11
