// SPDX-License-Identifier: MIT
// X11EventTap: the event tap on X11. Presses are observed through the XInput2 raw events (no
// grab). Only where the gate is open are presses held back, by synchronous passive button grabs
// on the root that the press-grab helper holds (PressGrabLink): such a press freezes the pointer
// until the main thread's verdict: ReplayPointer lets it through as if there had been no grab
// (the window manager's own grabs still take it), AsyncPointer keeps it, and then its release
// and the drags before it come to us alone. The helper, a process of its own, lets a press
// through when no verdict came within kDecisionTimeout, so no state of arvelo's process (busy,
// stopped, in a debugger) can leave the pointer frozen. A grab another client holds cannot be
// taken: the gate then stays shut for that part and the next setGate tries again. Without the
// helper presses are only observed.
#pragma once

#include "Platform/ClickCounter.h"
#include "Platform/Dispatch.h"
#include "Platform/EventTap.h"
#include "Platform/Log.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/PressGrabLink.h"
#include "Platform/X11/RawInput.h"

#include <xcb/xcb.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::x11 {

class X11EventTap final : public EventTap, public std::enable_shared_from_this<X11EventTap> {
public:
    // `pressGrabProgram`: the press-grab helper to start (arvelo-press-grab) for `display`
    // (empty: $DISPLAY). Call on the main thread.
    static std::shared_ptr<X11EventTap> make(std::shared_ptr<Connection> connection, std::shared_ptr<RawInput> rawInput,
                                             std::shared_ptr<Dispatcher> dispatch, std::string pressGrabProgram = {},
                                             std::string display = {});
    ~X11EventTap() override;

    std::shared_ptr<InstalledEventTap> install(Handler handler) override;
    double doubleClickInterval() const override;
    // The desktop's double-click interval (seconds) and distance (points).
    void setDoubleClick(double interval, double distance);

    // Where the tap says that the helper could not be started or went away.
    void setLogger(Logger logger);
    // The press-grab helper's process; 0 while none runs.
    pid_t pressGrabPid() const;

    // The X button of an event's button number and back (left 1, right 3, middle 2).
    static std::int64_t buttonNumber(std::uint32_t xButton);

private:
    class Installed;
    X11EventTap(std::shared_ptr<Connection> connection, std::shared_ptr<RawInput> rawInput,
                std::shared_ptr<Dispatcher> dispatch, std::string pressGrabProgram, std::string display);

    // Event thread.
    void observeRaw(const RawInputEvent& event);
    // The helper's reader thread: the core button and motion events of the grabs, and the
    // presses it let through without a verdict.
    void take(const xcb_generic_event_t& event);
    void timedOut(xcb_timestamp_t time);
    void helperGone();
    TapEvent pressEvent(std::uint32_t xButton, double x, double y, std::uint32_t state, xcb_timestamp_t time);
    // Main thread.
    void decide(const TapEvent& event, xcb_timestamp_t time);
    void deliver(const TapEvent& event);
    TapGate applyGate(const TapGate& gate);
    void ungrabAll();
    // A running helper, started anew when the one before went away.
    std::shared_ptr<PressGrabLink> link();
    // Any thread, under mutex_.
    void release(xcb_timestamp_t time, bool keep);

    std::shared_ptr<Connection> connection_;
    std::shared_ptr<RawInput> rawInput_;
    std::shared_ptr<Dispatcher> dispatch_;
    std::shared_ptr<void> observation_;
    const std::string pressGrabProgram_;
    const std::string display_;
    Logger logger_;
    bool helperMissingLogged_ = false;

    // Main thread only.
    std::weak_ptr<Installed> installed_;
    TapGate wanted_;          // the gate last asked for
    int helperRestarts_ = 0;  // after the helper went away by itself

    mutable std::mutex mutex_;
    std::shared_ptr<PressGrabLink> link_;  // the helper; replaced on the main thread only
    ClickCounter clicks_{0.4, 4};
    TapGate grabbed_;                        // what the server's grabs cover now
    std::optional<xcb_timestamp_t> frozen_;  // the press waiting for the main thread's verdict
    // The last press decided on the main thread, in case the helper let it through before the
    // verdict reached it.
    std::optional<std::pair<xcb_timestamp_t, TapEvent>> decided_;
    xcb_timestamp_t lastObserved_ = 0;  // the last press handed over as observed (raw)
    std::int64_t lastClickState_ = 1;
    // The drag step queued for the main thread and not yet told, while no release came since:
    // later motion of the same press only updates it.
    std::shared_ptr<TapEvent> waitingDrag_;
};

}  // namespace platform::x11
