// SPDX-License-Identifier: MIT
// LaunchAtLoginManager.h: the kit's launch at login, over the same XDG autostart entry as the
// shell's "Open at Login" (platform::AutostartEntry): one file, one truth. setEnabled() answers
// whether the requested state holds afterwards; a change that works is remembered in
// "settings.launchAtLoginRequested". Main thread only.
#pragma once

#include "Platform/AutostartEntry.h"
#include "TenvikKit/Settings/AppSettings.h"

#include <memory>

namespace tenvik {

class LaunchAtLoginManager {
public:
    // Pending: written but not yet in force, for which the General tab shows its waiting line.
    // An entry is in force once written on this desktop, so status() answers only the others.
    enum class Status { enabled, disabled, pending };

    LaunchAtLoginManager(platform::AutostartEntry autostartEntry, AppSettings& settings);

    // Read from the entry at each call.
    Status status() const;
    bool setEnabled(bool enabled);

    const platform::AutostartEntry& autostartEntry() const { return autostartEntry_; }

private:
    platform::AutostartEntry autostartEntry_;
    AppSettings& settings_;
};

}  // namespace tenvik
