// SPDX-License-Identifier: MIT
// X11EventTap: raw observation, the gate's button grabs (laid by the press-grab helper), and
// frozen presses decided on the main thread.
#include "Platform/X11/X11EventTap.h"

#include "Platform/X11/X11MouseMonitor.h"

#include "PressGrabMessage.h"

namespace platform::x11 {

namespace {
constexpr double kQueryTimeout = 0.25;
// How long the main thread waits for the helper's grabs.
constexpr double kGrabTimeout = 0.5;
// How often a helper that went away by itself is started again at once.
constexpr int kHelperRestarts = 5;

bool isWheel(std::uint32_t xButton) { return xButton >= 4 && xButton <= 7; }

std::uint8_t gateBits(const TapGate& gate) {
    return std::uint8_t((gate.anyPress ? pressgrab::kAnyPress : 0) | (gate.left ? pressgrab::kLeft : 0) |
                        (gate.shiftLeft ? pressgrab::kShiftLeft : 0));
}

TapGate gateOf(std::uint8_t bits) {
    TapGate gate;
    gate.anyPress = bits & pressgrab::kAnyPress;
    gate.left = bits & pressgrab::kLeft;
    gate.shiftLeft = bits & pressgrab::kShiftLeft;
    return gate;
}
}  // namespace

class X11EventTap::Installed final : public InstalledEventTap {
public:
    Installed(std::weak_ptr<X11EventTap> owner, Handler h) : owner_(std::move(owner)), handler(std::move(h)) {}
    ~Installed() override {
        if (const auto owner = owner_.lock()) {
            owner->ungrabAll();
            std::lock_guard lock(owner->mutex_);
            if (owner->frozen_) owner->release(*owner->frozen_, false);
            owner->frozen_.reset();
            owner->grabbed_ = {};
        }
    }
    void setGate(const TapGate& gate) override {
        if (const auto owner = owner_.lock()) owner->applyGate(gate);
    }
    TapGate gate() const override {
        const auto owner = owner_.lock();
        if (!owner) return {};
        std::lock_guard lock(owner->mutex_);
        return owner->grabbed_;
    }
    void enable() override {}

    std::weak_ptr<X11EventTap> owner_;
    Handler handler;
};

std::shared_ptr<X11EventTap> X11EventTap::make(std::shared_ptr<Connection> connection,
                                               std::shared_ptr<RawInput> rawInput, std::shared_ptr<Dispatcher> dispatch,
                                               std::string pressGrabProgram, std::string display) {
    if (!rawInput) return nullptr;
    std::shared_ptr<X11EventTap> tap(new X11EventTap(std::move(connection), std::move(rawInput), std::move(dispatch),
                                                     std::move(pressGrabProgram), std::move(display)));
    tap->observation_ = tap->rawInput_->observe([weak = tap->weak_from_this()](const RawInputEvent& e) {
        if (auto self = weak.lock()) self->observeRaw(e);
    });
    return tap;
}

X11EventTap::X11EventTap(std::shared_ptr<Connection> connection, std::shared_ptr<RawInput> rawInput,
                         std::shared_ptr<Dispatcher> dispatch, std::string pressGrabProgram, std::string display)
    : connection_(std::move(connection)),
      rawInput_(std::move(rawInput)),
      dispatch_(std::move(dispatch)),
      pressGrabProgram_(std::move(pressGrabProgram)),
      display_(std::move(display)) {}

X11EventTap::~X11EventTap() {
    // The helper's reader thread calls into this tap: it ends before anything else goes.
    std::shared_ptr<PressGrabLink> link;
    {
        std::lock_guard lock(mutex_);
        link = std::move(link_);
    }
    link.reset();
}

void X11EventTap::setLogger(Logger logger) { logger_ = std::move(logger); }

pid_t X11EventTap::pressGrabPid() const {
    std::lock_guard lock(mutex_);
    return link_ && link_->running() ? link_->pid() : 0;
}

std::shared_ptr<PressGrabLink> X11EventTap::link() {
    std::shared_ptr<PressGrabLink> gone;
    {
        std::lock_guard lock(mutex_);
        if (link_ && link_->running()) return link_;
        gone = std::move(link_);
    }
    if (gone) {
        logger_.info("The press helper ended; it is started again");
        gone.reset();  // joins its reader, which may be waiting for mutex_
    }
    PressGrabLink::Handlers handlers;
    handlers.event = [this](const xcb_generic_event_t& event) { take(event); };
    handlers.timedOut = [this](xcb_timestamp_t time) { timedOut(time); };
    handlers.gone = [this] { helperGone(); };
    std::shared_ptr<PressGrabLink> started =
        PressGrabLink::start(pressGrabProgram_, display_, kDecisionTimeout, std::move(handlers));
    if (!started && !helperMissingLogged_) {
        helperMissingLogged_ = true;
        logger_.error("The press helper " +
                      (pressGrabProgram_.empty() ? std::string("arvelo-press-grab") : pressGrabProgram_) +
                      " cannot be started: the canvas's event tap only observes presses (no framing, no title-strip "
                      "double clicks)");
    }
    std::lock_guard lock(mutex_);
    link_ = started;
    return started;
}

std::shared_ptr<InstalledEventTap> X11EventTap::install(Handler handler) {
    if (!installed_.expired()) return nullptr;
    auto installed = std::make_shared<Installed>(weak_from_this(), std::move(handler));
    installed_ = installed;
    return installed;
}

double X11EventTap::doubleClickInterval() const {
    std::lock_guard lock(mutex_);
    return clicks_.interval();
}

void X11EventTap::setDoubleClick(double interval, double distance) {
    std::lock_guard lock(mutex_);
    clicks_ = ClickCounter(interval, distance);
}

std::int64_t X11EventTap::buttonNumber(std::uint32_t xButton) {
    switch (xButton) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 1;
        default:
            return std::int64_t(xButton) - 1;
    }
}

// ---- The gate (main thread)

void X11EventTap::ungrabAll() {
    std::shared_ptr<PressGrabLink> link;
    {
        std::lock_guard lock(mutex_);
        link = link_;
    }
    if (link) link->postGate(0);
    wanted_ = {};
}

TapGate X11EventTap::applyGate(const TapGate& gate) {
    wanted_ = gate;
    {
        std::lock_guard lock(mutex_);
        if (grabbed_ == gate) return gate;
    }
    TapGate held;
    if (const auto helper = link()) {
        if (const auto bits = helper->setGate(gateBits(gate), kGrabTimeout)) held = gateOf(*bits);
    }
    std::lock_guard lock(mutex_);
    grabbed_ = held;
    return held;
}

// ---- Events (event thread)

TapEvent X11EventTap::pressEvent(std::uint32_t xButton, double x, double y, std::uint32_t state, xcb_timestamp_t time) {
    TapEvent event;
    event.button = buttonNumber(xButton);
    event.type = pressType(event.button);
    event.location = {x, y};
    event.modifierFlags = X11MouseMonitor::modifierFlags(state);
    event.clickState = lastClickState_ = clicks_.press(event.button, event.location, time / 1000.0);
    return event;
}

void X11EventTap::observeRaw(const RawInputEvent& raw) {
    if (raw.kind != RawInputEvent::Kind::buttonPress || isWheel(raw.button)) return;
    auto pointer = connection_->await<xcb_query_pointer_reply_t>(
        xcb_query_pointer(connection_->xcb(), connection_->root()), Deadline::in(kQueryTimeout));
    if (!pointer) return;
    TapEvent event;
    {
        std::lock_guard lock(mutex_);
        TapEvent probe;
        probe.button = buttonNumber(raw.button);
        probe.modifierFlags = X11MouseMonitor::modifierFlags(pointer->mask);
        // A grabbed press comes again as a core event and is decided there.
        if (grabbed_.covers(probe)) return;
        event = pressEvent(raw.button, pointer->root_x, pointer->root_y, pointer->mask, raw.time);
        lastObserved_ = raw.time;
    }
    dispatch_->async([weak = weak_from_this(), event] {
        if (auto self = weak.lock()) self->deliver(event);
    });
}

void X11EventTap::take(const xcb_generic_event_t& generic) {
    const std::uint8_t type = generic.response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(generic);
        if (e.event != connection_->root() || isWheel(e.detail)) return;
        TapEvent event;
        {
            std::lock_guard lock(mutex_);
            if (e.time == lastObserved_) {
                // Already handed over as observed (the grab came just after it): let it go.
                release(e.time, false);
                return;
            }
            event = pressEvent(e.detail, e.root_x, e.root_y, e.state, e.time);
            frozen_ = e.time;
        }
        dispatch_->async([weak = weak_from_this(), event, time = e.time] {
            if (auto self = weak.lock()) self->decide(event, time);
        });
    } else if (type == XCB_BUTTON_RELEASE) {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(generic);
        if (e.event != connection_->root() || isWheel(e.detail)) return;
        TapEvent event;
        event.button = buttonNumber(e.detail);
        event.type = releaseType(event.button);
        event.location = {double(e.root_x), double(e.root_y)};
        event.modifierFlags = X11MouseMonitor::modifierFlags(e.state);
        {
            std::lock_guard lock(mutex_);
            event.clickState = lastClickState_;
            waitingDrag_.reset();
        }
        dispatch_->async([weak = weak_from_this(), event] {
            if (auto self = weak.lock()) self->deliver(event);
        });
    } else if (type == XCB_MOTION_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(generic);
        if (e.event != connection_->root() || !(e.state & XCB_BUTTON_MASK_1)) return;
        TapEvent event;
        event.type = TapEventType::leftMouseDragged;
        event.location = {double(e.root_x), double(e.root_y)};
        event.modifierFlags = X11MouseMonitor::modifierFlags(e.state);
        // One drag step waits for the main thread at a time, and tells the newest motion that
        // came before it was told; a release closes it, so the next press's motion waits apart.
        std::shared_ptr<TapEvent> step;
        {
            std::lock_guard lock(mutex_);
            if (waitingDrag_) {
                *waitingDrag_ = event;
                return;
            }
            step = waitingDrag_ = std::make_shared<TapEvent>(event);
        }
        dispatch_->async([weak = weak_from_this(), step] {
            auto self = weak.lock();
            if (!self) return;
            TapEvent newest;
            {
                std::lock_guard lock(self->mutex_);
                newest = *step;
                if (self->waitingDrag_ == step) self->waitingDrag_.reset();
            }
            self->deliver(newest);
        });
    }
}

void X11EventTap::timedOut(xcb_timestamp_t time) {
    TapEvent notice;
    {
        std::lock_guard lock(mutex_);
        if (frozen_ && *frozen_ == time) {
            // Not decided yet: the verdict finds the press gone and tells the handler.
            frozen_.reset();
            return;
        }
        if (!decided_ || decided_->first != time) return;
        notice = decided_->second;
        decided_.reset();
    }
    // Decided, but the verdict came after the helper had let the press through.
    notice.type = TapEventType::tapDisabledByTimeout;
    dispatch_->async([weak = weak_from_this(), notice] {
        if (auto self = weak.lock()) self->deliver(notice);
    });
}

void X11EventTap::helperGone() {
    {
        // Its grabs went with its X connection, and so did a press it held.
        std::lock_guard lock(mutex_);
        grabbed_ = {};
        frozen_.reset();
    }
    // A new helper takes the gate's grabs again; one that keeps failing waits for a new gate.
    dispatch_->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || self->installed_.expired() || self->wanted_ == TapGate{}) return;
        if (++self->helperRestarts_ > kHelperRestarts) return;
        (void)self->applyGate(self->wanted_);
    });
}

void X11EventTap::release(xcb_timestamp_t time, bool keep) {
    if (link_) link_->verdict(time, keep);
}

// ---- Verdicts (main thread)

void X11EventTap::deliver(const TapEvent& event) {
    if (const auto installed = installed_.lock()) (void)installed->handler(event);
}

void X11EventTap::decide(const TapEvent& event, xcb_timestamp_t time) {
    const auto installed = installed_.lock();
    const TapVerdict verdict = installed ? installed->handler(event) : TapVerdict::pass;
    bool late = false;
    {
        std::lock_guard lock(mutex_);
        if (frozen_ && *frozen_ == time) {
            release(time, verdict == TapVerdict::swallow);
            frozen_.reset();
            decided_ = std::pair(time, event);
        } else {
            late = true;
        }
    }
    if (late && installed) {
        // The helper let the press through before this verdict.
        TapEvent notice = event;
        notice.type = TapEventType::tapDisabledByTimeout;
        (void)installed->handler(notice);
    }
}

}  // namespace platform::x11
