// SPDX-License-Identifier: MIT
// DesktopRequirements.cpp: the rows' texts for the facts.
#include "TenvikKit/Permissions/DesktopRequirements.h"

#include "TenvikKit/Gestures/GestureMonitor.h"

#include <cctype>

namespace tenvik {

namespace {

DesktopRequirement session(const DesktopFacts& facts) {
    DesktopRequirement row{DesktopRequirement::Kind::x11Session,
                           "X11 session",
                           "Vomira moves other programs' windows through X11; Wayland does not let it.",
                           facts.x11Session,
                           "",
                           "",
                           false};
    row.state = facts.x11Session ? "This is an X11 session." : "This is not an X11 session.";
    if (!facts.x11Session) row.remedy = "Log out and choose an X11 (Xorg) session at the login screen.";
    return row;
}

DesktopRequirement windowManager(const DesktopFacts& facts) {
    DesktopRequirement row{DesktopRequirement::Kind::windowManager, "Window manager",
                           "Arranging: moving, resizing and focusing your windows.", facts.windowManager};
    row.state = facts.windowManager ? "An EWMH window manager is running." : "No EWMH window manager is running.";
    if (!facts.windowManager) row.remedy = "Start a window manager such as openbox, xfwm4 or KWin.";
    return row;
}

// How to get a compositing manager with the window manager that runs: the managers that have a
// compositor of their own turn it on; the others run beside one.
std::string compositorAdvice(const std::string& windowManagerName) {
    std::string name;
    for (const char c : windowManagerName) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto is = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (is("xfwm4"))
        return "Turn on xfwm4's compositor: Window Manager Tweaks, Compositor, Enable display compositing.";
    if (is("marco")) return "Turn on Marco's compositor: gsettings set org.mate.Marco.general compositing-manager true";
    if (is("metacity"))
        return "Turn on Metacity's compositor: gsettings set org.gnome.metacity compositing-manager true";
    if (is("kwin")) return "Turn on KWin's compositor: Alt+Shift+F12, or the Compositor page of KDE's settings.";
    if (is("mutter") || is("gnome shell")) return "Mutter composites by itself: start it again (mutter --replace).";
    return "Start a compositing manager beside your window manager, such as xcompmgr or picom.";
}

DesktopRequirement compositing(const DesktopFacts& facts) {
    DesktopRequirement row{DesktopRequirement::Kind::compositingManager, "Compositing manager",
                           "Translucent panels, and pictures of windows that are covered.", facts.compositingManager};
    row.optional = true;
    row.state = facts.compositingManager ? "A compositing manager is running."
                                         : "No compositing manager is running: panels are drawn opaque.";
    if (!facts.compositingManager) row.remedy = compositorAdvice(facts.windowManagerName);
    return row;
}

DesktopRequirement touchpad(const DesktopFacts& facts) {
    DesktopRequirement row{DesktopRequirement::Kind::touchpadAccess, "Touchpad access",
                           "Touchpad gestures: a three-finger tap or hold.", facts.touchpadReadable};
    row.optional = true;
    if (facts.touchpadReadable) {
        row.state = "The touchpad under /dev/input can be read.";
        return row;
    }
    const std::string reason = facts.touchpadUnavailableReason.value_or(GestureMonitor::kNoTouchpadReason);
    if (reason == GestureMonitor::kNoPermissionReason) {
        row.state = "No permission to read /dev/input.";
        row.remedy = "Add yourself to the input group (sudo usermod -aG input $USER) and log in again.";
    } else if (reason == GestureMonitor::kNoTouchpadReason) {
        row.state = reason;
        row.remedy = "Gestures start when a touchpad is plugged in; the shortcuts work without one.";
    } else {
        row.state = reason;
    }
    return row;
}

}  // namespace

std::vector<DesktopRequirement> desktopRequirements(const DesktopFacts& facts) {
    return {session(facts), windowManager(facts), compositing(facts), touchpad(facts)};
}

std::vector<DesktopRequirement> desktopSteps(const DesktopFacts& facts) {
    std::vector<DesktopRequirement> rows = desktopRequirements(facts);
    std::erase_if(rows, [](const DesktopRequirement& row) { return !row.canBeMissing; });
    return rows;
}

}  // namespace tenvik
