// SPDX-License-Identifier: MIT
// PanelMoveTrust.h: lets Qt take a panel's new place from the X server's ConfigureNotify.
// Qt's X11 plug-in does not believe the place such an event gives for a top-level window (a
// window manager's frame may lie between it and the root) and asks the server for it, one
// round trip per event, which wakes the main thread and Qt's event thread for each panel an
// apply moves. A panel bypasses the window manager and is a child of the root, so the event's
// place is exact: its real ConfigureNotify is marked as sent by a client, whose place Qt takes
// as it stands. Main thread only.
#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <unordered_set>

namespace platform::x11 {

class PanelMoveTrust final : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application; removed again when destroyed.
    PanelMoveTrust();
    ~PanelMoveTrust() override;
    PanelMoveTrust(const PanelMoveTrust&) = delete;
    PanelMoveTrust& operator=(const PanelMoveTrust&) = delete;

    void add(xcb_window_t panel) { panels_.insert(panel); }
    void remove(xcb_window_t panel) { panels_.erase(panel); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::unordered_set<xcb_window_t> panels_;
};

}  // namespace platform::x11
