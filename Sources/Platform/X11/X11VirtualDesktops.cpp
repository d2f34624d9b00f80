// SPDX-License-Identifier: MIT
// X11VirtualDesktops: _NET_CURRENT_DESKTOP and _NET_WM_DESKTOP, counted from 1.
#include "Platform/X11/X11VirtualDesktops.h"

#include "Platform/X11/ClientTable.h"
#include "Platform/X11/Monitors.h"

#include <algorithm>

namespace platform::x11 {

namespace {
constexpr double kReadTimeout = 0.25;
constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFF;
// How long a desktop change is waited for.
constexpr double kChangeTimeout = 0.25;
}  // namespace

X11VirtualDesktops::X11VirtualDesktops(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events)
    : connection_(std::move(connection)) {
    subscription_ = events->didReceive.connect([this](const std::vector<EventRecord>& batch) {
        if (std::any_of(batch.begin(), batch.end(),
                        [](const EventRecord& r) { return r.kind == EventRecord::Kind::screenChange; }))
            monitorsChanged_ = true;
    });
}

DesktopID X11VirtualDesktops::currentDesktop(std::uint32_t screenNumber) {
    const Deadline deadline = Deadline::in(kReadTimeout);
    FactBatch batch(*connection_, rootfact::kDesktops, {}, 0);
    if (!monitors_ || monitorsChanged_ || connection_->broken()) {
        monitorsChanged_ = false;
        const auto monitors = readMonitors(*connection_, deadline);
        // An unanswered read (no monitor at all) keeps the monitors read before and is asked
        // again next time.
        if (!monitors.empty()) {
            monitors_.emplace();
            for (const Monitor& m : monitors) monitors_->insert(m.nameAtom);
        } else {
            monitorsChanged_ = true;
        }
    }
    const bool known = monitors_ && monitors_->contains(screenNumber);
    const auto& root = batch.root(deadline);
    // A read that timed out says nothing of a desktop switch: the last desktop read stands.
    if (root.answered) lastDesktop_ = root.currentDesktop;
    if (!known || !lastDesktop_) return 0;
    return DesktopID{*lastDesktop_} + 1;
}

std::set<DesktopID> X11VirtualDesktops::desktopsOfWindow(std::uint32_t windowNumber) {
    if (windowNumber == 0) return {};
    const std::uint64_t generation = connection_->cache().generation();
    {
        std::lock_guard lock(desktopsMutex_);
        if (generation != desktopsGeneration_) {
            desktops_.clear();
            desktopsGeneration_ = generation;
        }
        if (const auto known = desktops_.find(windowNumber); known != desktops_.end()) return known->second;
    }
    const ClientTable table = ClientTable::readSome(*connection_, rootfact::kDesktops, {windowNumber}, fact::kDesktop,
                                                    Deadline::in(kReadTimeout));
    std::set<DesktopID> desktops;
    const WindowFacts* facts = table.find(windowNumber);
    if (facts && table.isClient(windowNumber) && facts->desktop) {
        if (*facts->desktop != kEveryDesktop) {
            desktops.insert(DesktopID{*facts->desktop} + 1);
        } else {
            for (std::uint32_t d = 0; d < table.root.numberOfDesktops; ++d) desktops.insert(DesktopID{d} + 1);
        }
    }
    // Kept only when read wholly under the generation it is filed under.
    if (table.answered && !connection_->closing(windowNumber)) {
        std::lock_guard lock(desktopsMutex_);
        if (desktopsGeneration_ == generation && connection_->cache().generation() == generation)
            desktops_[windowNumber] = desktops;
    }
    return desktops;
}

bool X11VirtualDesktops::moveWindow(std::uint32_t windowNumber, DesktopID desktop) {
    if (windowNumber == 0 || desktop == 0 || connection_->broken()) return false;
    bool taken = false;
    {
        Connection::PropertyWatch watch(*connection_, windowNumber, connection_->ewmh()->_NET_WM_DESKTOP);
        xcb_ewmh_request_change_wm_desktop(connection_->ewmh(), connection_->screenNumber(), windowNumber,
                                           static_cast<std::uint32_t>(desktop - 1), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        taken = watch.waitForCount(1, Deadline::in(kChangeTimeout));
    }
    std::lock_guard lock(desktopsMutex_);
    desktops_.erase(windowNumber);
    return taken;
}

bool X11VirtualDesktops::showDesktop(std::uint32_t /*screenNumber*/, DesktopID desktop) {
    // Every monitor shows the one current desktop.
    if (desktop == 0 || connection_->broken()) return false;
    Connection::PropertyWatch watch(*connection_, connection_->root(), connection_->ewmh()->_NET_CURRENT_DESKTOP);
    xcb_ewmh_request_change_current_desktop(connection_->ewmh(), connection_->screenNumber(),
                                            static_cast<std::uint32_t>(desktop - 1), XCB_CURRENT_TIME);
    const bool taken = watch.waitForCount(1, Deadline::in(kChangeTimeout));
    if (taken) lastDesktop_ = static_cast<std::uint32_t>(desktop - 1);
    return taken;
}

}  // namespace platform::x11
