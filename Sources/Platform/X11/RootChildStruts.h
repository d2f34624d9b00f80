// SPDX-License-Identifier: MIT
// RootChildStruts: whether each child of the root (a frame, or a dock or panel the window
// manager does not frame) is mapped and which strut it reserves, kept between reads of the
// screens so that a new window costs the reads of its own frame, not of every child. The
// event thread drops what an event says may have changed (a strut property changed, the
// child mapped, unmapped, reparented or destroyed). Thread-safe.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::x11 {

class RootChildStruts {
public:
    struct Child {
        bool viewable = false;
        std::vector<std::uint32_t> strut;  // its strut's cardinals, as Monitors reads them; empty when none
    };

    RootChildStruts(xcb_window_t root, xcb_atom_t strutPartial, xcb_atom_t strut)
        : root_(root), strutPartial_(strutPartial), strut_(strut) {}

    // Moves whenever a child's map state or strut may have changed, or a child went: readers
    // store what they read only if nothing about that child changed since the value they
    // took before asking.
    std::uint64_t changes() const;
    // Moves only when the room the children reserve may have changed: not when a child known
    // to reserve none (a frame, a menu, this program's own panels) is mapped, unmapped or
    // goes, nor when one neither read nor seen mapped since (a client the window manager takes
    // into its frame) or known to be unmapped leaves. Readers keep what they built from the
    // children while it stands.
    std::uint64_t roomChanges() const;
    // What is known of each child, in order; nothing for a child to read. A child is stored
    // only once the backend follows its property changes (Connection::follow before the read).
    std::vector<std::optional<Child>> known(const std::vector<xcb_window_t>& children) const;
    void store(xcb_window_t window, const Child& child, std::uint64_t changes);
    // Forgets every window that is no longer a child.
    void keepOnly(const std::vector<xcb_window_t>& children);

    // Event thread: drops what the event makes stale.
    void take(const xcb_generic_event_t& event);

private:
    struct Entry {
        std::optional<bool> viewable;
        std::optional<std::vector<std::uint32_t>> strut;
        std::uint64_t changedAt = 0;
    };
    // Under the lock: the entry of a window whose facts an event changed; counts a change of
    // room when its strut changed or unless it is known to reserve none.
    Entry& changed(xcb_window_t window, bool strutChanged = false);
    // Under the lock: the child was unmapped (`unmappedOnly`), or left the root (reparented
    // elsewhere or destroyed); counts a change of room only when it may have reserved some.
    void left(xcb_window_t window, bool unmappedOnly);

    xcb_window_t root_;
    xcb_atom_t strutPartial_;
    xcb_atom_t strut_;
    mutable std::mutex mutex_;
    std::unordered_map<xcb_window_t, Entry> entries_;
    std::uint64_t changes_ = 0;
    std::uint64_t roomChanges_ = 0;
};

}  // namespace platform::x11
