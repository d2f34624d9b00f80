// SPDX-License-Identifier: MIT
// WindowDragController.cpp: the monitor's events (the gate, the press that arms a drag, the
// sampled drag steps, the release that drops or resizes, the Alt pinch), the move test,
// and the trace lines.
#include "Arvelo/Input/WindowDragController.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace arvelo {

namespace {
// Differences of clock readings carry rounding; a step exactly one interval after the last
// one still counts as too soon.
constexpr double kClockSlack = 1e-9;

const char* flag(bool value) { return value ? "true" : "false"; }
}  // namespace

std::shared_ptr<WindowDragController> WindowDragController::make(std::shared_ptr<WindowDragHost> host,
                                                                 std::shared_ptr<DropHandling> drops,
                                                                 const platform::Services& services,
                                                                 bool observesEvents) {
    std::shared_ptr<WindowDragController> controller(
        new WindowDragController(std::move(host), std::move(drops), services));
    if (observesEvents) controller->install();
    return controller;
}

WindowDragController::WindowDragController(std::shared_ptr<WindowDragHost> host, std::shared_ptr<DropHandling> drops,
                                           const platform::Services& services)
    : host_(std::move(host)),
      drops_(std::move(drops)),
      mouseMonitor_(services.mouseMonitor),
      windowList_(services.windowList),
      workspace_(services.workspace),
      clock_(services.clock),
      dispatch_(services.dispatch),
      logger_(services.logger("windows")) {}

void WindowDragController::install() {
    if (!mouseMonitor_) {
        logger_.error(
            "Docking by drag is off: this desktop cannot watch the mouse outside Vomira (the X server offers no "
            "XInput2 raw events)");
        return;
    }
    monitor_ = mouseMonitor_->addGlobalMonitor(platform::kAllMouseEventsMask,
                                               [weak = weak_from_this()](const platform::MouseEvent& event) {
                                                   if (auto self = weak.lock()) self->observe(event);
                                               });
}

void WindowDragController::cancel() {
    nextLook_.invalidate();
    pointer_.reset();
    stepWaiting_ = false;
    looksLeft_ = 0;
    source_.reset();
    initialFrame_.reset();
    pressedAt_.reset();
    started_ = false;
    if (host_->attached()) drops_->hidePreview();
}

void WindowDragController::stop() {
    monitor_.reset();
    cancel();
}

bool WindowDragController::gateOpen() const {
    return host_->managing() && !host_->chromeSuspended() && host_->dragDocking();
}

void WindowDragController::observe(const platform::MouseEvent& event) {
    using platform::MouseEventType;
    if (!host_->attached()) return;
    if (!gateOpen()) {
        if (event.type == MouseEventType::leftMouseDown) {
            const bool managing = host_->managing();
            note(std::string("down ignored: managing=") + flag(managing) +
                 " accepting=" + flag(managing && !host_->chromeSuspended()));
        }
        cancel();
        return;
    }
    const Point pointer = event.location ? *event.location : host_->pointerLocation();
    switch (event.type) {
        case MouseEventType::leftMouseDown:
            mouseDown(pointer, event);
            break;
        case MouseEventType::leftMouseDragged:
            mouseDragged(pointer);
            break;
        case MouseEventType::leftMouseUp:
            mouseUp(pointer);
            break;
        case MouseEventType::magnify:
            magnify(event);
            break;
        case MouseEventType::rightMouseDown:
        case MouseEventType::rightMouseUp:
        case MouseEventType::mouseMoved:
        case MouseEventType::rightMouseDragged:
        case MouseEventType::otherMouseUp:
        case MouseEventType::otherMouseDragged:
            break;  // not among the kinds the drag monitor asks for
    }
}

void WindowDragController::mouseDown(Point pointer, const platform::MouseEvent& event) {
    // A Shift-press frames an area of the canvas instead; it leaves any drag as it is.
    if (event.modifierFlags & platform::kEventShiftFlag) return;
    cancel();
    const auto list = windowList_ ? windowList_->windows({true, true}) : std::vector<platform::WindowInfo>{};
    std::set<std::int32_t> listed;
    if (workspace_)
        for (const auto& app : workspace_->runningApplications())
            if (app.inTaskbar) listed.insert(app.pid);
    if (list.empty()) return;

    // The frontmost ordinary window under the pointer of an application the taskbar lists. The
    // list is read a moment after the press; when the platform named the window pressed, that
    // window counts wherever it has moved since.
    const auto ordinary = [&](const platform::WindowInfo& entry) {
        return entry.layer == 0 && listed.contains(entry.ownerPid) && entry.bounds;
    };
    const platform::WindowInfo* hit = nullptr;
    if (event.windowNumber) {
        const auto pressed = std::find_if(list.begin(), list.end(), [&](const platform::WindowInfo& entry) {
            return entry.number == *event.windowNumber && ordinary(entry);
        });
        if (pressed != list.end()) hit = &*pressed;
    }
    if (!hit) {
        const auto under = std::find_if(list.begin(), list.end(), [&](const platform::WindowInfo& entry) {
            return ordinary(entry) && entry.bounds->contains(pointer);
        });
        if (under == list.end()) return;
        hit = &*under;
    }

    if (hit->number != 0) {
        if (const auto record = host_->recordWithNumber(hit->number)) {
            source_ = record->id;
            // The frame as the press found it, else as it reads now, else as last known.
            if (event.windowFrame && event.windowNumber == hit->number)
                initialFrame_ = event.windowFrame;
            else
                initialFrame_ = host_->currentFrame(*record).value_or(record->frame);
            pressedAt_ = pointer;
            started_ = false;
        }
    }
    note("down at " + toString(pointer) + " on window " + std::to_string(hit->number) + " owner " +
         (hit->ownerName.empty() ? std::string("?") : hit->ownerName) + " source=" + source_.value_or("none"));
}

void WindowDragController::mouseDragged(Point pointer) {
    pointer_ = pointer;
    stepWaiting_ = true;
    looksLeft_ = kLooksAfterStep;
    nextLook_.invalidate();
    look(false);
}

void WindowDragController::look(bool due) {
    if (!source_ || !pointer_) return;
    const double now = clock_->uptime();
    if (stepWaiting_) {
        const double since = now - lastSample_;
        if (!due && since <= kSampleInterval + kClockSlack) {
            // Too soon: the newest step is looked at once the interval has passed.
            lookLater(kSampleInterval - since);
            return;
        }
        lastSample_ = now;
        stepWaiting_ = false;
    }
    // Once started, the preview follows the pointer whatever the window does meanwhile (back
    // where it started, resized by the manager, its frame unreadable for a moment): the release
    // drops by the pointer.
    if (!started_) {
        if (!moved()) {
            // Not moved yet: looked at again while the pointer holds still.
            if (looksLeft_-- > 0) lookLater(kSampleInterval);
            return;
        }
        note("drag started " + *source_);
        started_ = true;
    }
    drops_->updateDropPreview(*source_, *pointer_);
}

void WindowDragController::lookLater(double delay) {
    if (nextLook_.isValid() || !dispatch_) return;
    nextLook_ = dispatch_->after(std::max(delay, 0.0), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->nextLook_ = {};
            self->look(true);
        }
    });
}

void WindowDragController::mouseUp(Point pointer) {
    const bool wasMoved = moved();
    std::optional<DockEdge> edge;
    if (source_)
        if (const auto destination = drops_->dropDestination(*source_, pointer)) edge = destination->second.edge;
    note("up at " + toString(pointer) + " source=" + source_.value_or("none") + " moved=" + flag(wasMoved) +
         " started=" + flag(started_) + " destination=" + (edge ? std::string(rawValue(*edge)) : "none"));

    const bool armed = source_.has_value();
    if (source_) {
        const auto frame = sourceFrame();
        if (!wasMoved && !started_) {
            // The button went up without a drag: a size change by hand is a resize. Only a
            // press on the frame's edge resizes by hand; after one further in (a title-bar
            // double click) a new size is the manager's maximise or its undoing, which the
            // tick follows by the window's states.
            if (initialFrame_ && frame && pressedAt_ && onResizeEdge(*initialFrame_, *pressedAt_) &&
                (std::abs(frame->width - initialFrame_->width) >= kMoveThreshold ||
                 std::abs(frame->height - initialFrame_->height) >= kMoveThreshold))
                host_->resizeDocked(*source_, *frame);
        } else {
            std::optional<Point> vector;
            if (frame && initialFrame_) vector = Point{frame->x - initialFrame_->x, frame->y - initialFrame_->y};
            // The drop may end the source's record; the key is kept by value.
            const std::string key = *source_;
            host_->returnToDragDesktop(key);
            drops_->finishWindowDrop(key, pointer, true, vector);
        }
    }
    cancel();
    host_->restackTabBars();
    // Releases in other programs that never armed a drag leave the diagnostics alone.
    if (armed) host_->writeDiagnostics();
}

void WindowDragController::magnify(const platform::MouseEvent& event) {
    if (!(event.modifierFlags & platform::kEventAltFlag)) return;
    if (event.phase == platform::GesturePhase::began) magnification_ = 0;
    magnification_ += event.magnification;
    if (event.phase == platform::GesturePhase::cancelled) {
        magnification_ = 0;
        return;
    }
    if (event.phase != platform::GesturePhase::ended) return;
    host_->selectDisplayUnderPointer();
    if (magnification_ < -kPinchThreshold) {
        host_->zoomOut();
    } else if (magnification_ > kPinchThreshold) {
        host_->focusTileAt(host_->pointerLocation());
    }
    magnification_ = 0;
}

std::optional<Rect> WindowDragController::sourceFrame() const {
    if (!source_) return std::nullopt;
    const auto record = host_->record(*source_);
    if (!record) return std::nullopt;
    return host_->currentFrame(*record);
}

bool WindowDragController::moved() const {
    if (!host_->attached() || !source_ || !initialFrame_) return false;
    const auto frame = sourceFrame();
    if (!frame) return false;
    const Rect& start = *initialFrame_;
    if (std::abs(frame->width - start.width) >= kMoveThreshold) return false;
    if (std::abs(frame->height - start.height) >= kMoveThreshold) return false;
    return std::abs(frame->x - start.x) + std::abs(frame->y - start.y) > kMoveThreshold;
}

bool WindowDragController::onResizeEdge(const Rect& frame, Point press) {
    // Either side of the edge: some managers keep their handles outside the frame they draw,
    // and a client-side-decorated window in its shadow.
    const bool near = press.x > frame.minX() - kResizeEdge && press.x < frame.maxX() + kResizeEdge &&
                      press.y > frame.minY() - kResizeEdge && press.y < frame.maxY() + kResizeEdge;
    const bool inside = press.x >= frame.minX() + kResizeEdge && press.x <= frame.maxX() - kResizeEdge &&
                        press.y >= frame.minY() + kResizeEdge && press.y <= frame.maxY() - kResizeEdge;
    return near && !inside;
}

void WindowDragController::note(std::string line) { host_->note(std::move(line)); }

}  // namespace arvelo
