// SPDX-License-Identifier: MIT
// ManagerTurnover.cpp: the window manager's selection and the root's properties followed.
#include "Platform/X11/ManagerTurnover.h"

#include "Platform/X11/CompositorWatch.h"

#include <xcb/xfixes.h>

namespace platform::x11 {

namespace {
constexpr double kReplyTimeout = 0.25;
}

void TurnoverState::ownerRead(bool owned) {
    owned_ = owned;
    ownerSeen_ = ownerSeen_ || owned;
}

void TurnoverState::ownerChanged(bool owned) {
    ++changes_;
    ownerRead(owned);
    listed_ = false;
}

void TurnoverState::checkChanged() {
    ++changes_;
    listed_ = false;
}

void TurnoverState::clientsListed() { listed_ = true; }

WindowManagerTurnover TurnoverState::turnover() const { return {changes_, listed_ && (owned_ || !ownerSeen_)}; }

std::shared_ptr<ManagerTurnover> ManagerTurnover::open(std::shared_ptr<Connection> connection) {
    xcb_connection_t* c = connection->xcb();
    const xcb_ewmh_connection_t& e = *connection->ewmh();
    std::uint8_t eventBase = 0;
    xcb_atom_t selection = XCB_ATOM_NONE;
    std::optional<bool> owned;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    const Deadline deadline = Deadline::in(kReplyTimeout);
    if (extension && extension->present) {
        const auto version = connection->await<xcb_xfixes_query_version_reply_t>(
            xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), deadline);
        if (version && version->major_version >= 1) {
            eventBase = extension->first_event;
            selection = connection->atom(Atom::ManagerSelection);
            xcb_xfixes_select_selection_input(c, connection->root(), selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            // Asked after selecting: an owner that came in between is in this answer or an event.
            const auto owner = connection->await<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(c, selection),
                                                                                  Deadline::in(kReplyTimeout));
            if (owner) owned = owner->owner != XCB_WINDOW_NONE;
            connection->flush();
        }
    }
    std::shared_ptr<ManagerTurnover> turnover(
        new ManagerTurnover(connection->root(), e._NET_SUPPORTING_WM_CHECK, e._NET_CLIENT_LIST, eventBase, selection));
    // Unanswered: taken as owned, so a manager that runs is not waited for at start.
    turnover->state_.ownerRead(owned.value_or(true));
    return turnover;
}

ManagerTurnover::ManagerTurnover(xcb_window_t root, xcb_atom_t check, xcb_atom_t clients, std::uint8_t eventBase,
                                 xcb_atom_t selection)
    : root_(root), check_(check), clients_(clients), eventBase_(eventBase), selection_(selection) {}

void ManagerTurnover::take(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window != root_) return;
        std::lock_guard lock(mutex_);
        if (notify.atom == check_) state_.checkChanged();
        if (notify.atom == clients_) state_.clientsListed();
        return;
    }
    if (eventBase_ == 0) return;
    const auto owned = CompositorWatch::decode(event, eventBase_, selection_);
    if (!owned) return;
    std::lock_guard lock(mutex_);
    state_.ownerChanged(*owned);
}

WindowManagerTurnover ManagerTurnover::current() const {
    std::lock_guard lock(mutex_);
    return state_.turnover();
}

}  // namespace platform::x11
