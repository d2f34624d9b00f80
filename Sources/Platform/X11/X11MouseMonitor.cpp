// SPDX-License-Identifier: MIT
// X11MouseMonitor: raw events to mouse events (pointer queries, the own-window filter, drag
// coalescing) on the event thread, and the hand-over to the monitors on the main thread.
#include "Platform/X11/X11MouseMonitor.h"

#include "Platform/X11/Pending.h"
#include "Platform/X11/WindowFacts.h"

#include <unistd.h>

namespace platform::x11 {

namespace {
constexpr double kQueryTimeout = 0.25;
// A press and a release are where a drag starts and where it drops: their query of the pointer
// is waited for longer. The server answers it in order, after the motion that came before the
// button, so on a busy machine its late answer is still the place of the press or the release,
// where the place last seen may be a drag step or more behind.
constexpr double kButtonQueryTimeout = 2.0;
constexpr std::uint32_t kLeftButton = 1;
constexpr std::uint32_t kMiddleButton = 2;
constexpr std::uint32_t kRightButton = 3;
// Buttons 4 to 7 are the wheel's steps; 8 and later are further buttons.
constexpr std::uint32_t kFirstExtraButton = 8;

bool isOtherButton(std::uint32_t button) { return button == kMiddleButton || button >= kFirstExtraButton; }
// How far down from the root the own-window test looks: a window manager's frame, the
// client inside it, and a level of reparenting more.
constexpr int kOwnWindowDepth = 4;
}  // namespace

std::shared_ptr<X11MouseMonitor> X11MouseMonitor::make(std::shared_ptr<Connection> connection,
                                                       std::shared_ptr<RawInput> rawInput,
                                                       std::shared_ptr<Dispatcher> dispatch,
                                                       std::shared_ptr<PointerPlace> place) {
    if (!place) place = std::make_shared<PointerPlace>();
    std::shared_ptr<X11MouseMonitor> monitor(
        new X11MouseMonitor(std::move(connection), std::move(rawInput), std::move(dispatch), std::move(place)));
    monitor->observation_ = monitor->rawInput_->observe([weak = monitor->weak_from_this()](const RawInputEvent& e) {
        if (auto self = weak.lock()) self->observe(e);
    });
    return monitor;
}

X11MouseMonitor::X11MouseMonitor(std::shared_ptr<Connection> connection, std::shared_ptr<RawInput> rawInput,
                                 std::shared_ptr<Dispatcher> dispatch, std::shared_ptr<PointerPlace> place)
    : connection_(std::move(connection)),
      rawInput_(std::move(rawInput)),
      dispatch_(std::move(dispatch)),
      place_(std::move(place)),
      ownPid_(static_cast<std::int32_t>(getpid())) {}

std::uint64_t X11MouseMonitor::modifierFlags(std::uint32_t xMask) {
    std::uint64_t flags = 0;
    if (xMask & XCB_MOD_MASK_SHIFT) flags |= kEventShiftFlag;
    if (xMask & XCB_MOD_MASK_CONTROL) flags |= kEventControlFlag;
    if (xMask & XCB_MOD_MASK_1) flags |= kEventAltFlag;
    if (xMask & XCB_MOD_MASK_4) flags |= kEventSuperFlag;
    return flags;
}

void X11MouseMonitor::observe(const RawInputEvent& event) {
    switch (event.kind) {
        case RawInputEvent::Kind::motion:
            if (!leftDown_) {
                otherMotion();
                return;
            }
            rawMotionInPress_ = true;
            leftMotion(true);
            return;
        case RawInputEvent::Kind::buttonPress: {
            if (event.button == kRightButton) {
                rightDown_ = true;
                // Looked up only for a monitor that asks (the window map's outside press).
                if (!wanted(MouseEventType::rightMouseDown) || windowUnderPointer().own) return;
                if (auto e = pointerEvent(MouseEventType::rightMouseDown)) post(*e);
                return;
            }
            if (isOtherButton(event.button)) otherDown_ = true;
            if (event.button != kLeftButton) return;
            leftDown_ = true;
            const PressedWindow pressed = windowUnderPointer();
            ownSequence_ = pressed.own;
            pressedTopLevel_ = pressed.topLevel;
            rawMotionInPress_ = false;
            lastStepPlace_.reset();
            if (ownSequence_) return;
            if (auto e = pointerEvent(MouseEventType::leftMouseDown)) {
                lastStepPlace_ = e->location;
                if (pressed.client != XCB_WINDOW_NONE) {
                    e->windowNumber = pressed.client;
                    e->windowFrame = pressed.frame;
                }
                post(*e);
            }
            return;
        }
        case RawInputEvent::Kind::buttonRelease:
            if (event.button == kRightButton || isOtherButton(event.button)) {
                const bool right = event.button == kRightButton;
                (right ? rightDown_ : otherDown_) = false;
                const MouseEventType type = right ? MouseEventType::rightMouseUp : MouseEventType::otherMouseUp;
                if (wanted(type))
                    if (auto e = pointerEvent(type)) post(*e);
                return;
            }
            if (event.button != kLeftButton) return;
            leftDown_ = false;
            pressedTopLevel_ = XCB_WINDOW_NONE;
            if (ownSequence_) {
                ownSequence_ = false;
                return;
            }
            if (auto e = pointerEvent(MouseEventType::leftMouseUp)) post(*e);
            return;
        case RawInputEvent::Kind::pinchBegin:
        case RawInputEvent::Kind::pinchUpdate:
        case RawInputEvent::Kind::pinchEnd:
            pinch(event);
            return;
        case RawInputEvent::Kind::keyPress:
            return;
    }
}

void X11MouseMonitor::take(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    // The window pressed moved (heard through the root's SubstructureNotify). A window manager
    // moves it after the pointer, so where the pointer is now is where the drag has come. Raw
    // motion, where there is any, is followed alone: it comes first, and counting the window's
    // move too would tell each step twice.
    if (!leftDown_ || ownSequence_ || rawMotionInPress_ || pressedTopLevel_ == XCB_WINDOW_NONE ||
        notify.event != connection_->root() || notify.window != pressedTopLevel_)
        return;
    leftMotion(false);
}

void X11MouseMonitor::leftMotion(bool fromRawMotion) {
    // The common case, kept short: motion within a press on our own window, or while a drag
    // step still waits for the main thread.
    if (ownSequence_) return;
    if (dragStep_.load(std::memory_order_relaxed) != DragStep::none) {
        DragStep waiting = DragStep::waiting;
        dragStep_.compare_exchange_strong(waiting, DragStep::waitingStale);
        return;
    }
    auto e = pointerEvent(MouseEventType::leftMouseDragged);
    if (!e) return;
    // A window that moved while the pointer stayed (a restack, the manager's own placement) is
    // no step.
    if (!fromRawMotion && e->location && e->location == lastStepPlace_) return;
    lastStepPlace_ = e->location;
    dragStep_ = DragStep::waiting;
    post(*e);
}

void X11MouseMonitor::otherMotion() {
    const MouseEventType type = rightDown_   ? MouseEventType::rightMouseDragged
                                : otherDown_ ? MouseEventType::otherMouseDragged
                                             : MouseEventType::mouseMoved;
    if (!wanted(type) || movePending_.load(std::memory_order_relaxed)) return;
    if (auto e = pointerEvent(type)) {
        movePending_ = true;
        post(*e);
    }
}

std::optional<MouseEvent> X11MouseMonitor::pointerEvent(MouseEventType type) {
    const bool button = type == MouseEventType::leftMouseDown || type == MouseEventType::leftMouseUp ||
                        type == MouseEventType::rightMouseDown || type == MouseEventType::rightMouseUp ||
                        type == MouseEventType::otherMouseUp;
    auto pointer =
        connection_->await<xcb_query_pointer_reply_t>(xcb_query_pointer(connection_->xcb(), connection_->root()),
                                                      Deadline::in(button ? kButtonQueryTimeout : kQueryTimeout));
    MouseEvent event;
    event.type = type;
    if (!pointer) {
        // The server did not answer in time: the event still counts. A release or a step is
        // where the pointer was last seen (the drag's latest step, or the press), so a drop goes
        // where its preview last showed; a press may be far from there and carries no place.
        if (type != MouseEventType::leftMouseDown && type != MouseEventType::rightMouseDown) {
            event.location = place_->last();
            event.modifierFlags = lastModifiers_;
        }
        return event;
    }
    place_->seen(pointer->root_x, pointer->root_y);
    lastModifiers_ = modifierFlags(pointer->mask);
    event.location = arvelo::Point{double(pointer->root_x), double(pointer->root_y)};
    event.modifierFlags = lastModifiers_;
    return event;
}

X11MouseMonitor::PressedWindow X11MouseMonitor::windowUnderPointer() {
    const Deadline deadline = Deadline::in(kQueryTimeout);
    PressedWindow pressed = clientUnderPointer(deadline);
    if (pressed.client != XCB_WINDOW_NONE) pressed.frame = frameOf(pressed.client, deadline);
    return pressed;
}

X11MouseMonitor::PressedWindow X11MouseMonitor::clientUnderPointer(Deadline deadline) {
    xcb_connection_t* c = connection_->xcb();
    PressedWindow pressed;
    xcb_window_t window = connection_->root();
    for (int depth = 0; depth < kOwnWindowDepth; ++depth) {
        auto pointer = connection_->await<xcb_query_pointer_reply_t>(xcb_query_pointer(c, window), deadline);
        if (!pointer) return pressed;
        if (pointer->child == XCB_WINDOW_NONE) {
            // On a window manager's frame but outside the client (its title bar, a border): the
            // client is the one inside that frame, found now, while the frame is where the press
            // found it (the window list is read later, once the manager may have moved it).
            if (depth > 0) clientInside(pressed.topLevel, deadline, pressed);
            return pressed;
        }
        window = pointer->child;
        if (depth == 0) pressed.topLevel = window;
        // Asked together: whether this window is a client (WM_STATE) and whose (_NET_WM_PID).
        Pending stateAsked(*connection_, xcb_get_property(c, 0, window, connection_->atom(Atom::WmState),
                                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        Pending pidAsked(*connection_,
                         xcb_get_property(c, 0, window, connection_->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1));
        auto state = stateAsked.await(deadline);
        auto pid = pidAsked.await(deadline);
        const bool hasPid = pid && pid->format == 32 && xcb_get_property_value_length(pid.value.get()) >= 4;
        if (hasPid) {
            const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.value.get()));
            pressed.own = static_cast<std::int32_t>(value) == ownPid_;
        }
        if ((state && state->type != XCB_ATOM_NONE) || hasPid) {
            pressed.client = window;
            return pressed;
        }
    }
    return pressed;
}

std::optional<arvelo::Rect> X11MouseMonitor::frameOf(xcb_window_t client, Deadline deadline) {
    xcb_connection_t* c = connection_->xcb();
    Pending geometryAsked(*connection_, xcb_get_geometry(c, client));
    Pending placeAsked(*connection_, xcb_translate_coordinates(c, client, connection_->root(), 0, 0));
    const auto extentsOf = [&](xcb_atom_t atom) {
        return Pending(*connection_, xcb_get_property(c, 0, client, atom, XCB_ATOM_CARDINAL, 0, 4));
    };
    auto decorationsAsked = extentsOf(connection_->ewmh()->_NET_FRAME_EXTENTS);
    auto shadowAsked = extentsOf(connection_->atom(Atom::GtkFrameExtents));
    auto geometry = geometryAsked.await(deadline);
    auto place = placeAsked.await(deadline);
    if (!geometry || !place) return std::nullopt;
    // Measured as the window list measures a frame: the client with the manager's decorations
    // around it, less the shadow a client-side-decorated window draws inside its own area.
    WindowFacts facts;
    facts.client = arvelo::Rect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    const auto sides = [&](Reply<xcb_get_property_reply_t> reply) -> std::optional<FrameExtents> {
        if (!reply) return std::nullopt;
        if (reply->type == XCB_ATOM_NONE) return FrameExtents{};
        if (reply->format != 32 || xcb_get_property_value_length(reply.value.get()) < 16) return FrameExtents{};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.value.get()));
        return FrameExtents::fromProperty(std::vector<std::uint32_t>(values, values + 4));
    };
    const auto decorations = sides(decorationsAsked.await(deadline));
    const auto shadow = sides(shadowAsked.await(deadline));
    if (!decorations || !shadow) return std::nullopt;
    facts.extents = *decorations;
    facts.shadow = *shadow;
    return facts.frame();
}

void X11MouseMonitor::clientInside(xcb_window_t frame, Deadline deadline, PressedWindow& pressed) {
    xcb_connection_t* c = connection_->xcb();
    std::vector<xcb_window_t> level{frame};
    for (int depth = 1; depth < kOwnWindowDepth && !level.empty(); ++depth) {
        std::vector<Pending<xcb_query_tree_reply_t>> trees;
        for (const xcb_window_t window : level) trees.emplace_back(*connection_, xcb_query_tree(c, window));
        std::vector<xcb_window_t> children;
        for (auto& tree : trees) {
            auto reply = tree.await(deadline);
            if (!reply) return;
            const xcb_window_t* first = xcb_query_tree_children(reply.value.get());
            children.insert(children.end(), first, first + xcb_query_tree_children_length(reply.value.get()));
        }
        std::vector<Pending<xcb_get_property_reply_t>> states;
        for (const xcb_window_t child : children)
            states.emplace_back(*connection_, xcb_get_property(c, 0, child, connection_->atom(Atom::WmState),
                                                               XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        for (std::size_t i = 0; i < children.size(); ++i) {
            auto state = states[i].await(deadline);
            if (!state || state->type == XCB_ATOM_NONE) continue;
            pressed.client = children[i];
            return;
        }
        level = std::move(children);
    }
}

void X11MouseMonitor::pinch(const RawInputEvent& event) {
    MouseEvent e;
    e.type = MouseEventType::magnify;
    e.location = arvelo::Point{event.rootX, event.rootY};
    e.modifierFlags = modifierFlags(event.modifiers);
    switch (event.kind) {
        case RawInputEvent::Kind::pinchBegin:
            e.phase = GesturePhase::began;
            lastScale_ = event.scale;
            break;
        case RawInputEvent::Kind::pinchUpdate:
            e.phase = GesturePhase::changed;
            break;
        default:
            e.phase = event.cancelled ? GesturePhase::cancelled : GesturePhase::ended;
            break;
    }
    // A magnification is the change of scale since the previous step of the pinch.
    if (e.phase != GesturePhase::began) {
        e.magnification = event.scale - lastScale_;
        lastScale_ = event.scale;
    }
    post(e);
}

void X11MouseMonitor::post(MouseEvent event) {
    dispatch_->async([weak = weak_from_this(), event] {
        if (auto self = weak.lock()) self->deliver(event);
    });
}

void X11MouseMonitor::deliver(const MouseEvent& event) {
    if (event.type == MouseEventType::leftMouseDown) leftHeld_ = true;
    if (event.type == MouseEventType::leftMouseUp) leftHeld_ = false;
    if (event.type == MouseEventType::mouseMoved || event.type == MouseEventType::rightMouseDragged ||
        event.type == MouseEventType::otherMouseDragged)
        movePending_ = false;
    std::vector<std::shared_ptr<Monitor>> live;
    std::erase_if(monitors_, [](const std::weak_ptr<Monitor>& w) { return w.expired(); });
    updateWanted();
    for (const auto& weak : monitors_)
        if (auto monitor = weak.lock(); monitor && (monitor->mask & eventMask(event.type))) live.push_back(monitor);
    // A step that follows coalesced motion is told only while the press it belongs to is held:
    // its release, queued before it, ended the drag.
    const bool afterRelease = event.type == MouseEventType::leftMouseDragged && !event.location && !leftHeld_;
    if (!afterRelease)
        for (const auto& monitor : live) monitor->handler(event);
    if (event.type != MouseEventType::leftMouseDragged) return;
    // Motion that came while this step waited or was handled: one more step, positioned by its
    // receiver, queued like any other. No newer step can be queued before it: the event thread
    // queues one only once none waits, so the steps arrive in the order the pointer moved.
    DragStep waiting = DragStep::waiting;
    if (dragStep_.compare_exchange_strong(waiting, DragStep::none)) return;
    dragStep_ = DragStep::waiting;
    MouseEvent later = event;
    later.location.reset();
    post(later);
}

std::shared_ptr<void> X11MouseMonitor::addGlobalMonitor(std::uint64_t mask, Handler handler) {
    auto monitor = std::make_shared<Monitor>(Monitor{mask, std::move(handler)});
    monitors_.push_back(monitor);
    updateWanted();
    return monitor;
}

void X11MouseMonitor::updateWanted() {
    std::uint64_t mask = 0;
    for (const auto& weak : monitors_)
        if (auto monitor = weak.lock()) mask |= monitor->mask;
    wanted_ = mask;
}

}  // namespace platform::x11
