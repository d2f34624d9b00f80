// SPDX-License-Identifier: MIT
// KitWindows.cpp: the settings tabs' raw values and names.
#include "TenvikKit/Controller/KitWindows.h"

#include <algorithm>
#include <cctype>

namespace tenvik {

std::string_view rawValue(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general:
            return "general";
        case SettingsTab::shortcuts:
            return "shortcuts";
        case SettingsTab::focus:
            return "focus";
        case SettingsTab::pin:
            return "pin";
        case SettingsTab::permissions:
            return "permissions";
    }
    return "general";
}

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw) {
    for (SettingsTab tab : kSettingsTabs)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

std::string_view label(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general:
            return "General";
        case SettingsTab::shortcuts:
            return "Shortcuts";
        case SettingsTab::focus:
            return "Focus";
        case SettingsTab::pin:
            return "Pin";
        case SettingsTab::permissions:
            // What gates the kit here is the desktop (X server, window manager, groups), not a
            // permission anyone grants.
            return "Desktop";
    }
    return "General";
}

std::optional<SettingsTab> settingsTabFromName(std::string_view name) {
    for (SettingsTab tab : kSettingsTabs) {
        const std::string_view text = label(tab);
        const bool readsSo = std::equal(text.begin(), text.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
        if (readsSo) return tab;
    }
    return settingsTabFromRawValue(name);
}

}  // namespace tenvik
