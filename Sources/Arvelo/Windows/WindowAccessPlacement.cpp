// SPDX-License-Identifier: MIT
// WindowAccessPlacement.cpp: placing a window at a frame and making it stick: the staged
// write (shrink, move, size), the five read-back checks that write again while the window is
// elsewhere, and the late check that learns the window's minimum size from what it took; both
// leave a window the manager maximised meanwhile to the tick.
#include "Arvelo/Windows/WindowAccess.h"

#include <algorithm>
#include <cmath>

namespace arvelo {
namespace {

namespace ax = platform::ax;
using platform::AccessError;

// The late check's single pass.
constexpr std::array<double, 1> kLateCheck{WindowAccess::kLateCheckDelay};

}  // namespace

bool WindowAccess::place(const RecordPtr& record, const Rect& frame) {
    WindowRecord& r = *record;
    if (dryRun_) {
        r.parked = false;
        r.expectedFrame = frame;
        r.settledFrame = frame;
        r.frame = frame;
        return true;
    }
    noteOriginal(r);
    r.restoreTarget.reset();
    r.parked = false;
    if (boolValue(r.element, ax::kMinimized)) setMinimized(r, false);
    r.expectedFrame = frame;
    const bool written = writeFrame(r, frame);
    startTask(record, frame, kCheckDelays, &WindowAccess::checkPass);
    startTask(record, frame, kLateCheck, &WindowAccess::latePass);
    return written;
}

void WindowAccess::noteOriginal(WindowRecord& record) {
    if (record.originalFrame) return;
    record.originalFrame = rect(record.element).value_or(record.frame);
    record.originalMinimized = boolValue(record.element, ax::kMinimized);
}

Size WindowAccess::fittedSize(const WindowRecord& record, Size size) const {
    if (dryRun_) return size;
    return ax_.fittedSize(record.element, size, kNormalTimeout).value_or(size);
}

std::optional<Size> WindowAccess::statedMinimum(WindowRecord& record) const {
    if (dryRun_) return std::nullopt;
    if (!record.statedMinimum) {
        // Asked for nothing at all, a window answers the least it takes.
        record.statedMinimum = ax_.fittedSize(record.element, {1, 1}, kNormalTimeout);
    }
    return record.statedMinimum;
}

bool WindowAccess::takeStatedMinimum(WindowRecord& record) const {
    const auto stated = statedMinimum(record);
    if (!stated) return false;
    const Size cap = minimumCap();
    const Size raised{std::max(record.minimum.width, std::min(stated->width, cap.width)),
                      std::max(record.minimum.height, std::min(stated->height, cap.height))};
    if (raised.width - record.minimum.width <= kMinimumChange &&
        raised.height - record.minimum.height <= kMinimumChange)
        return false;
    record.minimum = raised;
    return true;
}

bool WindowAccess::placedAt(const WindowRecord& record, const Rect& current, const Rect& target) const {
    if (within(current, target, kCheckTolerance)) return true;
    if (!within({current.origin(), target.size()}, target, kCheckTolerance)) return false;
    // The size the window's own rules make of the target is the size it was given: asking
    // again would change nothing.
    const Size fitted = fittedSize(record, target.size());
    return fitted != target.size() && within(current, {target.origin(), fitted}, kCheckTolerance);
}

bool WindowAccess::writeFrame(WindowRecord& record, const Rect& target, double tolerance) {
    const platform::AccessElement element = record.element;
    const auto read = [&] { return WindowScan::rect(ax_, element, kWriteTimeout); };
    const auto before = read();
    if (!before) return false;
    // A size the window's own rules round the target to needs no write of its own.
    const Size wanted = fittedSize(record, target.size());
    // A write clears the manager's maximise, and xfwm4 then puts the window back where it was
    // before the maximise (a zoom's frame) a moment before the size written reaches it: what
    // the write reads back then is the manager's doing, not a size the window refused.
    const bool resized =
        std::abs(before->width - wanted.width) > tolerance || std::abs(before->height - wanted.height) > tolerance;
    // A state that cannot be read may be a maximise as well.
    const bool unmaximised = resized && (record.maximizedAxes > 0 || maximizedRead(record) != false);

    Rect current = *before;
    std::string stage = "ready";
    AccessError sizeResult = AccessError::success;
    AccessError positionResult = AccessError::success;
    if (current.width > target.width + tolerance || current.height > target.height + tolerance) {
        stage = "shrink";
        const Size smaller{std::min(current.width, target.width), std::min(current.height, target.height)};
        sizeResult = ax_.setAttributeValue(element, ax::kSize, smaller, kWriteTimeout);
        current = read().value_or(current);
    }
    if (std::abs(current.x - target.x) > tolerance || std::abs(current.y - target.y) > tolerance) {
        stage += "+move";
        positionResult = ax_.setAttributeValue(element, ax::kPosition, target.origin(), kWriteTimeout);
        current = read().value_or(current);
    }
    if (std::abs(current.width - wanted.width) > tolerance || std::abs(current.height - wanted.height) > tolerance) {
        stage += "+size";
        sizeResult = ax_.setAttributeValue(element, ax::kSize, target.size(), kWriteTimeout);
        current = read().value_or(current);
    }
    // Maximised by the manager while it already stands on the target (fluxbox keeps its
    // vertical maximise when a move that crossed it puts the window back): a frame write
    // clears the state, so the window gets one all the same.
    if (stage == "ready" && record.maximizedAxes > 0) {
        stage = "unmaximise";
        positionResult = ax_.setAttributeValue(element, ax::kPosition, target.origin(), kWriteTimeout);
        current = read().value_or(current);
    }
    record.settledFrame = current;
    if (unmaximised)
        record.managerSize = before->size();
    else if (record.managerSize && !within({{}, current.size()}, {{}, *record.managerSize}, kUntouchedTolerance))
        record.managerSize.reset();

    // A window that changed its size in this write but stopped short of the size asked (and of
    // what its own rules round it to) refused the rest at once: its minimum is learnt now, so
    // the apply under way solves again before anyone sees it over its neighbours. A window
    // that has not changed yet may only be slow: the late check judges that one.
    const bool widthRefusedNow =
        current.width > wanted.width + kLearningSlack && std::abs(current.width - before->width) > kWriteTolerance;
    const bool heightRefusedNow =
        current.height > wanted.height + kLearningSlack && std::abs(current.height - before->height) > kWriteTolerance;
    if ((widthRefusedNow || heightRefusedNow) && !unmaximised)
        learnMinimum(record, target.size(), current.size(), true);

    // Where the window took the size it was given, a larger learnt minimum was wrong.
    const bool widthTaken = current.width <= target.width + kWriteTolerance;
    const bool heightTaken = current.height <= target.height + kWriteTolerance;
    if (widthTaken || heightTaken) {
        storeMinimum(record,
                     {widthTaken ? std::min(record.minimum.width, std::max(target.width, kMinimumWindowSize.width))
                                 : record.minimum.width,
                      heightTaken ? std::min(record.minimum.height, std::max(target.height, kMinimumWindowSize.height))
                                  : record.minimum.height});
    }

    record.lastFrameWrite = {
        {"stage", stage},
        {"before", toString(*before)},
        {"after", toString(current)},
        {"target", toString(target)},
        {"sizeResult", platform::rawValue(sizeResult)},
        {"positionResult", platform::rawValue(positionResult)},
    };
    return sizeResult == AccessError::success && positionResult == AccessError::success;
}

bool WindowAccess::checkPass(const RecordPtr& record, const Rect& target, std::size_t pass) {
    WindowRecord& r = *record;
    // A restore underway (of a window it could not read yet) takes over.
    if (r.expectedFrame != target || r.parked || r.restoreTarget || leftButtonDown()) return false;
    const auto minimized = ax_.copyAttributeValue(r.element, ax::kMinimized, kNormalTimeout);
    if (!minimized.ok()) return true;
    if (minimized.value.boolean().value_or(true)) {
        // Still minimised at the last check after the placement asked to show it: the request
        // did not go through (a read that timed out on a loaded desktop), or the manager has not
        // taken it yet and one more changes nothing. Asked once more; a manager that takes
        // requests slowly is not sent one at every check.
        if (pass + 1 == kCheckDelays.size() && r.showAskedAt && minimizedByArranger(r)) setMinimized(r, false);
        return true;
    }
    r.showAskedAt.reset();
    const auto current = rect(r.element);
    if (!current) return true;
    r.frame = *current;
    if (placedAt(r, *current, target)) {
        // Placed: this is where the window settled, whatever the write read back at once (a
        // frame the manager gave it on the way, a lagging window's old one).
        if (r.settledFrame != current) {
            r.settledFrame = current;
            if (onSettledFrameChange_) onSettledFrameChange_();
        }
        return false;
    }
    // Back where the tick found it after its last correction: the window keeps that frame of
    // its own accord, and the tick counts its tries (writing again here would only add more).
    if (r.refusals > 0 && r.refusedFrame && within(*current, *r.refusedFrame, kCheckTolerance)) return false;
    // Maximised by the manager since the write (the user's double click or key, or its edge
    // tiling): the tick's to follow. Writing the tile's frame again would un-maximise it.
    if (maximizedNow(r)) return false;
    const auto settled = r.settledFrame;
    writeFrame(r, target);
    if (r.settledFrame != settled && onSettledFrameChange_) onSettledFrameChange_();
    return true;
}

bool WindowAccess::latePass(const RecordPtr& record, const Rect& target, std::size_t) {
    WindowRecord& r = *record;
    if (r.expectedFrame != target || r.parked || r.restoreTarget) return false;
    const auto current = rect(r.element);
    if (!current) return false;
    const bool untouched = r.settledFrame && std::abs(r.settledFrame->width - current->width) < kUntouchedTolerance &&
                           std::abs(r.settledFrame->height - current->height) < kUntouchedTolerance;
    // A window the manager maximised since, or keeps where it was maximised or tiled, is larger
    // by the manager's doing, not its own: its size is no least size it takes.
    if (r.managerSize && !within({{}, current->size()}, {{}, *r.managerSize}, kUntouchedTolerance))
        r.managerSize.reset();
    const bool larger =
        current->width > target.width + kLearningSlack || current->height > target.height + kLearningSlack;
    if (larger && keptByManagerAt(r, current->size())) return false;
    const bool changed = r.settledFrame != current;
    r.settledFrame = current;
    learnMinimum(r, target.size(), current->size(), untouched);
    if (changed && onSettledFrameChange_) onSettledFrameChange_();
    return false;
}

bool WindowAccess::maximizedNow(const WindowRecord& record) const { return maximizedRead(record).value_or(false); }

std::optional<bool> WindowAccess::maximizedRead(const WindowRecord& record) const {
    const auto read = ax_.copyAttributeValue(record.element, ax::kMaximized, kNormalTimeout);
    if (!read.ok()) return std::nullopt;
    const auto axes = read.value.number();
    if (!axes) return std::nullopt;
    return *axes > 0;
}

bool WindowAccess::keptByManagerAt(WindowRecord& record, Size got) const {
    // The client's own minimum holds it there, whatever the manager did.
    if (const auto stated = statedMinimum(record);
        stated && got.width <= stated->width + kLearningSlack && got.height <= stated->height + kLearningSlack)
        return false;
    if (maximizedRead(record) != false) return true;
    if (record.managerSize && within({{}, got}, {{}, *record.managerSize}, kUntouchedTolerance)) return true;
    return managerFrameSize(got);
}

bool WindowAccess::managerFrameSize(Size size) const {
    const auto near = [](double length, double whole) {
        return std::abs(length - whole) <= kManagerFrameTolerance ||
               std::abs(length - whole / 2) <= kManagerFrameTolerance;
    };
    // A manager's tile may span the screen's whole length on an axis, a panel's room included:
    // metacity's half tile takes the whole height over a bottom panel.
    for (const platform::Screen& screen : services_.screens->screens()) {
        const Rect& visible = screen.visibleFrame;
        const Rect& whole = screen.frame;
        if ((near(size.width, visible.absWidth()) || near(size.width, whole.absWidth())) &&
            (near(size.height, visible.absHeight()) || near(size.height, whole.absHeight())))
            return true;
    }
    return false;
}

void WindowAccess::learnMinimum(WindowRecord& record, Size asked, Size got, bool untouched) {
    if (leftButtonDown()) return;
    const bool widthRefused = got.width > asked.width + kLearningSlack;
    const bool heightRefused = got.height > asked.height + kLearningSlack;
    if ((widthRefused || heightRefused) && (!untouched || keptByManagerAt(record, got))) return;

    const Size cap = minimumCap();
    const auto learn = [](bool refused, double asked, double got, double current, double cap, double floor) {
        if (!refused) return std::min(current, std::max(asked, floor));
        const double candidate = std::min(got, cap);
        return candidate >= current ? candidate : current;
    };
    storeMinimum(
        record,
        {learn(widthRefused, asked.width, got.width, record.minimum.width, cap.width, kMinimumWindowSize.width),
         learn(heightRefused, asked.height, got.height, record.minimum.height, cap.height, kMinimumWindowSize.height)});
}

void WindowAccess::storeMinimum(WindowRecord& record, Size minimum) {
    if (std::abs(minimum.width - record.minimum.width) <= kMinimumChange &&
        std::abs(minimum.height - record.minimum.height) <= kMinimumChange)
        return;
    record.minimum = minimum;
    if (onMinimumChange_) onMinimumChange_();
}

}  // namespace arvelo
