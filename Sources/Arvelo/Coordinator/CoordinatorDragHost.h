// SPDX-License-Identifier: MIT
// CoordinatorDragHost.h: the window drag controller's view of the coordinator: the few reads
// and operations of WindowDragHost, answered by the coordinator (held weakly), its window
// table and its chrome.
#pragma once

#include <memory>

#include "Arvelo/Input/WindowDragHost.h"

namespace arvelo {

class Coordinator;

class CoordinatorDragHost final : public WindowDragHost {
public:
    explicit CoordinatorDragHost(std::weak_ptr<Coordinator> coordinator) : coordinator_(std::move(coordinator)) {}

    bool attached() const override { return !coordinator_.expired(); }
    bool managing() const override;
    bool chromeSuspended() const override;
    bool dragDocking() const override;
    Point pointerLocation() const override;
    std::shared_ptr<const WindowRecord> recordWithNumber(std::uint32_t number) const override;
    std::shared_ptr<const WindowRecord> record(const std::string& key) const override;
    std::optional<Rect> currentFrame(const WindowRecord& record) const override;
    bool maximizedNow(const WindowRecord& record) const override;
    void note(std::string line) override;
    void returnToDragDesktop(const std::string& key) override;
    void resizeDocked(const std::string& key, const Rect& frame) override;
    void restackTabBars() override;
    void writeDiagnostics() override;
    void selectDisplayUnderPointer() override;
    void zoomOut() override;
    void focusTileAt(Point point) override;

private:
    std::weak_ptr<Coordinator> coordinator_;
};

}  // namespace arvelo
