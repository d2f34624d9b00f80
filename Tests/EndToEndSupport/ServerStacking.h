// SPDX-License-Identifier: MIT
// ServerStacking.h: the root's children as the X server stacks them, and a program's panels
// among them (its viewable override-redirect windows) with their shapes, read straight from the
// server on a connection of their own; and whether a compositing manager runs.
#pragma once

#include "XProbe.h"

#include <sys/types.h>
#include <xcb/xcb.h>

#include <optional>
#include <utility>
#include <vector>

namespace e2e {

// One of a program's panels as the X server has it.
struct Panel {
    xcb_window_t window = 0;
    Frame frame;
    int position = 0;  // in the root's children, bottom to top
    int depth = 0;     // 32: drawn with an alpha channel
};

class Stacking {
public:
    Stacking();
    ~Stacking();
    Stacking(const Stacking&) = delete;
    Stacking& operator=(const Stacking&) = delete;

    // The root's children, bottom to top.
    std::vector<xcb_window_t> order();
    // Viewable override-redirect windows of the process, bottom to top.
    std::vector<Panel> panelsOf(pid_t pid);
    // A window's bounding shape (what it shows) or input shape (where it takes presses) as
    // rectangles on the screen; the whole window when it has no shape of that kind.
    std::vector<Frame> shapeOf(const Panel& panel, bool input);
    // The root's child that holds a client (its frame) and its position among the root's children.
    std::optional<std::pair<xcb_window_t, int>> frameOf(xcb_window_t client);
    // A compositing manager owns the screen's selection (_NET_WM_CM_S0).
    bool compositing();

private:
    pid_t pidOf(xcb_window_t w);

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t pidAtom_ = 0;
};

// The frames of the process's panels, bottom to top, as read once.
std::vector<Frame> panelFramesOf(pid_t pid);

// The drop preview while a drag's button is held: the process's large panel (100 × 100 or more)
// once it has held still for six reads in a row; none when none does so within `seconds`.
std::optional<Frame> heldDropPreview(pid_t pid, double seconds);

}  // namespace e2e
