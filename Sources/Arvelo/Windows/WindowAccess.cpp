// SPDX-License-Identifier: MIT
// WindowAccess.cpp: the window table: which applications are scanned, how a scan is folded
// into the records, the scanner diagnostics file of fixture mode, and the shared helpers of
// the frame operations (element reads, the follow-up task chain, the pointer and screens).
#include "Arvelo/Windows/WindowAccess.h"

#include "Platform/Files.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace arvelo {

std::shared_ptr<WindowAccess> WindowAccess::make(platform::Services services) {
    return std::make_shared<WindowAccess>(Passkey{}, std::move(services));
}

WindowAccess::WindowAccess(Passkey, platform::Services services)
    : services_(std::move(services)), ax_(*services_.accessibility), log_(services_.logger("windows")) {}

const std::vector<ScanApplication>& WindowAccess::applications() const {
    auto running = services_.workspace->sharedApplications();
    if (chosenApplications_ && chosenApplications_->running == running && chosenApplications_->excluded == excluded_ &&
        chosenApplications_->includeFixture == includeFixture_)
        return chosenApplications_->chosen;
    const std::int32_t ownPid = services_.workspace->ownPid();
    std::vector<ScanApplication> result;
    result.reserve(running->size());
    for (const platform::RunningApplication& app : *running) {
        // The raw identifier: an application without one compares as "".
        const std::string applicationID = app.applicationID.value_or("");
        if (!app.inTaskbar) continue;
        if (app.pid == ownPid) continue;
        if (applicationID == kZendraApplicationID) continue;
        if (excluded_.contains(applicationID)) continue;
        if ((applicationID == kFixtureApplicationID) != includeFixture_) continue;
        result.push_back({app.pid, applicationID, app.name.value_or("Window")});
    }
    chosenApplications_ = ChosenApplications{std::move(running), excluded_, includeFixture_, std::move(result)};
    return chosenApplications_->chosen;
}

std::vector<RetainedWindow> WindowAccess::retainedWindows() const {
    std::vector<RetainedWindow> result;
    result.reserve(records_.size());
    for (const auto& [key, record] : records_)
        result.push_back({record->id, record->app.pid, record->element, record->windowNumber});
    return result;
}

bool WindowAccess::retains(const std::vector<RetainedWindow>& retained) const {
    if (retained.size() != records_.size()) return false;
    auto it = retained.begin();
    for (const auto& [key, record] : records_) {
        if (it->id != record->id || it->pid != record->app.pid || it->element != record->element ||
            it->windowNumber != record->windowNumber)
            return false;
        ++it;
    }
    return true;
}

std::string WindowAccess::unusedKey(const ScannedWindow& window) const {
    if (!retiredKeys_.contains(window.id)) return window.id;
    for (std::uint32_t incarnation = 1;; ++incarnation) {
        std::string key = WindowScan::windowKey(window.pid, window.windowNumber, window.element, incarnation);
        if (!retiredKeys_.contains(key) && !records_.contains(key)) return key;
    }
}

std::vector<std::string> WindowAccess::forgetWindow(std::uint32_t number) {
    std::vector<std::string> forgotten;
    if (number == 0) return forgotten;
    std::erase_if(records_, [&](const auto& entry) {
        const WindowRecord& record = *entry.second;
        if (record.windowNumber != number && record.element.window != number) return false;
        forgotten.push_back(entry.first);
        retiredKeys_.insert(entry.first);
        return true;
    });
    // The next merge lists the records afresh.
    if (!forgotten.empty()) listedCurrent_ = false;
    return forgotten;
}

namespace {

// The window list's order: by application name (or identity), title and key.
std::string listName(const WindowRecord& record) { return record.app.name.value_or(record.applicationID()); }

bool listedBefore(const std::string& nameA, const WindowRecord& a, const std::string& nameB, const WindowRecord& b) {
    return std::tie(nameA, a.title, a.id) < std::tie(nameB, b.title, b.id);
}

bool listedBefore(const WindowRecord& a, const WindowRecord& b) {
    // Compared in place when both applications have a name.
    if (a.app.name && b.app.name) return listedBefore(*a.app.name, a, *b.app.name, b);
    return listedBefore(listName(a), a, listName(b), b);
}

}  // namespace

const std::vector<std::shared_ptr<const WindowRecord>>& WindowAccess::merge(const ScanSnapshot& snapshot,
                                                                            bool managerAway) {
    // One look at the running applications serves every window of the snapshot; they are
    // looked up by process, in place.
    std::shared_ptr<const std::vector<platform::RunningApplication>> running;
    std::vector<const platform::RunningApplication*> byPid;
    const auto applicationOf = [&](std::int32_t pid) -> const platform::RunningApplication* {
        if (!running) {
            running = services_.workspace->sharedApplications();
            byPid.reserve(running->size());
            for (const platform::RunningApplication& app : *running) byPid.push_back(&app);
            // Stable: the first of a process listed twice is the one found.
            std::stable_sort(byPid.begin(), byPid.end(), [](const auto* a, const auto* b) { return a->pid < b->pid; });
        }
        const auto it = std::lower_bound(byPid.begin(), byPid.end(), pid,
                                         [](const auto* app, std::int32_t p) { return app->pid < p; });
        return it == byPid.end() || (*it)->pid != pid ? nullptr : *it;
    };

    // Whether the records the list holds changed: one was made, dropped, or let go or taken
    // again by a window manager.
    bool membersChanged = false;
    std::vector<const WindowRecord*> seen;
    seen.reserve(snapshot.windows.size());
    for (const ScannedWindow& window : snapshot.windows) {
        const platform::RunningApplication* app = applicationOf(window.pid);
        auto found = records_.find(window.id);
        // Off the list of running applications since the scan: it quit, or a window manager
        // changing hands lists its windows again one by one. A new window waits for the next
        // scan; a known one was found and keeps its record (its original frame with it).
        if (!app && found == records_.end()) continue;
        if (found == records_.end()) found = records_.try_emplace(unusedKey(window)).first;
        RecordPtr& record = found->second;
        if (!record) {
            record = std::make_shared<WindowRecord>(found->first, window.element, *app, window.title, window.frame,
                                                    window.windowNumber, services_.clock->now());
            membersChanged = true;
        }
        record->title = window.title;
        record->frame = window.frame;
        record->minimized = window.minimized;
        if (window.minimized == false) record->showAskedAt.reset();
        if (record->maximizedAxes != window.maximizedAxes) record->maximizedAxesSince = services_.clock->now();
        record->maximizedAxes = window.maximizedAxes;
        if (window.maximizedAxes == 0) record->keptByManager = false;
        record->fullScreen = window.fullScreen;
        // A known window found under a new element (recognised by its window number) is only
        // reachable through the new one: the old element is dead.
        record->element = window.element;
        membersChanged = membersChanged || record->unmanaged;
        record->unmanaged = false;
        seen.push_back(record.get());
    }
    std::sort(seen.begin(), seen.end());

    // A window that still exists keeps its record (and its original frame) while no manager
    // manages it; only one that is gone is forgotten.
    std::erase_if(records_, [&](auto& entry) {
        if (std::binary_search(seen.begin(), seen.end(), entry.second.get()) ||
            snapshot.failedPIDs.contains(entry.second->app.pid))
            return false;
        // While a window manager is being waited for, a window it lists but that cannot be read
        // yet (being taken) is kept as well.
        if (!snapshot.unmanaged.contains(entry.first) && !(managerAway && snapshot.unreadable.contains(entry.first))) {
            membersChanged = true;
            return true;
        }
        membersChanged = membersChanged || !entry.second->unmanaged;
        entry.second->unmanaged = true;
        return false;
    });

    for (const auto& [key, record] : records_) {
        if (record->unmanaged) continue;
        // A window missing from a list the server did not answer in full keeps what was known.
        const bool listed = record->windowNumber != 0 && snapshot.onScreenIDs.contains(record->windowNumber);
        record->onScreen = listed || (!snapshot.onScreenComplete && record->onScreen);
    }

    if (includeFixture_) writeScannerDiagnostics(snapshot);

    // The same records as the last merge listed, still in order (a title may have changed): the
    // same list. Otherwise sorted by application name (or identity), title and key.
    if (listedCurrent_ && !membersChanged &&
        std::is_sorted(listed_.begin(), listed_.end(),
                       [](const auto& a, const auto& b) { return listedBefore(*a, *b); }))
        return listed_;
    struct Entry {
        std::string name;
        RecordPtr record;
    };
    std::vector<Entry> entries;
    entries.reserve(records_.size());
    for (const auto& [key, record] : records_)
        if (!record->unmanaged) entries.push_back({listName(*record), record});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return listedBefore(a.name, *a.record, b.name, *b.record); });
    listed_.clear();
    listed_.reserve(entries.size());
    for (Entry& entry : entries) listed_.push_back(std::move(entry.record));
    listedCurrent_ = true;
    return listed_;
}

void WindowAccess::writeScannerDiagnostics(const ScanSnapshot& snapshot) const {
    const auto& support = services_.folders.applicationSupport;
    if (!support) return;
    try {
        const std::string text = nlohmann::json(snapshot.diagnostics).dump(2);
        platform::writeFileAtomically(*support / "Arvelo" / "scanner-diagnostics.json", text);
    } catch (const nlohmann::json::exception& error) {
        // A title or name that is not valid UTF-8 cannot be written; the file is left as it was.
        log_.info(std::string("scanner-diagnostics.json not written: ") + error.what());
    }
}

std::optional<Rect> WindowAccess::rect(const platform::AccessElement& element) const {
    return WindowScan::rect(ax_, element, kNormalTimeout);
}

bool WindowAccess::boolValue(const platform::AccessElement& element, std::string_view attribute) const {
    return WindowScan::boolValue(ax_, element, attribute, kNormalTimeout);
}

bool WindowAccess::minimizedNow(const WindowRecord& record) const {
    return boolValue(record.element, platform::ax::kMinimized);
}

std::vector<bool> WindowAccess::windowsGone(const std::vector<platform::AccessElement>& elements) const {
    std::vector<bool> gone(elements.size(), false);
    if (elements.empty()) return gone;
    const auto values = ax_.copyAttributeValues(elements, {std::string(platform::ax::kRole)}, kNormalTimeout);
    for (std::size_t i = 0; i < elements.size() && i < values.size(); ++i)
        gone[i] = !values[i].empty() && values[i][0].error == platform::AccessError::invalidUIElement;
    return gone;
}

bool WindowAccess::minimizedByArranger(const WindowRecord& record) const {
    return record.minimizeAwaited || record.minimizeInFlight ||
           (record.showAskedAt && services_.clock->now() - *record.showAskedAt < kShowBound);
}

void WindowAccess::setMinimized(WindowRecord& record, bool minimized, double timeout) {
    noteShowAsked(record, minimized);
    if (ax_.setAttributeValue(record.element, platform::ax::kMinimized, minimized, timeout) ==
        platform::AccessError::success)
        record.minimized = minimized;
}

void WindowAccess::setMinimized(const std::vector<WindowRecord*>& records, bool minimized, double timeout) {
    if (records.empty()) return;
    std::vector<platform::AccessElement> elements;
    elements.reserve(records.size());
    for (WindowRecord* record : records) {
        noteShowAsked(*record, minimized);
        elements.push_back(record->element);
    }
    const std::vector<platform::AccessValue> values(records.size(), platform::AccessValue(minimized));
    const auto errors = ax_.setAttributeValues(elements, platform::ax::kMinimized, values, timeout);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (errors[i] == platform::AccessError::success) records[i]->minimized = minimized;
}

void WindowAccess::noteShowAsked(WindowRecord& record, bool minimized) const {
    // The first request counts: asking again (a request that did not go through, a check that
    // still reads it minimised) does not stretch the bound.
    if (minimized)
        record.showAskedAt.reset();
    else if (!record.showAskedAt)
        record.showAskedAt = services_.clock->now();
}

void WindowAccess::startTask(const RecordPtr& record, const Rect& target, std::span<const double> delays, Pass run,
                             std::size_t pass) {
    std::weak_ptr<WindowRecord> weakRecord = record;
    // Counted until the pass has run, and the next one counted in its stead.
    afterCounted(delays[pass], [weakRecord, target, delays, run, pass](WindowAccess& self) {
        const auto held = weakRecord.lock();
        if (!held) return;
        // A record forgotten (its window closed: the number may name another window by now) or
        // dropped from the table is looked at no more.
        const auto kept = self.records_.find(held->id);
        if (kept == self.records_.end() || kept->second != held) return;
        if ((self.*run)(held, target, pass) && pass + 1 < delays.size())
            self.startTask(held, target, delays, run, pass + 1);
    });
}

void WindowAccess::afterCounted(double delay, std::function<void(WindowAccess&)> work) {
    std::weak_ptr<WindowAccess> weakSelf = weak_from_this();
    ++tasksUnderway_;
    services_.dispatch->after(delay, [weakSelf, work = std::move(work)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        struct Done {
            WindowAccess& access;
            ~Done() { --access.tasksUnderway_; }
        } done{*self};
        work(*self);
    });
}

bool WindowAccess::within(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

bool WindowAccess::leftButtonDown() const { return services_.pointer->leftButtonDown(); }

Size WindowAccess::minimumCap() const {
    Size largest;
    for (const platform::Screen& screen : services_.screens->screens()) {
        largest.width = std::max(largest.width, screen.visibleFrame.absWidth());
        largest.height = std::max(largest.height, screen.visibleFrame.absHeight());
    }
    return {largest.width * kMinimumCapFraction, largest.height * kMinimumCapFraction};
}

}  // namespace arvelo
