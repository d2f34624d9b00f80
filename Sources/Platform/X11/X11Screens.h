// SPDX-License-Identifier: MIT
// X11Screens: the displays as the RandR monitors of the X screen, primary first, with visible
// frames that leave out docks and panels (the struts of every mapped window, client or not,
// within the window manager's work area), in the bottom-left-origin space. A read of the room
// the server does not answer in full in time leaves the room as last read in full (unknown is
// not gone: a panel's strut stays reserved). Reports changes of monitors and of the reserved
// room on the main thread.
#pragma once

#include "Platform/Screens.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/EventHub.h"
#include "Platform/X11/Monitors.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::x11 {

class X11Screens final : public Screens {
public:
    X11Screens(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events);
    std::vector<Screen> screens() override;

private:
    // The root's requests of a read of the room: sent before the clients' struts are read, so
    // both are answered in the same round trip.
    struct RoomAsked;
    RoomAsked askDesktopRoom();
    // Whether every part of the room was answered (a window gone meanwhile counts as answered).
    bool readDesktopRoom(RoomAsked& root, Deadline deadline, std::vector<Strut>& struts,
                         std::optional<arvelo::Rect>& workArea);

    std::shared_ptr<Connection> connection_;
    Subscription subscription_;
    // The screens last read, kept while the fact cache's room changes stand (struts, the work
    // area, the desktop, windows created, mapped or gone move them), the root's children's
    // map states and struts stand, and no monitor change came.
    std::mutex mutex_;
    std::optional<std::vector<Screen>> kept_;
    // The monitors last read, kept until a monitor change comes.
    std::optional<std::vector<Monitor>> keptMonitors_;
    std::uint64_t keptGeneration_ = 0;
    std::uint64_t keptChildChanges_ = 0;
    // The struts and the work area of the last read answered in full.
    struct KnownRoom {
        std::vector<Strut> struts;
        std::optional<arvelo::Rect> workArea;
    };
    std::optional<KnownRoom> knownRoom_;
    std::atomic<bool> monitorsChanged_{false};
};

}  // namespace platform::x11
