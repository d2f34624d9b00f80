// SPDX-License-Identifier: MIT
// WindowAccessMerge.cpp: how a scan is folded into the window table: records made for windows
// found for the first time, each record's fields taken from the scan, records of windows that
// are gone dropped, and the window list sorted. A kept scan merged again into the table it left
// sets the fields again without looking any window up or sorting the list.
#include "Arvelo/Windows/WindowAccess.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace arvelo {

namespace {

// The window list's order: by application name (or identity), title and key.
std::string listName(const WindowRecord& record) { return record.app.localizedName.value_or(record.applicationID()); }

bool listedBefore(const std::string& nameA, const WindowRecord& a, const std::string& nameB, const WindowRecord& b) {
    return std::tie(nameA, a.title, a.id) < std::tie(nameB, b.title, b.id);
}

}  // namespace

std::vector<WindowAccess::RecordPtr> WindowAccess::merge(const ScanSnapshot& snapshot, bool managerAway) {
    lastMerge_.reset();
    return mergeAll(snapshot, managerAway, nullptr);
}

std::vector<WindowAccess::RecordPtr> WindowAccess::mergeKept(const std::shared_ptr<const ScanSnapshot>& snapshot,
                                                             bool managerAway) {
    if (lastMerge_ && lastMerge_->snapshot == snapshot && lastMerge_->managerAway == managerAway && tableAsLeft() &&
        foundStillRunning())
        return mergeAgain();
    auto last = std::make_unique<LastMerge>();
    last->snapshot = snapshot;
    last->managerAway = managerAway;
    lastMerge_.reset();
    auto sorted = mergeAll(*snapshot, managerAway, last.get());
    if (last->complete) {
        for (const auto& [key, record] : records) {
            last->table.push_back(record);
            last->listed.push_back(record->windowNumber != 0 && snapshot->onScreenIDs.contains(record->windowNumber));
        }
        last->sorted = sorted;
        lastMerge_ = std::move(last);
    }
    return sorted;
}

void WindowAccess::takeScanned(WindowRecord& record, const ScannedWindow& window) const {
    record.title = window.title;
    record.frame = window.frame;
    record.minimized = window.minimized;
    if (record.maximizedAxes != window.maximizedAxes) record.maximizedAxesSince = services_.clock->now();
    record.maximizedAxes = window.maximizedAxes;
    record.fullScreen = window.fullScreen;
    // A known window found under a new element (recognised by its window number) is only
    // reachable through the new one: the old element is dead.
    record.element = window.element;
    record.unmanaged = false;
}

std::vector<WindowAccess::RecordPtr> WindowAccess::mergeAll(const ScanSnapshot& snapshot, bool managerAway,
                                                            LastMerge* last) {
    // One look at the running applications serves every window of the snapshot.
    std::optional<std::unordered_map<std::int32_t, platform::RunningApplication>> running;
    const auto applicationOf = [&](std::int32_t pid) -> const platform::RunningApplication* {
        if (!running) {
            running.emplace();
            const auto applications = services_.workspace->sharedApplications();
            if (last) last->running = applications;
            for (const platform::RunningApplication& app : *applications) running->try_emplace(app.pid, app);
        }
        const auto it = running->find(pid);
        return it == running->end() ? nullptr : &it->second;
    };

    std::unordered_set<std::string> seen;
    for (const ScannedWindow& window : snapshot.windows) {
        const platform::RunningApplication* app = applicationOf(window.pid);
        if (!app) {
            // quit since the scan
            if (last) last->complete = false;
            continue;
        }
        const std::string key = records.contains(window.id) ? window.id : unusedKey(window);
        RecordPtr& record = records[key];
        if (!record) {
            record = std::make_shared<WindowRecord>(key, window.element, *app, window.title, window.frame,
                                                    window.windowNumber, services_.clock->now());
        }
        takeScanned(*record, window);
        seen.insert(key);
        if (last) {
            // A window kept under another key than its scanned one would be given yet another
            // by a merge of the same snapshot: only a full merge finds it again.
            last->complete = last->complete && key == window.id;
            last->found.push_back(record);
        }
    }

    // A window that still exists keeps its record (and its original frame) while no manager
    // manages it; only one that is gone is forgotten.
    std::erase_if(records, [&](auto& entry) {
        if (seen.contains(entry.first) || snapshot.failedPIDs.contains(entry.second->app.pid)) return false;
        // While a window manager is being waited for, a window it lists but that cannot be read
        // yet (being taken) is kept as well.
        if (!snapshot.unmanaged.contains(entry.first) && !(managerAway && snapshot.unreadable.contains(entry.first)))
            return true;
        entry.second->unmanaged = true;
        if (last) last->letGo.push_back(entry.second);
        return false;
    });
    auto shown = shownRecords(snapshot);
    if (last) last->shown = shown;
    return sortedList(std::move(shown));
}

bool WindowAccess::tableAsLeft() const {
    const auto& table = lastMerge_->table;
    if (records.size() != table.size()) return false;
    auto it = table.begin();
    for (const auto& [key, record] : records)
        if (record != *it++) return false;
    return true;
}

bool WindowAccess::foundStillRunning() const {
    const auto applications = services_.workspace->sharedApplications();
    if (applications == lastMerge_->running) return true;
    std::vector<std::int32_t> pids;
    pids.reserve(applications->size());
    for (const platform::RunningApplication& app : *applications) pids.push_back(app.pid);
    std::sort(pids.begin(), pids.end());
    return std::all_of(lastMerge_->found.begin(), lastMerge_->found.end(), [&](const RecordPtr& record) {
        return std::binary_search(pids.begin(), pids.end(), record->app.pid);
    });
}

std::vector<WindowAccess::RecordPtr> WindowAccess::mergeAgain() {
    // Each window of the snapshot is the record it was found as last time, and every other
    // record stays as the last merge left it: only the fields are set again.
    LastMerge& last = *lastMerge_;
    const ScanSnapshot& snapshot = *last.snapshot;
    for (std::size_t i = 0; i < snapshot.windows.size(); ++i) takeScanned(*last.found[i], snapshot.windows[i]);
    for (const auto& record : last.letGo) record->unmanaged = true;
    // Each record of the list is on screen as the snapshot lists it (known in advance); the
    // same records as last time, still in the list's order, are the same list.
    bool same = true;
    std::size_t count = 0;
    for (std::size_t i = 0; i < last.table.size(); ++i) {
        WindowRecord& record = *last.table[i];
        if (record.unmanaged) continue;
        record.onScreen = last.listed[i] || (!snapshot.onScreenComplete && record.onScreen);
        same = same && count < last.shown.size() && last.shown[count].get() == &record;
        ++count;
    }
    if (includeFixture) writeScannerDiagnostics(snapshot);
    if (!same || count != last.shown.size() || !stillSorted(last.sorted)) {
        last.shown.clear();
        for (const auto& record : last.table)
            if (!record->unmanaged) last.shown.push_back(record);
        last.sorted = sortedList(last.shown);
    }
    return last.sorted;
}

std::vector<WindowAccess::RecordPtr> WindowAccess::shownRecords(const ScanSnapshot& snapshot) {
    std::vector<RecordPtr> shown;
    shown.reserve(records.size());
    for (const auto& [key, record] : records) {
        if (record->unmanaged) continue;
        // A window missing from a list the server did not answer in full keeps what was known.
        const bool listed = record->windowNumber != 0 && snapshot.onScreenIDs.contains(record->windowNumber);
        record->onScreen = listed || (!snapshot.onScreenComplete && record->onScreen);
        shown.push_back(record);
    }
    if (includeFixture) writeScannerDiagnostics(snapshot);
    return shown;
}

std::vector<WindowAccess::RecordPtr> WindowAccess::sortedList(std::vector<RecordPtr> shown) {
    struct Entry {
        std::string name;
        RecordPtr record;
    };
    std::vector<Entry> entries;
    entries.reserve(shown.size());
    for (auto& record : shown) entries.push_back({listName(*record), std::move(record)});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return listedBefore(a.name, *a.record, b.name, *b.record); });
    std::vector<RecordPtr> sorted;
    sorted.reserve(entries.size());
    for (Entry& entry : entries) sorted.push_back(std::move(entry.record));
    return sorted;
}

bool WindowAccess::stillSorted(const std::vector<RecordPtr>& list) {
    return std::is_sorted(list.begin(), list.end(), [](const RecordPtr& a, const RecordPtr& b) {
        // Compared in place when both applications have a name.
        const auto& nameA = a->app.localizedName;
        const auto& nameB = b->app.localizedName;
        if (nameA && nameB) return listedBefore(*nameA, *a, *nameB, *b);
        return listedBefore(listName(*a), *a, listName(*b), *b);
    });
}

}  // namespace arvelo
