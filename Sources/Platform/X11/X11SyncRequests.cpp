// SPDX-License-Identifier: MIT
// X11SyncRequests.cpp: the sync window, its requests taken from the event batches, and answers.
#include "Platform/X11/X11SyncRequests.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform::x11 {

namespace {
constexpr double kReplyTimeout = 0.25;
constexpr std::string_view kTypeName = "_VOMIRA_SYNC";
}  // namespace

std::shared_ptr<X11SyncRequests> X11SyncRequests::open(std::shared_ptr<Connection> connection, EventHub& events,
                                                       std::shared_ptr<Dispatcher> dispatch) {
    xcb_connection_t* c = connection->xcb();
    const auto atom = connection->await<xcb_intern_atom_reply_t>(
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(kTypeName.size()), kTypeName.data()),
        Deadline::in(kReplyTimeout));
    if (!atom) return nullptr;
    const xcb_window_t window = xcb_generate_id(c);
    // Never mapped; override-redirect so that no window manager would take it as a client.
    const std::uint32_t overrideRedirect = 1;
    const auto made = xcb_request_check(
        c, xcb_create_window_checked(c, 0, window, connection->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                     XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect));
    if (made) {
        std::free(made);
        return nullptr;
    }
    const std::uint32_t marker = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &marker);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    connection->flush();
    std::shared_ptr<X11SyncRequests> requests(new X11SyncRequests(connection, std::move(dispatch), window, atom->atom));
    std::weak_ptr<X11SyncRequests> weak = requests;
    requests->subscription_ = events.didReceive.connect([weak](const std::vector<EventRecord>& batch) {
        const auto self = weak.lock();
        if (!self) return;
        for (const EventRecord& r : batch) {
            if (r.kind != EventRecord::Kind::message || r.window != self->window_ || r.atom != self->type_) continue;
            const SyncRequest request{r.words[0], r.words[1]};
            // Told after what the other observers of this batch queued on the main thread.
            self->dispatch_->async([weak, request] {
                if (const auto held = weak.lock()) held->didAsk.notify(request);
            });
        }
    });
    return requests;
}

X11SyncRequests::X11SyncRequests(std::shared_ptr<Connection> connection, std::shared_ptr<Dispatcher> dispatch,
                                 xcb_window_t window, xcb_atom_t type)
    : connection_(std::move(connection)), dispatch_(std::move(dispatch)), window_(window), type_(type) {}

X11SyncRequests::~X11SyncRequests() {
    xcb_destroy_window(connection_->xcb(), window_);
    connection_->flush();
}

void X11SyncRequests::answer(const SyncRequest& request, bool settled) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = request.requester;
    event.type = type_;
    event.data.data32[0] = window_;
    event.data.data32[1] = request.serial;
    event.data.data32[2] = settled ? 1 : 0;
    // No event mask: the message goes to the client that made the requester's window. A requester
    // gone meanwhile makes an error nobody checks, which is dropped.
    xcb_send_event(connection_->xcb(), 0, request.requester, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    connection_->flush();
}

}  // namespace platform::x11
