// SPDX-License-Identifier: MIT
// LaunchAtLoginManager.cpp: switching the autostart entry and remembering the request.
#include "TenvikKit/Permissions/LaunchAtLoginManager.h"

#include "TenvikKit/Log/LogChannel.h"

namespace tenvik {

namespace {

const char* text(bool value) { return value ? "true" : "false"; }

}  // namespace

LaunchAtLoginManager::LaunchAtLoginManager(platform::AutostartEntry autostartEntry, AppSettings& settings)
    : autostartEntry_(std::move(autostartEntry)), settings_(settings) {}

LaunchAtLoginManager::Status LaunchAtLoginManager::status() const {
    return autostartEntry_.enabled() ? Status::enabled : Status::disabled;
}

bool LaunchAtLoginManager::setEnabled(bool enabled) {
    if (autostartEntry_.enabled() == enabled) return true;
    const std::optional<std::string> error = enabled ? autostartEntry_.write() : autostartEntry_.remove();
    if (error) {
        Log::app().error(std::string("launch at login update failed enabled=") + text(enabled) + " error=" + *error);
        return false;
    }
    settings_.setLaunchAtLoginRequested(enabled);
    Log::app().debug(std::string("launch at login updated enabled=") + text(enabled) +
                     " status=" + (autostartEntry_.enabled() ? "1" : "0"));
    return true;
}

}  // namespace tenvik
