// SPDX-License-Identifier: MIT
// Pending: one request sent to the X server whose reply is taken later. It holds the request's
// cookie; await() takes the reply once, with the usual bounded wait (Connection::await); a
// Pending that goes without having been awaited discards its reply (xcb_discard_reply), so xcb
// never keeps an answer nobody will take. "Send now, await later, drop on an early return"
// holds by construction wherever requests are batched. The reply type follows from the cookie.
#pragma once

#include "Platform/X11/Connection.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <type_traits>
#include <utility>

namespace platform::x11 {

// The reply that answers a request of the given cookie type.
template <class Cookie>
struct ReplyOf;
template <>
struct ReplyOf<xcb_get_property_cookie_t> {
    using type = xcb_get_property_reply_t;
};
template <>
struct ReplyOf<xcb_get_geometry_cookie_t> {
    using type = xcb_get_geometry_reply_t;
};
template <>
struct ReplyOf<xcb_translate_coordinates_cookie_t> {
    using type = xcb_translate_coordinates_reply_t;
};
template <>
struct ReplyOf<xcb_get_window_attributes_cookie_t> {
    using type = xcb_get_window_attributes_reply_t;
};
template <>
struct ReplyOf<xcb_query_tree_cookie_t> {
    using type = xcb_query_tree_reply_t;
};
template <>
struct ReplyOf<xcb_query_pointer_cookie_t> {
    using type = xcb_query_pointer_reply_t;
};
template <>
struct ReplyOf<xcb_get_pointer_mapping_cookie_t> {
    using type = xcb_get_pointer_mapping_reply_t;
};
template <>
struct ReplyOf<xcb_intern_atom_cookie_t> {
    using type = xcb_intern_atom_reply_t;
};
template <>
struct ReplyOf<xcb_get_atom_name_cookie_t> {
    using type = xcb_get_atom_name_reply_t;
};
template <>
struct ReplyOf<xcb_get_selection_owner_cookie_t> {
    using type = xcb_get_selection_owner_reply_t;
};
template <>
struct ReplyOf<xcb_shape_query_version_cookie_t> {
    using type = xcb_shape_query_version_reply_t;
};
template <>
struct ReplyOf<xcb_randr_get_monitors_cookie_t> {
    using type = xcb_randr_get_monitors_reply_t;
};

template <class T>
class Pending {
public:
    // Nothing asked: await() answers "lost" at once.
    Pending() = default;

    template <class Cookie>
    Pending(Connection& connection, Cookie cookie) : connection_(&connection), sequence_(cookie.sequence) {
        static_assert(std::is_same_v<typename ReplyOf<Cookie>::type, T>, "the request has another kind of reply");
    }

    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    Pending(Pending&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)), sequence_(other.sequence_) {}
    Pending& operator=(Pending&& other) noexcept {
        if (this != &other) {
            discard();
            connection_ = std::exchange(other.connection_, nullptr);
            sequence_ = other.sequence_;
        }
        return *this;
    }
    ~Pending() { discard(); }

    // Whether a request is still waiting for its await().
    bool outstanding() const { return connection_ != nullptr; }

    // Waits for the reply until the deadline. Once: afterwards the Pending holds nothing, and a
    // second await() answers "lost".
    Reply<T> await(Deadline deadline) {
        if (!connection_) return {};
        Connection& connection = *std::exchange(connection_, nullptr);
        return connection.await<T>(xcb_void_cookie_t{sequence_}, deadline);
    }

private:
    void discard() {
        if (connection_) xcb_discard_reply(std::exchange(connection_, nullptr)->xcb(), sequence_);
    }

    Connection* connection_ = nullptr;
    unsigned int sequence_ = 0;
};

template <class Cookie>
Pending(Connection&, Cookie) -> Pending<typename ReplyOf<Cookie>::type>;

}  // namespace platform::x11
