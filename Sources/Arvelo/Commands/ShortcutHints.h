// SPDX-License-Identifier: MIT
// ShortcutHints.h: the texts that advertise the arranger's keys on screen (the overview's
// footer, the dashboard's hint, the zoom bar's tool tip), written from the key table in the
// desktop's notation and from the keys another program holds: such a key is not offered as
// working; another key for the same command is named instead, or the hint says who holds it.
#pragma once

#include <map>
#include <string>

namespace arvelo {

// The keys another program holds, by the key's name ("Ctrl+Alt+Up"), each with the sentence
// saying who ("Ctrl+Alt+Up is held by openbox's default key bindings").
using HeldShortcuts = std::map<std::string, std::string>;

// "Ctrl+Alt+Down focus · Ctrl+Alt+Up step out · Ctrl+Alt+[ back · Ctrl+Alt+] forward"; under
// openbox "Ctrl+Alt+Return focus · step out: Ctrl+Alt+Up is held by openbox's default key
// bindings · ...".
std::string overviewKeysHint(const HeldShortcuts& held = {});
// "Ctrl+Alt+Space  show everything"
std::string showEverythingKeyHint(const HeldShortcuts& held = {});
// "Back to all your windows (Ctrl+Alt+Space)", without the key while it is held.
std::string zoomBarToolTip(const HeldShortcuts& held = {});

// Said beside every hint above: the keys are not ours when the window manager holds them.
inline constexpr const char* kManagerHeldKeysNote =
    "Some window managers keep some of these keys for themselves (openbox and xfwm4 switch "
    "desktops with Ctrl+Alt and the arrows). A key held that way does nothing here; the menu "
    "and the buttons do the same.";

}  // namespace arvelo
