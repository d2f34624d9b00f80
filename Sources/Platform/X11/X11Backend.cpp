// SPDX-License-Identifier: MIT
// X11Backend: wires the services to one connection and its event thread.
#include "Platform/X11/X11Backend.h"

#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11EventTap.h"
#include "Platform/X11/X11LiveCapture.h"
#include "Platform/X11/X11MouseMonitor.h"
#include "Platform/X11/X11Pointer.h"
#include "Platform/X11/X11ScreenCapture.h"
#include "Platform/X11/X11Screens.h"
#include "Platform/X11/X11SyncRequests.h"
#include "Platform/X11/X11VirtualDesktops.h"
#include "Platform/X11/X11WindowList.h"
#include "Platform/X11/X11Workspace.h"

namespace platform::x11 {

std::shared_ptr<X11Backend> X11Backend::connect(std::shared_ptr<Dispatcher> dispatch, const char* display) {
    return connect(std::move(dispatch), display, Options{});
}

std::shared_ptr<X11Backend> X11Backend::connect(std::shared_ptr<Dispatcher> dispatch, const char* display,
                                                Options options) {
    auto connection = Connection::open(display);
    if (!connection) return nullptr;
    std::shared_ptr<X11Backend> backend(new X11Backend(std::move(connection), std::move(dispatch), options));
    // The event tap's grabs are held by a helper of the program's (docs/input-tap.md).
    if (backend->rawInput_)
        backend->eventTap_ =
            X11EventTap::make(backend->connection_, backend->rawInput_, backend->dispatch_,
                              PressGrabLink::helperOfThisProgram("arvelo-press-grab"), display ? display : "");
    backend->liveCapture_ =
        std::make_shared<X11LiveCapture>(backend->connection_, backend->windowList_, backend->dispatch_,
                                         display ? std::optional<std::string>(display) : std::nullopt);
    // Last of the event batches' observers: a request is told after they took what came before it.
    backend->syncRequests_ = X11SyncRequests::open(backend->connection_, *backend->events_, backend->dispatch_);
    std::weak_ptr<X11Backend> weak = backend;
    backend->connection_->start(
        [events = backend->events_, raw = backend->rawInput_, capture = backend->screenCapture_,
         compositor = backend->compositorWatch_, turnover = backend->managerTurnover_, held = backend->heldButtons_,
         mouse = backend->mouseMonitor_](const xcb_generic_event_t& event) {
            // The manager's changes of hands first: a pass writing windows checks them.
            const std::uint64_t handsChanged = turnover->current().changes;
            turnover->take(event);
            events->take(event);
            // Drawing and a change of hands are news to a reader asleep, outside the batches.
            if (capture->take(event) || turnover->current().changes != handsChanged) events->tell();
            if (raw) raw->take(event);
            if (mouse) mouse->take(event);
            if (held && (event.response_type & 0x7f) == XCB_MAPPING_NOTIFY &&
                reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request == XCB_MAPPING_POINTER)
                held->mappingChanged(event.full_sequence);
            if (compositor) compositor->take(event);
        },
        [weak, dispatch = backend->dispatch_] {
            dispatch->async([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->inputRetry_.reset();
                self->connectionWasLost.notify();
            });
        });
    if (backend->rawInputAnswer() == RawInput::Answer::unknown) backend->askForRawInputAgain();
    return backend;
}

X11Backend::X11Backend(std::shared_ptr<Connection> connection, std::shared_ptr<Dispatcher> dispatch,
                       const Options& options)
    : connection_(std::move(connection)),
      dispatch_(std::move(dispatch)),
      events_(std::make_shared<EventHub>(dispatch_, connection_->randrEventBase(), connection_->root())),
      managerTurnover_(ManagerTurnover::open(connection_)),
      accessibility_(std::make_shared<X11Accessibility>(connection_, events_, managerTurnover_)),
      windowList_(std::make_shared<X11WindowList>(connection_, events_)),
      desktops_(std::make_shared<X11VirtualDesktops>(connection_, events_)),
      screens_(std::make_shared<X11Screens>(connection_, events_)),
      workspace_(std::make_shared<X11Workspace>(connection_, events_)),
      screenCapture_(std::make_shared<X11ScreenCapture>(connection_, windowList_)),
      rawInput_(std::make_shared<RawInput>(connection_)) {
    // Unanswered is not absent: the observation stays, silent until a later answer selects it.
    const RawInput::Answer answer = rawInput_->handshake(options.inputHandshakeTimeout);
    if (answer == RawInput::Answer::absent) rawInput_.reset();
    if (rawInput_) {
        heldButtons_ = std::make_shared<HeldButtons>();
        if (answer == RawInput::Answer::on)
            heldButtons_->selected(rawInput_->selectedAt());
        else
            heldButtons_->awaitSelection();
        heldObservation_ = rawInput_->observe([held = heldButtons_, events = events_](const RawInputEvent& event) {
            held->take(event);
            // A press or release is news to whoever waits for the button; motion is not.
            if (event.kind == RawInputEvent::Kind::buttonPress || event.kind == RawInputEvent::Kind::buttonRelease)
                events->noteNews();
        });
    }
    // The pointer's reads and the monitor's queries share where the pointer was last seen.
    const auto pointerPlace = std::make_shared<PointerPlace>();
    pointer_ = std::make_shared<X11Pointer>(connection_, heldButtons_, pointerPlace);
    if (rawInput_) mouseMonitor_ = X11MouseMonitor::make(connection_, rawInput_, dispatch_, pointerPlace);
    compositorWatch_ = CompositorWatch::open(connection_, dispatch_);
    windowIcons_ = std::make_shared<X11WindowIcons>(connection_, events_);
}

X11Backend::~X11Backend() { connection_->stop(); }

RawInput::Answer X11Backend::rawInputAnswer() const {
    return rawInput_ ? rawInput_->answer() : RawInput::Answer::absent;
}

void X11Backend::askForRawInputAgain() {
    inputRetry_ = HandshakeRetry::start(
        dispatch_,
        [raw = rawInput_, held = heldButtons_](double timeout) {
            const RawInput::Answer answer = raw->handshake(timeout);
            if (answer == RawInput::Answer::on) held->selected(raw->selectedAt());
            return answer;
        },
        [weak = weak_from_this()](RawInput::Answer answer) {
            auto self = weak.lock();
            if (!self) return;
            self->inputRetry_.reset();
            self->rawInputDidAnswer.notify(answer);
        });
}

void X11Backend::setCaptureLogger(Logger logger) { liveCapture_->setLogger(std::move(logger)); }

void X11Backend::fill(Services& services) const {
    services.accessibility = accessibility_;
    services.windowList = windowList_;
    services.desktops = desktops_;
    services.screens = screens_;
    services.workspace = workspace_;
    services.pointer = pointer_;
    services.screenCapture = screenCapture_;
    services.liveCapture = liveCapture_;
    services.mouseMonitor = mouseMonitor_;
    services.eventTap = eventTap_;
    services.syncRequests = syncRequests_;
}

}  // namespace platform::x11
