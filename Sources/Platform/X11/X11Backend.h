// SPDX-License-Identifier: MIT
// X11Backend: the platform services of a real X11 desktop run by an EWMH window manager, over
// one connection to the X server: Accessibility, the window list, desktops, screens, running
// applications, the pointer, global mouse monitors (when the server has XInput2) and
// screen-capture access. Chosen once at start-up. An XInput2 handshake the server leaves
// unanswered at the start is asked again until it answers; the mouse monitor and the event tap
// are there meanwhile and hear the raw events from the moment they are selected.
#pragma once

#include "Platform/Services.h"
#include "Platform/Signal.h"
#include "Platform/X11/CompositorWatch.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/EventHub.h"
#include "Platform/X11/HandshakeRetry.h"
#include "Platform/X11/HeldButtons.h"
#include "Platform/X11/ManagerTurnover.h"
#include "Platform/X11/RawInput.h"
#include "Platform/X11/X11WindowIcons.h"
#include "Platform/X11/X11WindowList.h"

#include <functional>
#include <memory>

namespace platform::x11 {

class X11EventTap;
class X11LiveCapture;
class X11MouseMonitor;
class X11ScreenCapture;
class X11SyncRequests;

class X11Backend : public std::enable_shared_from_this<X11Backend> {
public:
    struct Options {
        // How long the start waits for the XInput2 handshake's answer before asking again
        // later; none at all when not above 0 (a test's late answer).
        double inputHandshakeTimeout = 1.0;
    };

    // Connects to `display` (nullptr: $DISPLAY); null when there is no X server to talk to.
    // `dispatch` is the main-thread scheduler notifications are delivered through.
    static std::shared_ptr<X11Backend> connect(std::shared_ptr<Dispatcher> dispatch, const char* display = nullptr);
    static std::shared_ptr<X11Backend> connect(std::shared_ptr<Dispatcher> dispatch, const char* display,
                                               Options options);
    // Ends the connection's event thread: the services still filled elsewhere keep working
    // requests but hear no more events. The thread's callbacks hold parts that hold the
    // connection: without this, the connection and its thread would outlive everything.
    ~X11Backend();
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Puts this backend's services into the bundle; the rest of it is the caller's.
    void fill(Services& services) const;
    // Where live captures say how they draw pins.
    void setCaptureLogger(Logger logger);

    Connection& connection() { return *connection_; }
    // The XInput2 raw observation of the pointer on the root, shared by every global observer
    // of the mouse; null when the server said at the start that it has no XInput 2.1 (then
    // there is no mouse monitor).
    const std::shared_ptr<RawInput>& rawInput() const { return rawInput_; }
    // What the XInput2 handshake has found so far (absent without a raw observation). Main thread.
    RawInput::Answer rawInputAnswer() const;
    // The event tap; null without XInput2, like the mouse monitor.
    const std::shared_ptr<X11EventTap>& eventTap() const { return eventTap_; }
    // Whether a compositing manager runs, followed as it starts and stops; null without XFixes.
    const std::shared_ptr<CompositorWatch>& compositorWatch() const { return compositorWatch_; }
    // Windows' own icons (_NET_WM_ICON), kept per window; main thread.
    const std::shared_ptr<X11WindowIcons>& windowIcons() const { return windowIcons_; }

    // Told once, on the main thread, when the connection to the X server is lost. Requests
    // fail from then on (cannot complete); the program is expected to end.
    Signal<> connectionWasLost;
    // Told once, on the main thread, when an XInput2 handshake left unanswered at the start
    // is answered (on: the raw events flow from now on; absent: they never will).
    Signal<RawInput::Answer> rawInputDidAnswer;

private:
    X11Backend(std::shared_ptr<Connection> connection, std::shared_ptr<Dispatcher> dispatch, const Options& options);
    // Asks the XInput2 handshake again until the server answers (main thread).
    void askForRawInputAgain();

    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Dispatcher> dispatch_;
    std::shared_ptr<EventHub> events_;
    std::shared_ptr<ManagerTurnover> managerTurnover_;
    std::shared_ptr<Accessibility> accessibility_;
    std::shared_ptr<X11WindowList> windowList_;
    std::shared_ptr<VirtualDesktops> desktops_;
    std::shared_ptr<Screens> screens_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<Pointer> pointer_;
    std::shared_ptr<X11ScreenCapture> screenCapture_;
    std::shared_ptr<X11LiveCapture> liveCapture_;
    std::shared_ptr<RawInput> rawInput_;
    // The buttons held, from the raw events (null without XInput2), and their observation.
    std::shared_ptr<HeldButtons> heldButtons_;
    std::shared_ptr<void> heldObservation_;
    std::shared_ptr<X11MouseMonitor> mouseMonitor_;
    std::shared_ptr<X11EventTap> eventTap_;
    std::shared_ptr<CompositorWatch> compositorWatch_;
    std::shared_ptr<X11WindowIcons> windowIcons_;
    std::shared_ptr<X11SyncRequests> syncRequests_;
    std::shared_ptr<HandshakeRetry> inputRetry_;
};

}  // namespace platform::x11
