// SPDX-License-Identifier: MIT
// KitWindowContext.h: what the kit's settings and onboarding windows work with: the kit's
// shared objects (settings, activity, permissions, the recording flag), the scheduler, launch
// at login, the reader of the installed applications, and whether this desktop has a privacy
// settings pane to open (X11 has none). Made by the shell once the kit controller exists.
#pragma once

#include "Platform/Dispatch.h"
#include "Platform/Workspace.h"
#include "TenvikKit/Applications/InstalledApplicationsReader.h"
#include "TenvikKit/Controller/TenvikController.h"
#include "TenvikKit/Permissions/LaunchAtLoginManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace tenvik {

struct KitWindowContext {
    KitShared shared;
    std::shared_ptr<platform::Dispatcher> dispatch;
    std::shared_ptr<LaunchAtLoginManager> launchAtLogin;
    // The applications installed on this desktop, read off the main thread; none: nothing is
    // installed.
    std::shared_ptr<InstalledApplicationsReader> installedApplications;
    // The applications running now (the Focus tab stores what a running copy reports).
    std::function<std::vector<platform::RunningApplication>()> runningApplications;
    // Opens the onboarding window ("Show Welcome Guide Again").
    std::function<void()> showOnboarding;
};

}  // namespace tenvik
