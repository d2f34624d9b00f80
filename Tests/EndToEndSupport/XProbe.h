// SPDX-License-Identifier: MIT
// XProbe.h: what the X server says about the desktop, read the way a user would see it: the
// managed client windows with their class and title, and their visible frames (client geometry
// in root coordinates grown by the window manager's frame extents, less a client-side-decorated
// window's shadow). Waits for the arranged desktop go through the arvelo it follows: its sync
// answer, not the frames holding still, says when arvelo is done.
#pragma once

#include "SyncRequester.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
// The windows of `original` whose frame in `now` is not the same (every edge within
// `tolerance` pixels), one line each with where it was and where it is (or that it is gone);
// empty when every one is back.
std::string notBack(const Frames& original, const Frames& now, int tolerance = 0);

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
    // Their frames once `done` holds of them and the arvelo followed (syncWith) has answered a
    // sync request settled with them unchanged meanwhile; while no arvelo answers (none
    // followed, not started yet, or ended), once `done` holds and they have held still for
    // `stillSeconds`. The last ones read when that does not happen within `seconds`.
    Frames settledFrames(const std::vector<std::string>& classes, const std::function<bool(const Frames&)>& done,
                         double seconds, double stillSeconds = 0.5);
    // The arvelo whose sync answers the waits take (its process; 0: none).
    void syncWith(pid_t pid) { syncPid_ = pid; }
    // Asks that arvelo to answer once it has handled everything that reached it before and the
    // work that set going is done; waits at most `seconds`.
    SyncRequester::Answer sync(double seconds);
    Frame screen() const;
    // The room arranged windows may take: the window manager's work area (_NET_WORKAREA of the
    // first desktop; the screen without one) less the struts clients reserve along its edges
    // (a manager may shape its work area around a narrow strut in its own way).
    Frame workArea();
    // The window manager's active window (_NET_ACTIVE_WINDOW); 0 when none.
    xcb_window_t activeWindow();
    // A window's own area (inside the window manager's decoration) in root coordinates; none
    // when it is gone.
    std::optional<Frame> clientArea(xcb_window_t window);
    // The viewable windows anywhere below `window` that are exactly `width` by `height`, by
    // window, in root coordinates (a native widget's own X window, say).
    std::vector<std::pair<xcb_window_t, Frame>> viewableDescendants(xcb_window_t window, int width, int height);
    // The pointer in root coordinates; none when the server does not say.
    std::optional<std::pair<int, int>> pointer();
    // The text the PRIMARY selection holds, as its owner hands it over; empty when nobody owns
    // it or no answer comes within `seconds`.
    std::string primarySelection(double seconds = 2);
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
    // The window's children that are viewable, bottom to top; none when the tree cannot be read.
    std::vector<xcb_window_t> viewableChildren(xcb_window_t window);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::unique_ptr<SyncRequester> syncRequester_;
    pid_t syncPid_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace e2e
