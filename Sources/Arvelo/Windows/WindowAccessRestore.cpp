// SPDX-License-Identifier: MIT
// WindowAccessRestore.cpp: putting windows back at their original frames. A window keeps its
// original frame until a read-back shows it there, so a restore that fails can be tried again
// (and the original still reaches the recovery file) instead of being lost.
// Restoring every window sends each its frame, stage by stage across all of them and minimised
// or not (window managers move an iconified window as any other), then shows again together
// the minimised ones that were not minimised before they were arranged, then reads every frame
// back in one batch: a window found back is confirmed at once, the others by the restore's
// checks, which read them together too and write one window on its own only at the last. A
// window manager answers each request in its own time, and a read of a window waits for its
// answer, so one window after another five hundred windows would cost five hundred waits (and
// un-minimised first, a manager that animates each restore answers the frames behind every
// animation); together they cost one wait a stage. At the end of a quit, one last read of every
// window still away confirms those back and sends the others their frames (and shows them)
// once more, waiting for nothing after.
#include "Arvelo/Windows/WindowAccess.h"

#include "Platform/TestHold.h"

#include <algorithm>
#include <cmath>

namespace arvelo {
namespace {
namespace ax = platform::ax;

std::vector<platform::AccessElement> elementsOf(const std::vector<std::shared_ptr<WindowRecord>>& records) {
    std::vector<platform::AccessElement> elements;
    elements.reserve(records.size());
    for (const auto& record : records) elements.push_back(record->element);
    return elements;
}
}  // namespace

void WindowAccess::restore(const RecordPtr& record) {
    std::vector<WindowRecord*> minimizing;
    putBack(record, minimizing);
    setMinimized(minimizing, true);
}

void WindowAccess::putBack(const RecordPtr& record, std::vector<WindowRecord*>& minimizing) {
    WindowRecord& r = *record;
    if (!r.originalFrame) return;
    const Rect target = *r.originalFrame;
    if (dryRun_) {
        // Nothing is written: the record says the window is back.
        r.frame = target;
        r.expectedFrame.reset();
        r.settledFrame.reset();
        r.parked = false;
        r.restoreTarget.reset();
        r.originalFrame.reset();
        return;
    }
    if (boolValue(r.element, ax::kMinimized)) setMinimized(r, false);
    // Neither placed nor parked any more: a placement's checks still running stop at their
    // next test, and the restore's own checks take over.
    r.expectedFrame.reset();
    r.parked = false;
    writeFrame(r, target, kRestoreWriteTolerance);
    if (r.originalMinimized) minimizing.push_back(&r);
    r.restoreTarget = target;
    startTask(record, target, kRestoreDelays, &WindowAccess::restorePass);
}

void WindowAccess::restoreAll() {
    std::vector<RecordPtr> all;
    for (const auto& [key, record] : records_)
        if (record->originalFrame) all.push_back(record);
    restore(all);
}

void WindowAccess::restore(const std::vector<RecordPtr>& records) {
    std::vector<RecordPtr> restoring;
    for (const RecordPtr& record : records) {
        if (!record->originalFrame) continue;
        // No write moves it while the manager keeps it in its edge tile: each would only wait
        // out the manager's answer. A hidden tab is shown again; its original frame is kept for
        // a later restore.
        if (record->keptByManager && !dryRun_) {
            log_.info("The window manager keeps a window in its own edge tile; it cannot be put back",
                      record->title + " " + toString(*record->originalFrame));
            record->parked = false;
            if (!record->originalMinimized && boolValue(record->element, ax::kMinimized)) setMinimized(*record, false);
            continue;
        }
        restoring.push_back(record);
    }
    // The windows that were minimised before they were arranged are minimised again together,
    // once every window is back.
    std::vector<WindowRecord*> minimizing;
    if (dryRun_ || restoring.size() < 2) {
        for (const RecordPtr& record : restoring) putBack(record, minimizing);
    } else {
        sendAhead(restoring);
        showAll(restoring);
        const std::vector<bool> back = confirmBack(restoring);
        // A window not back yet (a manager still showing it again, or one that took its frame
        // elsewhere) is looked at again by the restore's checks, all of them in one read each
        // time. Until it is seen back it counts as placed or parked where the arranger left it
        // (its recovery entry says where that is); the placement's own checks stop.
        std::vector<std::weak_ptr<WindowRecord>> later;
        for (std::size_t i = 0; i < restoring.size(); ++i) {
            WindowRecord& r = *restoring[i];
            if (r.originalMinimized) minimizing.push_back(&r);
            if (back[i]) continue;
            r.restoreTarget = r.originalFrame;
            later.push_back(restoring[i]);
        }
        if (!later.empty()) checkRestores(std::move(later), 0);
        if (std::find(back.begin(), back.end(), true) != back.end() && onRestoreConfirmed_) onRestoreConfirmed_();
    }
    setMinimized(minimizing, true);
}

void WindowAccess::showAll(const std::vector<RecordPtr>& restoring) {
    const std::vector<platform::AccessElement> elements = elementsOf(restoring);
    const auto values = ax_.copyAttributeValues(elements, {std::string(ax::kMinimized)}, kNormalTimeout);
    std::vector<WindowRecord*> showing;
    for (std::size_t i = 0; i < restoring.size() && i < values.size(); ++i)
        if (!restoring[i]->originalMinimized && values[i][0].ok() && values[i][0].value.boolean().value_or(false))
            showing.push_back(restoring[i].get());
    setMinimized(showing, false);
}

std::vector<bool> WindowAccess::confirmBack(const std::vector<RecordPtr>& restoring) {
    const std::vector<platform::AccessElement> elements = elementsOf(restoring);
    const auto values = ax_.copyAttributeValues(
        elements, {std::string(ax::kPosition), std::string(ax::kSize), std::string(ax::kMinimized)}, kNormalTimeout);
    std::vector<bool> back(restoring.size(), false);
    for (std::size_t i = 0; i < restoring.size() && i < values.size(); ++i) {
        WindowRecord& r = *restoring[i];
        const auto position = values[i][0].ok() ? values[i][0].value.point() : std::nullopt;
        const auto size = values[i][1].ok() ? values[i][1].value.size() : std::nullopt;
        if (!position || !size) continue;
        const Rect current(*position, *size);
        if (!within(current, *r.originalFrame, kRestoreTolerance)) continue;
        // Still minimised by the park (its manager has not shown it yet): not back.
        if (stillHidden(r, values[i][2])) continue;
        // Neither placed nor parked any more, and back: its original is forgotten.
        back[i] = true;
        r.expectedFrame.reset();
        r.parked = false;
        r.settledFrame = current;
        r.restoreTarget.reset();
        r.originalFrame.reset();
    }
    return back;
}

void WindowAccess::sendAhead(const std::vector<RecordPtr>& restoring) {
    if (restoring.empty()) return;
    const std::vector<platform::AccessElement> elements = elementsOf(restoring);
    const std::vector<std::string> attributes{std::string(ax::kPosition), std::string(ax::kSize)};
    const auto values = ax_.copyAttributeValues(elements, attributes, kNormalTimeout);

    struct Ahead {
        platform::AccessElement element;
        Rect current;
        Rect target;
    };
    std::vector<Ahead> ahead;
    for (std::size_t i = 0; i < restoring.size() && i < values.size(); ++i) {
        const auto position = values[i][0].ok() ? values[i][0].value.point() : std::nullopt;
        const auto size = values[i][1].ok() ? values[i][1].value.size() : std::nullopt;
        // A window that cannot be read is left to its own restore.
        if (!position || !size) continue;
        ahead.push_back(
            {elements[i], Rect(position->x, position->y, size->width, size->height), *restoring[i]->originalFrame});
    }
    // The stages of the staged write, each across every window in one batch.
    const auto send = [&](std::string_view attribute, const auto& needed, const auto& value) {
        std::vector<platform::AccessElement> written;
        std::vector<platform::AccessValue> values;
        for (Ahead& a : ahead) {
            if (!needed(a)) continue;
            written.push_back(a.element);
            values.push_back(value(a));
        }
        if (!written.empty()) ax_.setAttributeValues(written, attribute, values, kWriteTimeout);
    };
    const auto smaller = [](const Ahead& a) {
        return Size{std::min(a.current.width, a.target.width), std::min(a.current.height, a.target.height)};
    };
    send(
        ax::kSize,
        [](const Ahead& a) {
            return a.current.width > a.target.width + kRestoreWriteTolerance ||
                   a.current.height > a.target.height + kRestoreWriteTolerance;
        },
        [&](const Ahead& a) { return platform::AccessValue(smaller(a)); });
    platform::holdForTest(services_.environment, "restore-sizes-sent", log_);
    for (Ahead& a : ahead) a.current = Rect(a.current.x, a.current.y, smaller(a).width, smaller(a).height);
    send(
        ax::kPosition,
        [](const Ahead& a) {
            return std::abs(a.current.x - a.target.x) > kRestoreWriteTolerance ||
                   std::abs(a.current.y - a.target.y) > kRestoreWriteTolerance;
        },
        [](const Ahead& a) { return platform::AccessValue(a.target.origin()); });
    send(
        ax::kSize,
        [](const Ahead& a) {
            return std::abs(a.current.width - a.target.width) > kRestoreWriteTolerance ||
                   std::abs(a.current.height - a.target.height) > kRestoreWriteTolerance;
        },
        [](const Ahead& a) { return platform::AccessValue(a.target.size()); });
}

void WindowAccess::finishRestores() {
    if (dryRun_) return;
    // Every window still out of its original frame, read in one batch.
    std::vector<RecordPtr> held;
    std::vector<platform::AccessElement> elements;
    for (const auto& [key, record] : records_) {
        if (!record->originalFrame || record->keptByManager) continue;
        held.push_back(record);
        elements.push_back(record->element);
    }
    if (held.empty()) return;
    const auto values = ax_.copyAttributeValues(
        elements, {std::string(ax::kPosition), std::string(ax::kSize), std::string(ax::kMinimized)}, kNormalTimeout);
    bool confirmed = false;
    std::vector<WindowRecord*> showing;
    std::vector<RecordPtr> resending;
    for (std::size_t i = 0; i < held.size() && i < values.size(); ++i) {
        WindowRecord& r = *held[i];
        const auto position = values[i][0].ok() ? values[i][0].value.point() : std::nullopt;
        const auto size = values[i][1].ok() ? values[i][1].value.size() : std::nullopt;
        const bool hidden = stillHidden(r, values[i][2]);
        if (hidden) showing.push_back(&r);
        const bool there = position && size && within(Rect(*position, *size), *r.originalFrame, kRestoreTolerance);
        if (there && !hidden) {
            r.expectedFrame.reset();
            r.parked = false;
            r.restoreTarget.reset();
            r.originalFrame.reset();
            confirmed = true;
            continue;
        }
        if (position && size && !there) resending.push_back(held[i]);
    }
    // Neither is waited for beyond its own request batch: what is not back now is left to the
    // next start, which finds its entry in the recovery file.
    sendAhead(resending);
    setMinimized(showing, false);
    if (confirmed && onRestoreConfirmed_) onRestoreConfirmed_();
}

void WindowAccess::checkRestores(std::vector<std::weak_ptr<WindowRecord>> records, std::size_t pass) {
    afterCounted(kRestoreDelays[pass],
                 [records = std::move(records), pass](WindowAccess& self) { self.checkRestoresPass(records, pass); });
}

void WindowAccess::checkRestoresPass(const std::vector<std::weak_ptr<WindowRecord>>& records, std::size_t pass) {
    // The windows still being put back to the frame this restore gave them.
    std::vector<RecordPtr> held;
    std::vector<platform::AccessElement> elements;
    for (const auto& weak : records) {
        const auto record = weak.lock();
        if (!record || !record->originalFrame || record->restoreTarget != record->originalFrame) continue;
        // Forgotten since (its window closed) or dropped: not put back any more.
        if (const auto kept = records_.find(record->id); kept == records_.end() || kept->second != record) continue;
        held.push_back(record);
        elements.push_back(record->element);
    }
    if (held.empty()) return;
    const auto values = ax_.copyAttributeValues(
        elements, {std::string(ax::kPosition), std::string(ax::kSize), std::string(ax::kMinimized)}, kNormalTimeout);
    // A window still minimised that was not before it was arranged is shown again (its manager
    // lost the request); all of them together.
    std::vector<WindowRecord*> showing;
    std::vector<bool> hidden(held.size(), false);
    for (std::size_t i = 0; i < held.size() && i < values.size(); ++i)
        if ((hidden[i] = stillHidden(*held[i], values[i][2]))) showing.push_back(held[i].get());
    setMinimized(showing, false);
    bool confirmed = false;
    std::vector<std::weak_ptr<WindowRecord>> again;
    std::vector<RecordPtr> resending;
    for (std::size_t i = 0; i < held.size(); ++i) {
        WindowRecord& r = *held[i];
        const auto position = i < values.size() && values[i][0].ok() ? values[i][0].value.point() : std::nullopt;
        const auto size = i < values.size() && values[i][1].ok() ? values[i][1].value.size() : std::nullopt;
        const bool there = position && size && within(Rect(*position, *size), *r.originalFrame, kRestoreTolerance);
        // At its frame but still minimised: shown again just now, looked at again next pass.
        // Not back until it shows: after the last pass it keeps its original (a later restore,
        // the quit's last look or the next start shows it).
        if (there && hidden[i]) {
            if (pass + 1 < kRestoreDelays.size()) again.push_back(held[i]);
            continue;
        }
        if (there) {
            r.expectedFrame.reset();
            r.parked = false;
            r.restoreTarget.reset();
            r.originalFrame.reset();
            confirmed = true;
            continue;
        }
        // Elsewhere: before the last check its frame is sent again with the others' (a manager
        // still animating its return takes it then); at the last, it is written and read back
        // on its own, as a single restore's last check does.
        if (pass + 1 < kRestoreDelays.size()) {
            if (position && size) resending.push_back(held[i]);
            again.push_back(held[i]);
        } else {
            restorePass(held[i], *r.originalFrame, pass);
        }
    }
    if (confirmed && onRestoreConfirmed_) onRestoreConfirmed_();
    sendAhead(resending);
    if (!again.empty()) checkRestores(std::move(again), pass + 1);
}

bool WindowAccess::restorePass(const RecordPtr& record, const Rect& target, std::size_t pass) {
    WindowRecord& r = *record;
    // A new place, park or restore took over.
    if (r.restoreTarget != target || r.originalFrame != target) return false;
    const auto confirm = [&] {
        r.expectedFrame.reset();
        r.parked = false;
        r.restoreTarget.reset();
        r.originalFrame.reset();
        if (onRestoreConfirmed_) onRestoreConfirmed_();
        return false;
    };
    const bool last = pass + 1 == kRestoreDelays.size();
    if (const auto current = rect(r.element)) {
        if (within(*current, target, kRestoreTolerance)) return confirm();
        writeFrame(r, target, kRestoreWriteTolerance);
        // The last pass reads its own write back.
        if (last) {
            const auto after = rect(r.element);
            if (after && within(*after, target, kRestoreTolerance)) return confirm();
        }
    }
    if (last) {
        r.restoreTarget.reset();
        const auto now = rect(r.element);
        log_.info("\"" + r.title + "\" (" + r.applicationID() + ") did not return to its original frame " +
                      toString(target) + (now ? ", it stands at " + toString(*now) : std::string()) +
                      (mostlyOffScreen(target) ? ": most of that frame lies outside every screen, and window "
                                                 "managers keep a window a program moves in sight"
                                               : std::string()) +
                      "; the frame is kept for a later restore",
                  r.id + " " + toString(target));
    }
    return true;
}

bool WindowAccess::stillHidden(const WindowRecord& record, const platform::AccessResult& minimized) {
    if (record.originalMinimized) return false;
    return record.minimizeInFlight || (minimized.ok() && minimized.value.boolean().value_or(false));
}

bool WindowAccess::mostlyOffScreen(const Rect& frame) const {
    const auto screens = services_.screens->screens();
    if (screens.empty() || frame.isEmpty()) return false;
    const double primaryHeight = screens.front().frame.height;
    double visible = 0;
    for (const platform::Screen& screen : screens) {
        const Rect& f = screen.frame;  // bottom-left-origin space
        const Rect shared = frame.intersection(Rect(f.x, primaryHeight - f.y - f.height, f.width, f.height));
        if (!shared.isEmpty()) visible += shared.width * shared.height;
    }
    return visible < frame.width * frame.height / 2;
}

}  // namespace arvelo
