// SPDX-License-Identifier: MIT
// KitWindowsHost.h: the kit's settings and onboarding windows in the running program: made
// when the kit controller is created, plugged into its window seam, and torn down before Qt
// goes. Installed applications come from the shell's reader of the XDG applications folders.
#pragma once

#include "Platform/Services.h"
#include "TenvikKit/Applications/InstalledApplicationsReader.h"
#include "TenvikKit/Views/OnboardingWindowController.h"
#include "TenvikKit/Views/SettingsWindowController.h"

#include <filesystem>
#include <memory>

namespace arvelo {

class KitWindowsHost {
public:
    // `autostartFolder` and `executable` name the autostart entry the General tab switches.
    KitWindowsHost(platform::Services services, std::filesystem::path autostartFolder, std::filesystem::path executable,
                   std::shared_ptr<tenvik::InstalledApplicationsReader> installedApplications);

    void attach(tenvik::TenvikController& kit);

    tenvik::SettingsWindowController* settings() const { return settings_.get(); }
    tenvik::OnboardingWindowController* onboarding() const { return onboarding_.get(); }

private:
    platform::Services services_;
    std::filesystem::path autostartFolder_;
    std::filesystem::path executable_;
    std::shared_ptr<tenvik::InstalledApplicationsReader> installedApplications_;
    std::unique_ptr<tenvik::SettingsWindowController> settings_;
    std::unique_ptr<tenvik::OnboardingWindowController> onboarding_;
};

}  // namespace arvelo
