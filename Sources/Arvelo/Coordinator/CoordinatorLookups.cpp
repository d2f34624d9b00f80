// SPDX-License-Identifier: MIT
// CoordinatorLookups.cpp: the lookups the coordinator's clients read through their faces: a
// record by key, a window's frame and minimised state read from it now, and the mouse location
// in the top-left-origin space; and the coordinator's own: the listed windows' records to write.
#include "Arvelo/Coordinator/Coordinator.h"

namespace arvelo {

std::shared_ptr<const WindowRecord> Coordinator::record(const std::string& key) const {
    const auto recordIt = access_->records().find(key);
    return recordIt == access_->records().end() ? nullptr : recordIt->second;
}

std::vector<std::shared_ptr<WindowRecord>> Coordinator::listedRecords() const {
    std::vector<std::shared_ptr<WindowRecord>> listed;
    listed.reserve(windows->size());
    for (const auto& record : windows.get())
        if (const auto it = access_->records().find(record->id); it != access_->records().end())
            listed.push_back(it->second);
    return listed;
}

Point Coordinator::pointerLocation() const {
    const Point location = services_.pointer->location();
    const auto screens = services_.screens->screens();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height;
    return {location.x, primaryHeight - location.y};
}

}  // namespace arvelo
