// SPDX-License-Identifier: MIT
// RootChildStruts: the kept map state and struts of the root's children, and what events drop.
#include "Platform/X11/RootChildStruts.h"

#include <unordered_set>

namespace platform::x11 {

std::uint64_t RootChildStruts::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::uint64_t RootChildStruts::roomChanges() const {
    std::lock_guard lock(mutex_);
    return roomChanges_;
}

std::vector<std::optional<RootChildStruts::Child>> RootChildStruts::known(
    const std::vector<xcb_window_t>& children) const {
    std::lock_guard lock(mutex_);
    std::vector<std::optional<Child>> out;
    out.reserve(children.size());
    for (const xcb_window_t window : children) {
        const auto it = entries_.find(window);
        if (it == entries_.end() || !it->second.viewable) {
            out.emplace_back();
            continue;
        }
        const Entry& e = it->second;
        // An unmapped child reserves nothing whatever its strut.
        if (!*e.viewable)
            out.push_back(Child{false, {}});
        else if (e.strut)
            out.push_back(Child{true, *e.strut});
        else
            out.emplace_back();
    }
    return out;
}

void RootChildStruts::store(xcb_window_t window, const Child& child, std::uint64_t changes) {
    std::lock_guard lock(mutex_);
    Entry& e = entries_[window];
    if (e.changedAt > changes) return;
    e.viewable = child.viewable;
    e.strut = child.strut;
}

void RootChildStruts::keepOnly(const std::vector<xcb_window_t>& children) {
    const std::unordered_set<xcb_window_t> kept(children.begin(), children.end());
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) { return !kept.contains(entry.first); });
}

RootChildStruts::Entry& RootChildStruts::changed(xcb_window_t window, bool strutChanged) {
    Entry& e = entries_[window];
    e.changedAt = ++changes_;
    if (strutChanged || !e.strut || !e.strut->empty()) ++roomChanges_;
    return e;
}

void RootChildStruts::left(xcb_window_t window, bool unmappedOnly) {
    const auto it = entries_.find(window);
    // A child with no entry was neither read nor seen mapped since: it reserved nothing in
    // what readers keep (a client the window manager takes into its frame). Neither did one
    // known to be unmapped, or known to have no strut.
    const bool reserved =
        it != entries_.end() && it->second.viewable != false && (!it->second.strut || !it->second.strut->empty());
    if (reserved) ++roomChanges_;
    Entry& e = entries_[window];
    e.changedAt = ++changes_;
    if (unmappedOnly)
        e.viewable = false;
    else
        e = Entry{std::nullopt, std::nullopt, changes_};
}

void RootChildStruts::take(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (e.window == root_ || (e.atom != strutPartial_ && e.atom != strut_)) return;
            std::lock_guard lock(mutex_);
            changed(e.window, true).strut.reset();
            return;
        }
        case XCB_MAP_NOTIFY: {
            // A child followed since it was read kept its strut exact while unmapped.
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (e.event != root_) return;
            std::lock_guard lock(mutex_);
            changed(e.window).viewable = true;
            return;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
            if (e.event != root_) return;
            std::lock_guard lock(mutex_);
            left(e.window, true);
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (e.event != root_) return;
            std::lock_guard lock(mutex_);
            left(e.window, false);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            std::lock_guard lock(mutex_);
            left(e.window, false);
            return;
        }
        default:
            return;
    }
}

}  // namespace platform::x11
