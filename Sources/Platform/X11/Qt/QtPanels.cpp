// SPDX-License-Identifier: MIT
// QtPanels.cpp: panels as override-redirect Qt windows, with our own windows cut out of them.
#include "Platform/X11/Qt/QtPanels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>

namespace platform::x11 {

namespace {
// Set on a window of ours once it is kept above the floating panels.
constexpr const char* kAbovePanels = "vomiraAbovePanels";

xcb_connection_t* qtConnection() {
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

// A round trip on Qt's connection: its map and raise of a window are done before a restack
// from the stacking connection is looked at, whatever order the server takes clients in.
void syncQtConnection() {
    if (xcb_connection_t* c = qtConnection()) free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Tells that a panel has no frame (_NET_FRAME_EXTENTS of zeros; it bypasses the window
// manager). Qt's X11 plug-in asks for the frame's extents each time the panel is moved or
// resized: with the property there, one round trip answers; without it, Qt climbs the window
// tree in three more.
void sayNoFrame(xcb_window_t window) {
    xcb_connection_t* c = qtConnection();
    if (!c) return;
    static const xcb_atom_t extents = [c] {
        constexpr char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }();
    if (extents == XCB_ATOM_NONE) return;
    const std::uint32_t none[4] = {0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32, 4, none);
}

// Watches the native window of one of our managed windows (the window map, a dialog, the
// dashboard): shown (exposed) or focused, the floating panels go below it; hidden, minimised
// or gone, they are free to go back on top.
class PopUpWatch final : public QObject {
public:
    PopUpWatch(QWindow* window, std::shared_ptr<PanelStacking> stacking, std::weak_ptr<std::function<void()>> recut)
        : QObject(window),
          client_(static_cast<xcb_window_t>(window->winId())),
          stacking_(std::move(stacking)),
          recut_(std::move(recut)) {}
    ~PopUpWatch() override { stacking_->setPopUpWindow(client_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::FocusIn:
                if (window && window->isExposed()) {
                    stacking_->setPopUpWindow(client_, true);
                    syncQtConnection();
                    stacking_->restack({});
                } else if (window && event->type() == QEvent::Expose) {
                    // Minimised or unmapped by the window manager: no longer above the panels.
                    stacking_->setPopUpWindow(client_, false);
                }
                recut();
                break;
            case QEvent::Hide:
                stacking_->setPopUpWindow(client_, false);
                recut();
                break;
            case QEvent::FocusOut:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                recut();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void recut() const {
        if (auto f = recut_.lock()) (*f)();
    }

    xcb_window_t client_;
    std::shared_ptr<PanelStacking> stacking_;
    std::weak_ptr<std::function<void()>> recut_;
};
}  // namespace

QtPanels::QtPanels(std::shared_ptr<PanelStacking> stacking)
    : stacking_(std::move(stacking)), recut_(std::make_shared<std::function<void()>>([this] { cutOwnWindows(); })) {
    if (stacking_) moveTrust_ = std::make_unique<PanelMoveTrust>();
    recheckCompositor();
    restack_.setSingleShot(true);
    restack_.setInterval(0);
    QObject::connect(&restack_, &QTimer::timeout, [this] {
        if (!stacking_) return;
        syncQt();
        stacking_->restack({});
    });
}

QtPanels::~QtPanels() {
    for (auto& [id, entry] : entries_) delete entry.window.data();
}

void QtPanels::recheckCompositor() { translucent_ = stacking_ && stacking_->compositing(); }

QtPanels::Entry* QtPanels::find(PanelID panel) {
    const auto it = entries_.find(panel);
    return it == entries_.end() || !it->second.window ? nullptr : &it->second;
}

QWidget* QtPanels::host(PanelID panel) const {
    const auto it = entries_.find(panel);
    return it == entries_.end() ? nullptr : it->second.window.data();
}

QWidget* QtPanels::makeWindow(const QRect& geometry) {
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                            Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Without a compositing manager an alpha channel shows as black: the panel is then
    // opaque and its content cuts its outline with a mask instead.
    if (translucent_) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAutoFillBackground(false);
    }
    window->setGeometry(geometry);
    window->winId();  // the native window exists from now on
    sayNoFrame(static_cast<xcb_window_t>(window->winId()));
    if (moveTrust_) moveTrust_->add(static_cast<xcb_window_t>(window->winId()));
    return window;
}

void QtPanels::dropWindow(QWidget* window) {
    const auto native = static_cast<xcb_window_t>(window->winId());
    if (stacking_) stacking_->forget(native);
    if (moveTrust_) moveTrust_->remove(native);
    window->hide();
    window->deleteLater();
}

PanelID QtPanels::create(const arvelo::Rect& frame) {
    QWidget* window = makeWindow(
        QRect(qRound(frame.x), qRound(frame.y), std::max(1, qRound(frame.width)), std::max(1, qRound(frame.height))));
    const PanelID id = next_++;
    entries_[id].window = window;
    return id;
}

void QtPanels::setCompositing(bool running) {
    if (running == translucent_) return;
    translucent_ = running;
    // A window's visual (with or without alpha) is fixed when it is made: each panel gets a
    // new one. The content goes along, so views that hold on to it (pins) keep working.
    for (auto& [id, entry] : entries_) {
        QWidget* old = entry.window;
        if (!old) continue;
        const bool shown = old->isVisible();
        QWidget* fresh = makeWindow(old->geometry());
        for (QWidget* child : old->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool childShown = child->isVisible();
            child->setParent(fresh);
            child->setVisible(childShown);
        }
        if (!old->mask().isEmpty()) fresh->setMask(old->mask());
        fresh->setAttribute(Qt::WA_TransparentForMouseEvents, entry.ignoresMouse);
        dropWindow(old);
        entry.window = fresh;
        if (stacking_ && entry.ignoresMouse) {
            flushQt();
            stacking_->setInputEmpty(static_cast<xcb_window_t>(fresh->winId()), true);
        }
        if (shown) show(entry);
    }
    if (stacking_) {
        syncQt();
        stacking_->restack({});
    }
    translucencyChanged.notify(running);
    // The new windows, drawn again with their masks: our windows are cut out of them afresh.
    for (auto& [id, entry] : entries_) entry.cut = QRegion();
    cutOwnWindows();
}

namespace {
// Registers each managed top-level window of this program with the panels' stacking as it
// is first shown.
class OwnWindowsWatch final : public QObject {
public:
    explicit OwnWindowsWatch(QtPanels* panels) : QObject(qApp), panels_(panels) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || widget->property(kAbovePanels).toBool()) return false;
        const Qt::WindowFlags flags = widget->windowFlags();
        const Qt::WindowType type = widget->windowType();
        // Panels, menus, tool tips and splash screens bypass the window manager or belong above.
        if (flags.testFlag(Qt::X11BypassWindowManagerHint) || type == Qt::Popup || type == Qt::ToolTip ||
            type == Qt::SplashScreen || type == Qt::Tool)
            return false;
        panels_->addPopUpWindow(widget);
        return false;
    }

private:
    QtPanels* panels_;
};
}  // namespace

void QtPanels::keepOwnWindowsAbove() {
    if (!stacking_ || !qApp) return;
    qApp->installEventFilter(new OwnWindowsWatch(this));
}

void QtPanels::addPopUpWindow(QWidget* window) {
    if (!window || !stacking_ || window->property(kAbovePanels).toBool()) return;
    window->setProperty(kAbovePanels, true);
    window->winId();  // the native window and its QWindow exist from now on
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    handle->installEventFilter(new PopUpWatch(handle, stacking_, recut_));
    ownWindows_.emplace_back(handle);
}

QtPanels::OwnWindows QtPanels::ownWindows() {
    OwnWindows own;
    std::erase_if(ownWindows_, [](const QPointer<QWindow>& window) { return window.isNull(); });
    for (const QPointer<QWindow>& window : ownWindows_)
        if (window->isVisible() && window->isExposed() && !(window->windowStates() & Qt::WindowMinimized))
            own.frames.emplace_back(static_cast<xcb_window_t>(window->winId()), window->frameGeometry());
    if (own.frames.empty() || !stacking_) return own;
    std::vector<xcb_window_t> clients;
    for (const auto& [client, frame] : own.frames) clients.push_back(client);
    for (const auto& [id, entry] : entries_)
        if (entry.anchor != XCB_WINDOW_NONE && entry.window && entry.window->isVisible())
            clients.push_back(entry.anchor);
    if (clients.size() > own.frames.size()) own.positions = stacking_->positionsOf(clients);
    return own;
}

QRegion QtPanels::coveredFor(const Entry& entry, const OwnWindows& own) {
    QRegion covered;
    const auto anchor = own.positions.find(entry.anchor);
    for (const auto& [client, frame] : own.frames) {
        // Against another program's window, only our windows above that window's frame count
        // (one whose frame is not found counts; so does every one when the window is gone).
        const auto at = own.positions.find(client);
        if (entry.anchor != XCB_WINDOW_NONE && anchor != own.positions.end() && at != own.positions.end() &&
            at->second < anchor->second)
            continue;
        covered += frame;
    }
    return covered;
}

void QtPanels::cutOwnWindows() {
    if (!stacking_) return;
    const OwnWindows own = ownWindows();
    bool synced = false;
    for (auto& [id, entry] : entries_) {
        if (!entry.window || !entry.window->isVisible()) continue;
        const QRect g = entry.window->geometry();
        const QRegion covered = coveredFor(entry, own);
        if ((covered & g).translated(-g.topLeft()) == entry.cut) continue;
        if (!synced) {
            // Qt's mask of the panel is set before its shapes are set here.
            syncQt();
            synced = true;
        }
        cut(entry, covered, true);
    }
}

void QtPanels::cut(Entry& entry, bool force) {
    if (!stacking_) return;
    cut(entry, coveredFor(entry, ownWindows()), force);
}

namespace {
std::vector<xcb_rectangle_t> rectanglesOf(const QRegion& region, qreal scale) {
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : region) {
        const QRect n(qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale),
                      qRound(r.height() * scale));
        rectangles.push_back({static_cast<std::int16_t>(n.x()), static_cast<std::int16_t>(n.y()),
                              static_cast<std::uint16_t>(n.width()), static_cast<std::uint16_t>(n.height())});
    }
    return rectangles;
}
}  // namespace

void QtPanels::cut(Entry& entry, const QRegion& covered, bool force) {
    if (!stacking_ || !entry.window) return;
    const QRect g = entry.window->geometry();
    // The drop preview stays above everything and takes no press anyway.
    const QRegion part =
        entry.level == PanelLevel::popUp || entry.ignoresMouse ? QRegion() : (covered & g).translated(-g.topLeft());
    if (!force && part == entry.cut) return;
    const auto window = static_cast<xcb_window_t>(entry.window->winId());
    const qreal scale = entry.window->devicePixelRatioF();
    const QRegion whole(0, 0, g.width(), g.height());
    const QRegion mask = entry.window->mask().isEmpty() ? whole : entry.window->mask();
    if (part.isEmpty()) {
        // Back to what the panel has without our windows: its mask (or all of it), every press.
        if (!entry.cut.isEmpty()) {
            stacking_->setShape(
                window, false,
                entry.window->mask().isEmpty() ? std::nullopt : std::optional(rectanglesOf(mask, scale)));
            if (!entry.ignoresMouse) stacking_->setShape(window, true, std::nullopt);
        }
    } else {
        stacking_->setShape(window, false, rectanglesOf(mask - part, scale));
        stacking_->setShape(window, true, rectanglesOf(whole - part, scale));
    }
    entry.cut = part;
}

void QtPanels::setFrame(PanelID panel, const arvelo::Rect& frame) {
    Entry* e = find(panel);
    if (!e) return;
    e->window->setGeometry(qRound(frame.x), qRound(frame.y), std::max(1, qRound(frame.width)),
                           std::max(1, qRound(frame.height)));
    if (e->window->isVisible() && stacking_) {
        // A cut's rectangles do not grow with the window: a moved or resized panel that has one gets it anew.
        cut(*e, !e->cut.isEmpty());
    }
}

std::optional<arvelo::Rect> QtPanels::frame(PanelID panel) {
    Entry* e = find(panel);
    if (!e) return std::nullopt;
    const QRect g = e->window->geometry();
    return arvelo::Rect(g.x(), g.y(), g.width(), g.height());
}

void QtPanels::setLevel(PanelID panel, PanelLevel level) {
    Entry* e = find(panel);
    if (!e) return;
    e->level = level;
    if (level != PanelLevel::normal) e->anchor = XCB_WINDOW_NONE;
    if (e->window->isVisible() && stacking_) {
        stacking_->setShown(static_cast<xcb_window_t>(e->window->winId()), level);
        if (level != PanelLevel::normal) {
            flushQt();
            stacking_->restack({});
        }
    }
}

void QtPanels::setIgnoresMouse(PanelID panel, bool ignores) {
    Entry* e = find(panel);
    if (!e) return;
    e->ignoresMouse = ignores;
    e->window->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    if (stacking_) {
        flushQt();
        stacking_->setInputEmpty(static_cast<xcb_window_t>(e->window->winId()), ignores);
        if (!ignores && !e->cut.isEmpty()) cut(*e, true);
    }
}

void QtPanels::show(Entry& entry) {
    if (!entry.window->isVisible()) entry.window->show();
    if (stacking_) stacking_->setShown(static_cast<xcb_window_t>(entry.window->winId()), entry.level);
}

void QtPanels::show(PanelID panel) {
    Entry* e = find(panel);
    if (!e) return;
    show(*e);
    e->window->raise();
    if (!stacking_) return;
    // Pop-up panels stay in front of a floating or normal panel raised here, once the panels
    // of this turn are shown.
    if (!restack_.isActive()) restack_.start();
    cut(*e, true);
}

void QtPanels::hide(PanelID panel) {
    Entry* e = find(panel);
    if (!e) return;
    if (stacking_) stacking_->forget(static_cast<xcb_window_t>(e->window->winId()));
    e->window->hide();
}

void QtPanels::close(PanelID panel) {
    const auto it = entries_.find(panel);
    if (it == entries_.end()) return;
    if (QWidget* window = it->second.window) dropWindow(window);
    entries_.erase(it);
}

void QtPanels::orderAbove(const std::vector<std::pair<PanelID, std::uint32_t>>& placements) {
    std::vector<PanelStacking::Placement> batch;
    for (const auto& [panel, number] : placements) {
        Entry* e = find(panel);
        if (!e) continue;
        show(*e);
        e->anchor = number;
        batch.push_back({static_cast<xcb_window_t>(e->window->winId()), number});
    }
    if (!stacking_) return;
    syncQt();
    stacking_->restack(batch);
    cutOwnWindows();
}

void QtPanels::orderBelow(PanelID panel, std::uint32_t windowNumber) {
    Entry* e = find(panel);
    if (!e) return;
    show(*e);
    e->anchor = windowNumber;
    if (!stacking_) {
        e->window->lower();
        return;
    }
    syncQt();
    stacking_->placeBelow(static_cast<xcb_window_t>(e->window->winId()), windowNumber);
    cut(*e, !e->cut.isEmpty());
}

std::uint32_t QtPanels::windowNumber(PanelID panel) {
    Entry* e = find(panel);
    return e ? static_cast<std::uint32_t>(e->window->winId()) : 0;
}

void QtPanels::flushQt() const {
    if (xcb_connection_t* c = qtConnection()) xcb_flush(c);
}

void QtPanels::syncQt() const { syncQtConnection(); }

}  // namespace platform::x11
