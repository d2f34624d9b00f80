// SPDX-License-Identifier: MIT
// WindowTableReads.h: the window table as its readers see it (the window map's rows): every
// window the arranger has a record of, by key, as const records, and each window's frame and
// minimised state read from it now (the fixture runs).
#pragma once

#include <optional>

#include "Arvelo/Windows/WindowRecord.h"
#include "Arvelo/Windows/WindowTableView.h"
#include "ArveloCore/Geometry.h"

namespace arvelo {

class WindowTableReads {
public:
    virtual ~WindowTableReads() = default;
    virtual WindowTableView records() const = 0;
    // Read from the window now, with the normal time-out; absent or false when it cannot be read.
    virtual std::optional<Rect> frameNow(const WindowRecord& record) const = 0;
    virtual bool minimizedNow(const WindowRecord& record) const = 0;
};

}  // namespace arvelo
