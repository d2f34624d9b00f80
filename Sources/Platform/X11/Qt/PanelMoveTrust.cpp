// SPDX-License-Identifier: MIT
// PanelMoveTrust.cpp: a panel's real ConfigureNotify, marked as sent by a client.
#include "Platform/X11/Qt/PanelMoveTrust.h"

#include <QCoreApplication>

namespace platform::x11 {

namespace {
// The bit of an event's type that says a client sent it (SendEvent).
constexpr std::uint8_t kSentByClient = 0x80;
}  // namespace

PanelMoveTrust::PanelMoveTrust() {
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

PanelMoveTrust::~PanelMoveTrust() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool PanelMoveTrust::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (panels_.empty() || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~kSentByClient) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    // Only the panel's own event, and only while it bypasses the window manager: then its
    // parent is the root and the event's place is in root coordinates.
    if (!configure->override_redirect || configure->event != configure->window || !panels_.contains(configure->window))
        return false;
    event->response_type |= kSentByClient;
    return false;  // Qt handles it, now without asking where the panel is
}

}  // namespace platform::x11
