// SPDX-License-Identifier: MIT
// WindowRecord.h: the shared, mutable record of one managed window: its key, Accessibility
// element and application, what the last scan saw of it, its learnt minimum size, the frames
// that placement and restoring work with, and the traces of its last frame write and raise.
// Records are held through std::shared_ptr by the window table and everyone who reads it.
#pragma once

#include "ArveloCore/Geometry.h"
#include "Platform/Accessibility.h"
#include "Platform/Dispatch.h"
#include "Platform/Workspace.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace arvelo {

// The icon shown for a window: its application's icon theme name, or else the generic
// window symbol "generic-window" described by the application's name.
struct WindowIcon {
    std::string name;
    bool symbol = false;
    std::string description;

    friend bool operator==(const WindowIcon&, const WindowIcon&) = default;
};

// The learnt minimum size every record starts with, and below which none is ever learnt.
inline constexpr Size kMinimumWindowSize{80, 60};

struct WindowRecord {
    WindowRecord(std::string id, platform::AccessElement element, platform::RunningApplication app, std::string title,
                 Rect frame, std::uint32_t windowNumber, platform::Seconds createdAt);
    // A record is shared, never copied.
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    // The window key "<pid>:<window number>:<hash>"; never changes.
    const std::string id;
    platform::AccessElement element;
    // The owning application as it was when the record was made; never replaced.
    const platform::RunningApplication app;
    std::string title;
    // Last known frame, top-left-origin screen space.
    Rect frame;
    // The window server's window number, 0 when none; never refreshed.
    const std::uint32_t windowNumber;
    Size minimum = kMinimumWindowSize;
    // The least size the window's own size rules allow (X11: WM_NORMAL_HINTS), once read.
    std::optional<Size> statedMinimum;
    // The frame the last placement asked for; absent while parked or after a restore.
    std::optional<Rect> expectedFrame;
    // The frame read back after the last frame write or the late placement check.
    std::optional<Rect> settledFrame;
    // The size the window had when a write cleared the manager's maximise or edge tile. A
    // window read at it since is kept there by the manager (metacity's edge tile until the
    // window is mapped again, xfwm4's maximised frame for a while), which is no least size of
    // its own; forgotten once the window is read at another size.
    std::optional<Size> managerSize;
    int misplacedRetries = 0;
    // Where the tick last found the window away from its place before correcting it, and how
    // many corrections in a row found it there (the coordinator stops correcting after a few).
    std::optional<Rect> refusedFrame;
    int refusals = 0;
    // Wall-clock seconds of the last try at a frame smaller than the learnt minimum.
    platform::Seconds minimumProbeAt = 0;
    // The frame the window had before it was first moved; what restoring puts back.
    std::optional<Rect> originalFrame;
    // The frame a running restore is putting back.
    std::optional<Rect> restoreTarget;
    bool originalMinimized = false;
    bool parked = false;
    // Parked, and its minimise queued or sent but not yet seen applied.
    bool minimizeAwaited = false;
    // A minimise was sent and has not been seen applied: until it is (or the window is gone)
    // it may still hide the window, so a window being put back is not back yet.
    bool minimizeInFlight = false;
    // Clock seconds when the arranger asked the manager to show the window again (its own
    // minimise undone), until a read finds it shown: a manager that takes requests slowly still
    // shows it minimised meanwhile, which is no minimise of the user's.
    std::optional<platform::Seconds> showAskedAt;
    std::optional<bool> minimized;
    // What the window manager last did to it: maximised axes (2: the user's or the
    // application's maximise; 1: the manager's edge tiling) and full screen.
    int maximizedAxes = 0;
    // The manager keeps the window in an edge tile of its own that no request takes it out of
    // (metacity): the arranger gave up placing it, and a restore cannot put it back. Cleared
    // once no axis is maximised (the user dragged it off the edge).
    bool keptByManager = false;
    // Clock seconds when the scans first read the current number of maximised axes.
    platform::Seconds maximizedAxesSince = 0;
    bool fullScreen = false;
    // "stage", "before", "after", "target", "sizeResult", "positionResult" of the last write.
    nlohmann::json lastFrameWrite = nlohmann::json::object();
    // Pointer positions at each step of the last raise, in fixture mode.
    std::map<std::string, std::string> lastActivationTrace;
    bool onScreen = true;
    // No window manager manages the window right now (it is being replaced or restarted, or the
    // client withdrew the window), yet it exists: the record and its original frame are kept,
    // but the window is in no list of the arranger until it is managed again.
    bool unmanaged = false;

    // The application identity: its application identifier, or "pid.<pid>" without one.
    std::string applicationID() const;
    // The application's name, else its identity.
    std::string applicationName() const;
    // What a tab of the window reads, in a tab bar and on a card alike: its title, or its
    // application's name while it has none.
    std::string tabName() const;
    WindowIcon icon() const;
};

}  // namespace arvelo
