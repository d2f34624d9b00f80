// SPDX-License-Identifier: MIT
// X11Accessibility: the Accessibility service on an X11 desktop run by an EWMH window manager.
// Elements are (process, client window); reads come from window properties and geometry in
// pipelined batches, writes are requests to the window manager; a read of a window that was
// just written waits until the manager has applied the write (AppliedWrites). Every wait is
// bounded by the request's messaging time-out. Safe from any thread.
#pragma once

#include "Platform/Accessibility.h"
#include "Platform/X11/AppliedWrites.h"
#include "Platform/X11/AttributeAnswers.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/EventHub.h"
#include "Platform/X11/ManagerTurnover.h"
#include "Platform/X11/WindowManagerInfo.h"
#include "Platform/X11/WindowManagerRequests.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform::x11 {

class X11Accessibility final : public Accessibility {
public:
    // `turnover`: the manager's changes of hands, followed on the event thread (null: none told).
    X11Accessibility(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events,
                     std::shared_ptr<ManagerTurnover> turnover = nullptr);

    // A window manager is running; while the X server does not answer in time, the last answer.
    bool isProcessTrusted() override;
    bool isProcessTrustedWithOptions(bool prompt) override;
    std::string windowManagerName() override;
    // Every X11 manager seen keeps a corner of a window beyond the screen in sight (openbox,
    // xfwm4, fluxbox) or puts the window back on screen (icewm, metacity, marco, mutter).
    bool offScreenWindowsStayInSight() override { return true; }

    AccessResult copyAttributeValue(const AccessElement& element, std::string_view attribute, double timeout) override;
    AccessError setAttributeValue(const AccessElement& element, std::string_view attribute, const AccessValue& value,
                                  double timeout) override;
    AccessSettable isAttributeSettable(const AccessElement& element, std::string_view attribute,
                                       double timeout) override;
    std::vector<AccessSettable> areAttributesSettable(const std::vector<AccessElement>& elements,
                                                      std::string_view attribute, double timeout) override;
    AccessError performAction(const AccessElement& element, std::string_view action, double timeout) override;
    AccessResult elementAtPosition(const AccessElement& application, arvelo::Point point, double timeout) override;

    bool windowNumberCallAvailable() override { return true; }
    std::uint32_t windowNumber(const AccessElement& element) override;

    AccessObserverResult createObserver(std::int32_t pid) override;

    // The fact cache's generation: it moves with every event that may change a kept fact and
    // with every write or action of this program. A window not followed yet has none.
    std::optional<std::uint64_t> changeStamp(const AccessElement& element) override;

    // By the window's WM_NORMAL_HINTS, applied to its client size inside the frame extents.
    std::optional<arvelo::Size> fittedSize(const AccessElement& element, arvelo::Size size, double timeout) override;
    // Moves when the root's _NET_SUPPORTING_WM_CHECK or _NET_SUPPORTED changes.
    std::uint64_t windowManagerGeneration() override { return manager_.generation(); }
    WindowManagerTurnover windowManagerTurnover() override;

    std::vector<AccessResult> copyMultipleAttributeValues(const AccessElement& element,
                                                          const std::vector<std::string>& attributes,
                                                          double timeout) override;
    std::vector<std::vector<AccessResult>> copyAttributeValues(const std::vector<AccessElement>& elements,
                                                               const std::vector<std::string>& attributes,
                                                               double timeout) override;
    // Every window's request is sent before any answer is waited for.
    std::vector<AccessError> setAttributeValues(const std::vector<AccessElement>& elements, std::string_view attribute,
                                                const std::vector<AccessValue>& values, double timeout) override;

private:
    DesktopContext context() const;
    // Reads what `needs` asks for about the given elements' windows.
    // `fresh`: the windows' facts come from the server, not from the cache (a write's check).
    // `afterFrames`: a window just written is read once the window manager has applied the
    // write; without it, the read leaves those answers to the next read that needs them.
    // `unapplied` gets the frames asked by the requests not seen applied.
    ClientTable read(const std::vector<AccessElement>& elements, const Needs& needs, Deadline deadline,
                     bool fresh = false, bool afterFrames = true,
                     std::map<xcb_window_t, arvelo::Rect>* unapplied = nullptr);
    // The requests of one write to one window of `table`, not sent yet; `prepared` is left
    // empty when there is nothing to send (the error says why). A frame write starts from
    // `unapplied`, the frame of the window's last request, when that was not seen applied, and
    // from the frame read otherwise.
    AccessError prepareWrite(const ClientTable& table, const AccessElement& element, std::string_view attribute,
                             const AccessValue& value, Deadline deadline, const std::optional<arvelo::Rect>& unapplied,
                             std::unique_ptr<WindowManagerTransaction>& prepared);
    // Asks again for the restores the window manager did not apply, of the windows it has
    // unmapped since, all together.
    void restoreAgainIfLost(const std::vector<AccessElement>& elements, Deadline deadline);
    // A frame write to a window in one of the manager's edge tiles (one maximised axis) whose
    // removal the manager answered by keeping the state: `axis`, the state it had, `frame` the
    // visible frame asked for.
    struct EdgeTileWrite {
        AccessElement element;
        xcb_atom_t axis = XCB_ATOM_NONE;
        arvelo::Rect frame;
    };
    // Takes the windows the manager still keeps in their edge tiles out of them, all together,
    // and asks for their frames again.
    void releaseKeptTiles(const std::vector<EdgeTileWrite>& writes, Deadline deadline);

    std::shared_ptr<Connection> connection_;
    std::shared_ptr<EventHub> events_;
    std::shared_ptr<ManagerTurnover> turnover_;
    WindowManagerInfo manager_;
    AppliedWrites writes_;
    std::atomic<bool> lastTrust_{false};
};

}  // namespace platform::x11
