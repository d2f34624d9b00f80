// SPDX-License-Identifier: MIT
// Atoms: the X atoms the backend needs beyond those of the EWMH connection (which xcb-ewmh
// interns), each named by an entry of Atom, interned in one batch when the connection opens
// and read-only afterwards.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <string>

namespace platform::x11 {

enum class Atom : std::size_t {
    WmChangeState,
    WmClientLeader,
    WmState,
    GtkApplicationId,
    KdeNetWmDesktopFile,
    GtkFrameExtents,
    // The selections of the screen's window manager (WM_Sn) and compositing manager
    // (_NET_WM_CM_Sn), for the screen the connection works on.
    ManagerSelection,
    CompositorSelection,
    count
};

// The atom's name on the screen numbered `screenNumber`.
inline std::string atomName(Atom atom, int screenNumber) {
    switch (atom) {
        case Atom::WmChangeState:
            return "WM_CHANGE_STATE";
        case Atom::WmClientLeader:
            return "WM_CLIENT_LEADER";
        case Atom::WmState:
            return "WM_STATE";
        case Atom::GtkApplicationId:
            return "_GTK_APPLICATION_ID";
        case Atom::KdeNetWmDesktopFile:
            return "_KDE_NET_WM_DESKTOP_FILE";
        case Atom::GtkFrameExtents:
            return "_GTK_FRAME_EXTENTS";
        case Atom::ManagerSelection:
            return "WM_S" + std::to_string(screenNumber);
        case Atom::CompositorSelection:
            return "_NET_WM_CM_S" + std::to_string(screenNumber);
        case Atom::count:
            break;
    }
    return {};
}

// The interned atoms, XCB_ATOM_NONE until set.
class Atoms {
public:
    static constexpr std::size_t kCount = static_cast<std::size_t>(Atom::count);

    xcb_atom_t operator[](Atom atom) const { return values_[static_cast<std::size_t>(atom)]; }
    void set(Atom atom, xcb_atom_t value) { values_[static_cast<std::size_t>(atom)] = value; }

private:
    std::array<xcb_atom_t, kCount> values_{};
};

}  // namespace platform::x11
