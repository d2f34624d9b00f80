// SPDX-License-Identifier: MIT
// WindowDragController.h: the watcher of native window drags by the title bar. It never moves
// a window itself (the window manager does); it notes the managed window under the pointer at
// a left mouse-down, looks at it at most every 0.05 s while the button is held (a step that
// comes sooner is looked at once the 0.05 s have passed, so the last step before a hold always
// is; a window the manager has not moved yet is looked at again a few times), shows the drop
// preview once the window has moved more than 6 points without changing size, or changed size
// after a press on its title bar while the pointer moved more than 6 points (the manager let it
// out of its edge tile or maximise), and the pointer more than 4 points from the press (from
// then on at every step, wherever the window is), and at the mouse-up hands the window to the
// drop handling, or to the hand-resize handling when the window changed size without moving.
// The drop handling (which shows the chrome's preview) is handed to it directly. A window moved
// by anything but the user's drag is not dragged: one standing where this arranger last placed
// it (a zoom or a step out that a title-bar double click asked for, written between the press
// and the release), and one the manager maximised or restored since the press, whose new frame
// is where a drag then starts from. An Alt pinch focuses the tile under the pointer or steps
// out. Sees the arranger only through a WindowDragHost.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Arvelo/Input/DropHandling.h"
#include "Arvelo/Input/WindowDragHost.h"
#include "ArveloCore/Geometry.h"
#include "Platform/Services.h"

namespace arvelo {

class WindowDragController : public std::enable_shared_from_this<WindowDragController> {
public:
    // A window moved by more than this (|dx| + |dy|) has been dragged; a width or height
    // changed by this much or more is a resize.
    static constexpr double kMoveThreshold = 6;
    // A pointer no further than this (|dx| + |dy|) from the press has not dragged: a click, or
    // a double click's slight slip, whatever moved the window meanwhile.
    static constexpr double kPointerThreshold = 4;
    // A press this close to a side of the window's frame, inside or outside it, is on the
    // resize handles the window managers keep along their frames' edges.
    static constexpr double kResizeEdge = 8;
    // Drag steps closer together than this are dropped.
    static constexpr double kSampleInterval = 0.05;
    // After a drag step that found the window not moved yet, it is looked at again this many
    // times, one interval apart, while the pointer holds still (a window manager may move the
    // window a moment after the pointer).
    static constexpr int kLooksAfterStep = 10;
    // A pinch whose summed magnification lies beyond this either way steps in or out.
    static constexpr double kPinchThreshold = 0.05;
    // The drag trace keeps this many newest lines.
    static constexpr std::size_t kTraceLimit = 40;

    // With `observesEvents`, installs a global mouse monitor for left presses, drags and
    // releases and pinches; on a desktop without one, docking by drag stays off and the log
    // says so once.
    // `drops` shows the preview while the window moves and docks it on release.
    static std::shared_ptr<WindowDragController> make(std::shared_ptr<WindowDragHost> host,
                                                      std::shared_ptr<DropHandling> drops,
                                                      const platform::Services& services, bool observesEvents);

    // Forgets the dragged window and hides the drop preview.
    void cancel();
    // Removes the global mouse monitor and cancels a drag in progress.
    void stop();

    // One event of the monitor (the monitor's handler calls it on the main thread).
    void observe(const platform::MouseEvent& event);

    // The drag state, for diagnostics and tests.
    const std::optional<std::string>& source() const { return source_; }
    const std::optional<Rect>& initialFrame() const { return initialFrame_; }
    bool started() const { return started_; }
    bool monitorInstalled() const { return monitor_ != nullptr; }
    double magnification() const { return magnification_; }

private:
    WindowDragController(std::shared_ptr<WindowDragHost> host, std::shared_ptr<DropHandling> drops,
                         const platform::Services& services);
    void install();

    bool gateOpen() const;
    void mouseDown(Point pointer, const platform::MouseEvent& event);
    void mouseDragged(Point pointer);
    // Looks at the dragged window with the newest pointer; `due`: the look waited for its turn.
    void look(bool due);
    void lookLater(double delay);
    void mouseUp(Point pointer);
    void magnify(const platform::MouseEvent& event);
    // The source window's frame now; absent without a source, a record or a readable frame.
    std::optional<Rect> sourceFrame() const;
    // Before the drag has started: when the manager has maximised the source or restored it
    // since the press (or since the last such change), its frame now and the pointer now are
    // where a drag starts from.
    void followManagersMaximise(Point pointer);
    // Whether the user has dragged the source: the pointer at `pointer` and the window both
    // moved far enough from the press, the window away from where this arranger last placed it
    // and at its size (or let out of the manager's tile by the drag).
    bool moved(Point pointer) const;
    // Whether a press at `press` lies on the resize edge of a window whose frame is `frame`.
    static bool onResizeEdge(const Rect& frame, Point press);
    void note(std::string line);

    std::shared_ptr<WindowDragHost> host_;
    std::shared_ptr<DropHandling> drops_;
    std::shared_ptr<platform::MouseMonitor> mouseMonitor_;
    std::shared_ptr<platform::WindowList> windowList_;
    std::shared_ptr<platform::Workspace> workspace_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::Dispatcher> dispatch_;
    platform::Logger logger_;

    std::shared_ptr<void> monitor_;
    std::optional<std::string> source_;
    std::optional<Rect> initialFrame_;
    // Where the press that armed the drag was (where the pointer was when the manager last
    // maximised or restored the window since).
    std::optional<Point> pressedAt_;
    // Whether the manager kept the source maximised (on an axis) at the press, or at its last
    // maximise or restore since.
    bool maximizedAtPress_ = false;
    bool started_ = false;
    double lastSample_ = -std::numeric_limits<double>::infinity();
    // The pointer of the newest drag step (not looked at yet while `stepWaiting_`), the looks
    // left after it, and the look waiting.
    std::optional<Point> pointer_;
    bool stepWaiting_ = false;
    int looksLeft_ = 0;
    platform::TimerHandle nextLook_;
    double magnification_ = 0;
};

}  // namespace arvelo
