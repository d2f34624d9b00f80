// SPDX-License-Identifier: MIT
// WindowAccessMinimizing.cpp: minimising parked windows a few at a time. A window manager takes
// requests one after another in the order they come, and one that animates each minimise (or
// runs on a loaded machine) may take a third of a second for each: five hundred minimises sent
// at once would hold every later request (the quit's restore among them) for minutes. So the
// minimises go out kMinimizeBatch at a time; the next batch goes out once the last one is read
// back applied, or once the manager has applied none of it for kMinimizeStallBound (those are
// still watched until applied). Between batches the main loop runs, so a quit that comes
// meanwhile stops the rest: from then on no minimise is sent at all, and the quit waits for
// those already sent, showing again each window one of them hid.
#include "Arvelo/Windows/WindowAccess.h"

#include <algorithm>

namespace arvelo {
namespace {
namespace ax = platform::ax;
}

void WindowAccess::queueMinimizes(const std::vector<RecordPtr>& records) {
    for (const RecordPtr& record : records) {
        // One still on its way is waited for, not sent again.
        if (record->minimizeAwaited || record->minimizeInFlight) continue;
        record->minimizeAwaited = true;
        minimizeQueue_.push_back(record);
    }
    sendMinimizes();
}

bool WindowAccess::inTable(const RecordPtr& record) const {
    const auto kept = records_.find(record->id);
    return kept != records_.end() && kept->second == record;
}

bool WindowAccess::awaitsMinimize(const RecordPtr& record) const {
    return inTable(record) && record->parked && !record->restoreTarget && minimizeParked() && !minimizingStopped_;
}

void WindowAccess::sendMinimizes() {
    // The last batch is still waited for: its check sends the next one.
    if (!minimizesOut_.empty() || minimizingStopped_) return;
    std::vector<RecordPtr> batch;
    while (!minimizeQueue_.empty() && batch.size() < kMinimizeBatch) {
        const RecordPtr record = minimizeQueue_.front().lock();
        minimizeQueue_.pop_front();
        if (!record) continue;
        if (awaitsMinimize(record))
            batch.push_back(record);
        else
            record->minimizeAwaited = false;
    }
    if (batch.empty()) return;
    std::vector<WindowRecord*> hiding;
    std::vector<std::optional<bool>> before;
    for (const RecordPtr& record : batch) {
        // A request that goes through marks its record minimised; one that does not leaves
        // what was known before.
        before.push_back(record->minimized);
        record->minimized.reset();
        hiding.push_back(record.get());
    }
    setMinimized(hiding, true, kParkTimeout);
    std::vector<RecordPtr> sent;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i]->minimized == true) {
            sent.push_back(batch[i]);
        } else {
            // Refused: the drift check parks it again.
            batch[i]->minimized = before[i];
            batch[i]->minimizeAwaited = false;
        }
    }
    minimizeProgressAt_ = services_.clock->now();
    for (const RecordPtr& record : sent) record->minimizeInFlight = true;
    // Read back at once: what the manager applied within the request's own wait is done.
    std::vector<platform::AccessElement> elements;
    for (const RecordPtr& record : sent) elements.push_back(record->element);
    const auto values = sent.empty() ? decltype(ax_.copyAttributeValues(elements, {}, 0)){}
                                     : ax_.copyAttributeValues(elements, {std::string(ax::kMinimized)}, kNormalTimeout);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const platform::AccessResult& read = values[i][0];
        if (read.ok() && read.value.boolean().value_or(false)) {
            sent[i]->minimizeAwaited = false;
            sent[i]->minimizeInFlight = false;
        } else {
            minimizesOut_.push_back(sent[i]);
        }
    }
    // The rest is looked at again later; the next batch goes on the next turn of the main
    // loop at the soonest, so whatever else waits (a quit) runs first.
    if (!minimizesOut_.empty())
        scheduleMinimizeCheck(kMinimizeCheckDelay);
    else if (!minimizeQueue_.empty())
        scheduleMinimizeCheck(0);
}

void WindowAccess::scheduleMinimizeCheck(double delay) {
    const double due = services_.clock->now() + delay;
    if (minimizeCheckScheduled_ && minimizeCheckDue_ <= due) return;
    minimizeCheckScheduled_ = true;
    minimizeCheckDue_ = due;
    const std::uint64_t generation = ++minimizeCheckGeneration_;
    afterCounted(delay, [generation](WindowAccess& self) {
        // A sooner check took this one's place.
        if (generation != self.minimizeCheckGeneration_) return;
        self.minimizeCheckScheduled_ = false;
        self.checkMinimizes();
    });
}

std::size_t WindowAccess::minimizesOutstanding() const {
    std::size_t inFlight = 0;
    for (const auto* list : {&minimizesOut_, &minimizesLate_})
        for (const auto& weak : *list)
            if (const RecordPtr record = weak.lock(); record && record->minimizeInFlight && inTable(record)) ++inFlight;
    if (!minimizingStopped_) return inFlight;
    const double since = std::max(minimizingStoppedAt_, minimizeProgressAt_);
    return services_.clock->now() - since < kMinimizeStallBound ? inFlight : 0;
}

void WindowAccess::checkMinimizes() {
    // Every minimise sent is watched until the manager applied it, even once the window is no
    // longer to be minimised (placed, restored, or the program quits): one that lands after
    // the window was shown again hides it, and it is shown once more. A window forgotten
    // meanwhile (closed) is watched no more.
    std::vector<RecordPtr> waiting;
    std::vector<bool> late;
    for (auto* list : {&minimizesOut_, &minimizesLate_}) {
        for (const auto& weak : *list) {
            const RecordPtr record = weak.lock();
            if (!record || !record->minimizeInFlight) continue;
            if (!inTable(record)) {
                record->minimizeAwaited = false;
                record->minimizeInFlight = false;
                continue;
            }
            // Sent again since (parked once more): watched once, with the newer batch.
            if (std::find(waiting.begin(), waiting.end(), record) != waiting.end()) continue;
            waiting.push_back(record);
            late.push_back(list == &minimizesLate_);
        }
        list->clear();
    }
    if (!waiting.empty()) {
        std::vector<platform::AccessElement> elements;
        elements.reserve(waiting.size());
        for (const RecordPtr& record : waiting) elements.push_back(record->element);
        const auto values = ax_.copyAttributeValues(elements, {std::string(ax::kMinimized)}, kNormalTimeout);
        std::vector<WindowRecord*> showing;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            const platform::AccessResult& read = values[i][0];
            if (read.ok() && read.value.boolean().value_or(false)) {
                waiting[i]->minimizeAwaited = false;
                waiting[i]->minimizeInFlight = false;
                waiting[i]->minimized = true;
                minimizeProgressAt_ = services_.clock->now();
                if (!awaitsMinimize(waiting[i]) && !waiting[i]->originalMinimized) showing.push_back(waiting[i].get());
            } else {
                // Not applied yet, or the read was not answered: still waited for.
                (late[i] ? minimizesLate_ : minimizesOut_).push_back(waiting[i]);
            }
        }
        setMinimized(showing, false);
    }
    if (!minimizesOut_.empty() && services_.clock->now() - minimizeProgressAt_ >= kMinimizeStallBound) {
        // The manager applied none of the batch for a while (it is slow, or drops them): the
        // next batch goes out, and these are still watched, less often. None is sent again
        // meanwhile (the drift check leaves their windows alone).
        log_.info("The window manager did not minimise " + std::to_string(minimizesOut_.size()) +
                  " parked windows within " + std::to_string(int(kMinimizeStallBound)) +
                  " s; the next ones go out, and these are still watched");
        for (const auto& weak : minimizesOut_)
            if (const RecordPtr record = weak.lock()) record->minimizeAwaited = false;
        minimizesLate_.insert(minimizesLate_.end(), minimizesOut_.begin(), minimizesOut_.end());
        minimizesOut_.clear();
    }
    if (!minimizesOut_.empty())
        scheduleMinimizeCheck(kMinimizeCheckDelay);
    else if (!minimizesLate_.empty())
        // A quit waits for them: read back as often as the batch then.
        scheduleMinimizeCheck(minimizingStopped_ ? kMinimizeCheckDelay : kMinimizeLateCheckDelay);
    sendMinimizes();
}

void WindowAccess::showBehindLateMinimizes() {
    // The program ends with minimises the manager has not applied yet (it is far behind, on a
    // loaded machine): each would hide its window once applied, with nobody left to show it
    // again. A request to show the window does nothing while it is still shown; an activation
    // does, once it is taken: it comes behind the minimise, as the manager takes requests in
    // order, and shows the window again (raised, and the last one focused). Their originals
    // stay in the recovery file meanwhile, for the next start.
    std::vector<platform::AccessElement> elements;
    for (const auto* list : {&minimizesOut_, &minimizesLate_})
        for (const auto& weak : *list)
            if (const RecordPtr record = weak.lock();
                record && record->minimizeInFlight && !record->originalMinimized && inTable(record) &&
                std::find(elements.begin(), elements.end(), record->element) == elements.end())
                elements.push_back(record->element);
    if (elements.empty()) return;
    log_.info(std::to_string(elements.size()) + (elements.size() == 1 ? " window" : " windows") +
              " the window manager has not minimised yet " + (elements.size() == 1 ? "is" : "are") +
              " asked to show again once it has");
    const std::vector<platform::AccessValue> values(elements.size(), platform::AccessValue(true));
    ax_.setAttributeValues(elements, ax::kMain, values, kNormalTimeout);
}

void WindowAccess::stopMinimizing() {
    if (!minimizingStopped_) minimizingStoppedAt_ = services_.clock->now();
    minimizingStopped_ = true;
    for (const auto& weak : minimizeQueue_)
        if (const RecordPtr record = weak.lock()) record->minimizeAwaited = false;
    minimizeQueue_.clear();
    // Those already sent are read back at the batch's pace from now on.
    if (!minimizesLate_.empty()) scheduleMinimizeCheck(kMinimizeCheckDelay);
}

}  // namespace arvelo
