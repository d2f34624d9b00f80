// SPDX-License-Identifier: MIT
// InstalledApplicationsReader.h: the installed applications as last read, read off the main
// thread so that a slow or hanging applications folder never holds up the main thread or a
// quit: refresh() starts a read on its own background queue, the result comes back on the main
// queue, and `changes` tells when it differs from what was known. One read at a time: a refresh
// while one is under way makes that one stale; its result is dropped and a fresh read follows.
// The shell makes one for the Focus tab and the views' icons.
#pragma once

#include "Platform/DetachedQueue.h"
#include "Platform/Published.h"
#include "TenvikKit/Applications/DesktopEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tenvik {

class InstalledApplicationsReader {
public:
    static constexpr const char* kQueueLabel = "org.vomira.Arvelo.desktop-entries";
    // The read itself, run on the background queue: it holds values only (the folders).
    using Read = std::function<std::vector<DesktopEntry>()>;

    InstalledApplicationsReader(std::shared_ptr<platform::Dispatcher> dispatch, Read read);

    // A fresh read, also when the entries are known already.
    void refresh();
    // A read only when none has arrived and none is under way.
    void readIfUnknown();

    // What the latest read found; none until the first read arrives.
    const std::optional<std::vector<DesktopEntry>>& entries() const { return entries_; }
    bool isReading() const { return reading_; }

    platform::Signal<> didChange;

private:
    void start();
    void arrive(std::uint64_t generation, std::vector<DesktopEntry> entries);

    Read read_;
    std::optional<std::vector<DesktopEntry>> entries_;
    std::uint64_t generation_ = 0;  // of the latest read asked for
    bool reading_ = false;
    platform::DetachedQueue queue_;
};

}  // namespace tenvik
