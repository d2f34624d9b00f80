// SPDX-License-Identifier: MIT
// KitWindowsHost.cpp: the kit windows' context and the controller's seam.
#include "Arvelo/Shell/KitWindowsHost.h"

namespace arvelo {

KitWindowsHost::KitWindowsHost(platform::Services services, std::filesystem::path autostartFolder,
                               std::filesystem::path executable,
                               std::shared_ptr<tenvik::InstalledApplicationsReader> installedApplications)
    : services_(std::move(services)),
      autostartFolder_(std::move(autostartFolder)),
      executable_(std::move(executable)),
      installedApplications_(std::move(installedApplications)) {}

void KitWindowsHost::attach(tenvik::TenvikController& kit) {
    tenvik::KitWindowContext context;
    context.shared = kit.shared();
    context.dispatch = services_.dispatch;
    context.launchAtLogin = std::make_shared<tenvik::LaunchAtLoginManager>(
        platform::AutostartEntry(autostartFolder_, executable_), *context.shared.settings);
    context.installedApplications = installedApplications_;
    context.runningApplications = [workspace = services_.workspace] { return workspace->runningApplications(); };
    context.showOnboarding = [this] {
        if (onboarding_) onboarding_->show();
    };
    settings_ = std::make_unique<tenvik::SettingsWindowController>(context);
    onboarding_ = std::make_unique<tenvik::OnboardingWindowController>(context);
    kit.setWindows({.showSettings = [this](std::optional<tenvik::SettingsTab> tab) { settings_->show(tab); },
                    .showOnboarding = [this] { onboarding_->show(); }});
}

}  // namespace arvelo
