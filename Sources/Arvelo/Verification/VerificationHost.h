// SPDX-License-Identifier: MIT
// VerificationHost.h: what the fixture runs (the dock scenario and the integration
// verification) see of the arranger: its published model, the platform it runs on, the parts
// they read or drive (the window table's live reads and scan scope, the chrome's panels, the
// drop handling's production drop) and the arranger's own operations that the steps drive.
// The coordinator answers it; a run holds it weakly.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arvelo/Chrome/ChromePanelsView.h"
#include "Arvelo/Input/WindowDrops.h"
#include "Arvelo/State/ArrangementModel.h"
#include "Arvelo/Windows/ScanScope.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "Arvelo/Windows/WindowTableReads.h"
#include "ArveloCore/Geometry.h"
#include "ArveloCore/LayoutResult.h"
#include "Platform/Services.h"

namespace arvelo {

class VerificationHost {
public:
    virtual ~VerificationHost() = default;

    // ---- Reads
    virtual const ArrangementModel& model() const = 0;
    virtual const platform::Services& services() const = 0;
    // Where the state files go (the default folder of the runs' outputs).
    virtual std::filesystem::path stateDirectory() const = 0;
    virtual std::shared_ptr<const WindowRecord> record(const std::string& key) const = 0;
    // The window table, whose reads give a window's frame and minimised state read from it now.
    virtual const WindowTableReads& windowTable() const = 0;
    virtual LayoutResult layout(const std::string& displayID, bool overview = false,
                                std::optional<Rect> rect = std::nullopt,
                                const std::optional<LayoutNode>& root = std::nullopt) const = 0;
    // The chrome's panels as shown now (tab bars, seam handles, miniature tiles, zoom bar), to read.
    virtual const ChromePanelsView& chromePanels() const = 0;
    // The mouse location in the top-left-origin space.
    virtual Point pointerLocation() const = 0;
    // Whether minimises sent to the window manager are not yet seen applied.
    virtual bool minimizesOutstanding() const = 0;

    // ---- Commands
    // Which windows the scans take: the fixture application's alone, or every other one.
    virtual ScanScope& scanScope() = 0;
    // Runs `completion` once the next refresh has merged a fresh scan.
    virtual void refresh(std::function<void()> completion = nullptr) = 0;
    virtual void arrangeCurrentSnapshot(const std::optional<std::set<std::string>>& only) = 0;
    virtual void focus(const std::string& key) = 0;
    virtual void zoomOut() = 0;
    // Every display's focus goes and the layouts are applied again; cameras stay.
    virtual void unfocusAll() = 0;
    virtual void showEverything() = 0;
    virtual void selectTab(const std::string& key, const std::string& displayID) = 0;
    virtual void restore() = 0;
    virtual void freeAllWindows() = 0;
    // The drop handling, which ends a drag of a window at a point (top-left space) as a drop.
    virtual WindowDrops& windowDrops() = 0;
    virtual void setStatus(std::string text, StatusSeverity severity) = 0;
};

}  // namespace arvelo
