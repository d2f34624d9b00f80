// SPDX-License-Identifier: MIT
// ServerStacking.cpp: the root's tree, window attributes and geometry, and the compositing
// manager's selection owner, asked on a private connection.
#include "ServerStacking.h"

#include "Wait.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

Stacking::Stacking()
    : c_(xcb_connect(nullptr, nullptr)), root_(xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root) {
    pidAtom_ = internAtom(c_, "_NET_WM_PID");
}

Stacking::~Stacking() { xcb_disconnect(c_); }

std::vector<xcb_window_t> Stacking::order() {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    std::vector<xcb_window_t> list;
    if (tree) list.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + tree->children_len);
    std::free(tree);
    return list;
}

std::vector<Panel> Stacking::panelsOf(pid_t pid) {
    std::vector<Panel> panels;
    const auto children = order();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const xcb_window_t w = children[i];
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shown =
            attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!shown || pidOf(w) != pid) continue;
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        if (!g) continue;
        panels.push_back({w, Frame{g->x, g->y, g->width, g->height}, static_cast<int>(i), g->depth});
        std::free(g);
    }
    return panels;
}

std::vector<Frame> Stacking::shapeOf(const Panel& panel, bool input) {
    std::vector<Frame> rectangles;
    auto* reply = xcb_shape_get_rectangles_reply(
        c_, xcb_shape_get_rectangles(c_, panel.window, input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!reply) return {panel.frame};
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        rectangles.push_back({panel.frame.x + r[i].x, panel.frame.y + r[i].y, r[i].width, r[i].height});
    std::free(reply);
    return rectangles;
}

std::optional<std::pair<xcb_window_t, int>> Stacking::frameOf(xcb_window_t client) {
    const auto top = topLevelOf(c_, client);
    if (!top) return std::nullopt;
    const auto o = order();
    return std::pair(*top, static_cast<int>(std::find(o.begin(), o.end(), *top) - o.begin()));
}

bool Stacking::compositing() {
    const xcb_atom_t selection = internAtom(c_, "_NET_WM_CM_S0");
    if (!selection) return false;
    auto* owner = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

std::vector<Frame> panelFramesOf(pid_t pid) {
    std::vector<Frame> frames;
    for (const Panel& panel : Stacking().panelsOf(pid)) frames.push_back(panel.frame);
    return frames;
}

std::optional<Frame> heldDropPreview(pid_t pid, double seconds) {
    Stacking stacking;
    std::optional<Frame> last;
    int still = 0;
    waitUntil(seconds, [&] {
        std::optional<Frame> now;
        for (const Panel& p : stacking.panelsOf(pid))
            if (p.frame.width >= 100 && p.frame.height >= 100) now = p.frame;
        still = now && now == last ? still + 1 : 0;
        last = now;
        return still >= 6;
    });
    return still >= 6 ? last : std::nullopt;
}

pid_t Stacking::pidOf(xcb_window_t w) {
    auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        pid = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

}  // namespace e2e
