// SPDX-License-Identifier: MIT
// WindowRecord.cpp: construction and the derived values (identity, names, icon) of a window record.
#include "Arvelo/Windows/WindowRecord.h"

namespace arvelo {

WindowRecord::WindowRecord(std::string id_, platform::AccessElement element_, platform::RunningApplication app_,
                           std::string title_, Rect frame_, std::uint32_t windowNumber_, platform::Seconds createdAt)
    : id(std::move(id_)),
      element(element_),
      app(std::move(app_)),
      title(std::move(title_)),
      frame(frame_),
      windowNumber(windowNumber_),
      minimumProbeAt(createdAt) {}

std::string WindowRecord::applicationID() const {
    if (app.applicationID) return *app.applicationID;
    return "pid." + std::to_string(app.pid);
}

std::string WindowRecord::applicationName() const {
    if (app.name && !app.name->empty()) return *app.name;
    return applicationID();
}

std::string WindowRecord::tabName() const { return title.empty() ? applicationName() : title; }

WindowIcon WindowRecord::icon() const {
    if (!app.iconName.empty()) return {app.iconName, false, {}};
    return {"generic-window", true, app.name.value_or(applicationID())};
}

}  // namespace arvelo
