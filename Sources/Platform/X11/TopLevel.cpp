// SPDX-License-Identifier: MIT
// TopLevel: climbing the window tree, every window one level per round trip.
#include "Platform/X11/TopLevel.h"

#include "Platform/X11/Pending.h"

namespace platform::x11 {

std::map<xcb_window_t, TopLevel> topLevelsOf(Connection& connection, const std::vector<xcb_window_t>& windows,
                                             Deadline deadline) {
    FactCache& cache = connection.cache();
    const std::uint64_t reparents = cache.reparents();
    std::map<xcb_window_t, TopLevel> ends;
    std::map<xcb_window_t, xcb_window_t> climbing;  // window -> the ancestor to ask about next
    // The top-level window the cache keeps for a followed window stands until it is reparented.
    for (xcb_window_t window : windows) {
        if (const auto top = cache.topLevelOf(window))
            ends[window] = {*top};
        else
            climbing[window] = window;
    }
    if (climbing.empty()) return ends;
    const std::vector<xcb_window_t> climbed = [&] {
        std::vector<xcb_window_t> list;
        for (const auto& [window, at] : climbing) list.push_back(window);
        return list;
    }();
    // One wait across every level: the event thread is woken once at the end, not per reply.
    const Connection::Waiting waiting(connection);
    for (int depth = 0; depth <= kMaxFrameDepth && !climbing.empty(); ++depth) {
        std::map<xcb_window_t, Pending<xcb_query_tree_reply_t>> asked;
        for (const auto& [window, at] : climbing)
            asked.emplace(window, Pending(connection, xcb_query_tree(connection.xcb(), at)));
        std::map<xcb_window_t, xcb_window_t> next;
        for (auto& [window, pending] : asked) {
            auto tree = pending.await(deadline);
            if (!tree) {
                ends[window] = {std::nullopt, tree.status, tree.errorCode()};
            } else if (tree->parent == connection.root() || tree->parent == XCB_WINDOW_NONE) {
                ends[window] = {climbing[window]};
            } else {
                next[window] = tree->parent;
            }
        }
        climbing.swap(next);
    }
    for (const auto& [window, at] : climbing) ends[window] = {};  // deeper than kMaxFrameDepth
    std::vector<std::pair<xcb_window_t, xcb_window_t>> found;
    for (xcb_window_t window : climbed)
        if (const auto& top = ends[window].window) found.emplace_back(window, *top);
    cache.noteTopLevels(found, reparents);
    return ends;
}

TopLevel climbToTopLevel(Connection& connection, xcb_window_t window, Deadline deadline) {
    return topLevelsOf(connection, {window}, deadline)[window];
}

}  // namespace platform::x11
