// SPDX-License-Identifier: MIT
// XProbe.h: what the X server says about the desktop, read the way a user would see it: the
// managed client windows with their class and title, and their visible frames (client geometry
// in root coordinates grown by the window manager's frame extents, less a client-side-decorated
// window's shadow).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Frame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Frame&, const Frame&) = default;

    bool intersects(const Frame& other) const;
    // Every edge within `tolerance` pixels of the other's.
    bool near(const Frame& other, int tolerance) const;
    std::string text() const;
};

// Client windows' frames, by window.
using Frames = std::map<xcb_window_t, Frame>;

// The child of the root that holds `window` (for a managed client, its window manager's frame;
// the window itself when it is a child of the root), asked on the connection `c`; none when
// the window is gone or lies more than 8 windows deep.
std::optional<xcb_window_t> topLevelOf(xcb_connection_t* c, xcb_window_t window);

// Whether any two of the frames overlap.
bool anyOverlap(const std::vector<Frame>& frames);
bool anyOverlap(const Frames& frames);

struct Client {
    xcb_window_t window = 0;
    std::string className;
    std::string title;
    Frame frame;
    bool hidden = false;    // minimised (_NET_WM_STATE_HIDDEN)
    int maximizedAxes = 0;  // _NET_WM_STATE_MAXIMIZED_VERT and _HORZ
};

class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // The window manager's managed clients, in _NET_CLIENT_LIST order.
    std::vector<Client> clients();
    // Frames of the clients whose class is one of `classes`, by window.
    Frames framesOf(const std::vector<std::string>& classes);
    // Their frames once `done` holds of them and they have held still for `stillSeconds`, or
    // the last ones read when that does not happen within `seconds`.
    Frames settledFrames(const std::vector<std::string>& classes, const std::function<bool(const Frames&)>& done,
                         double seconds, double stillSeconds = 0.5);
    Frame screen() const;
    // The room arranged windows may take: the window manager's work area (_NET_WORKAREA of the
    // first desktop; the screen without one) less the struts clients reserve along its edges
    // (a manager may shape its work area around a narrow strut in its own way).
    Frame workArea();
    // The window manager's active window (_NET_ACTIVE_WINDOW); 0 when none.
    xcb_window_t activeWindow();
    // The desktop shown (_NET_CURRENT_DESKTOP) and a client's desktop (_NET_WM_DESKTOP), counted
    // from 0; none when unset.
    std::optional<std::uint32_t> currentDesktop();
    std::optional<std::uint32_t> desktopOf(xcb_window_t window);
    // The running window manager's check window (_NET_SUPPORTING_WM_CHECK, confirmed on the
    // window itself); 0 when no manager runs. A new manager has a new one.
    xcb_window_t windowManagerCheck();
    // No client holds the pointer grabbed: a grab of our own is taken (and let go at once).
    bool pointerFree();
    // The middle of a tray icon, in root coordinates: a small viewable window whose class holds
    // `classPart`, found below the tray host that embedded it; none when not shown. An icon still
    // a child of the root is not in the tray yet: it is mapped at the root's corner until the tray
    // host reparents it, and a click there would miss it.
    std::optional<std::pair<int, int>> trayIconCentre(const std::string& classPart);
    // The middle of that tray icon once a click there reaches it: it stands still (trayer grows
    // and moves its panel as an icon docks, and the manager places the panel again) and no client
    // holds the pointer. None when that does not come within `seconds`.
    std::optional<std::pair<int, int>> clickableTrayIcon(const std::string& classPart, double seconds);

private:
    xcb_atom_t atom(const char* name);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::string text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::optional<std::pair<int, int>> trayIconBelow(xcb_window_t window, const std::string& classPart);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace e2e
