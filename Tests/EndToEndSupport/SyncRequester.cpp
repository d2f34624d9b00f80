// SPDX-License-Identifier: MIT
// SyncRequester.cpp: finding arvelo's sync window, sending a request, waiting for its answer.
#include "SyncRequester.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(5);

template <class T>
std::unique_ptr<T, decltype(&std::free)> own(T* reply) {
    return {reply, &std::free};
}

}  // namespace

SyncRequester::SyncRequester(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
    type_ = intern("_VOMIRA_SYNC");
    pidAtom_ = intern("_NET_WM_PID");
    requester_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, 0, requester_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection_);
}

SyncRequester::~SyncRequester() {
    xcb_destroy_window(connection_, requester_);
    xcb_flush(connection_);
}

xcb_atom_t SyncRequester::intern(const char* name) {
    const auto reply = own(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t SyncRequester::syncWindowOf(pid_t pid) {
    const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Every child's mark asked at once, then the process of those that carry it.
    std::vector<xcb_get_property_cookie_t> marks;
    for (int i = 0; i < count; ++i)
        marks.push_back(xcb_get_property(connection_, 0, children[i], type_, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<xcb_window_t> marked;
    for (int i = 0; i < count; ++i) {
        const auto mark = own(xcb_get_property_reply(connection_, marks[static_cast<std::size_t>(i)], nullptr));
        if (mark && mark->format == 32 && xcb_get_property_value_length(mark.get()) == 4) marked.push_back(children[i]);
    }
    for (const xcb_window_t window : marked) {
        const auto owner = own(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) == 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == static_cast<std::uint32_t>(pid))
            return window;
    }
    return 0;
}

SyncRequester::Answer SyncRequester::ask(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (pid != knownPid_ || !known_) {
        knownPid_ = pid;
        known_ = syncWindowOf(pid);
    }
    if (!known_) return Answer::noProgram;

    const std::uint32_t serial = ++serial_;
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = known_;
    request.type = type_;
    request.data.data32[0] = requester_;
    request.data.data32[1] = serial;
    const auto sent =
        own(xcb_request_check(connection_, xcb_send_event_checked(connection_, 0, known_, XCB_EVENT_MASK_NO_EVENT,
                                                                  reinterpret_cast<const char*>(&request))));
    if (sent) {
        // The window went with its program.
        known_ = 0;
        return Answer::noProgram;
    }
    for (;;) {
        while (const auto event = own(xcb_poll_for_event(connection_))) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;  // errors of earlier reads
            const auto& answer = reinterpret_cast<const xcb_client_message_event_t&>(*event);
            if (answer.type == type_ && answer.window == requester_ && answer.data.data32[1] == serial)
                return answer.data.data32[2] == 1 ? Answer::settled : Answer::unsettled;
        }
        if (xcb_connection_has_error(connection_) || std::chrono::steady_clock::now() >= deadline) return Answer::none;
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace e2e
