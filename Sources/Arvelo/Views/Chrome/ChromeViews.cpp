// SPDX-License-Identifier: MIT
// ChromeViews.cpp: one view per panel kind, and the outline cut without a compositor.
#include "Arvelo/Views/Chrome/ChromeViews.h"

#include "Arvelo/Views/Chrome/DropPreviewView.h"
#include "Arvelo/Views/Chrome/ProxyTileView.h"
#include "Arvelo/Views/Chrome/SeamView.h"
#include "Arvelo/Views/Chrome/TabBarView.h"
#include "Arvelo/Views/Chrome/ZoomBarView.h"

#include <QPainterPath>
#include <QRegion>

namespace arvelo::views {

namespace {

QRegion roundedRegion(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// The part of the panel that is painted; everything else is cut away when alpha cannot show.
QRegion outlineOf(const ChromePanel& panel, QWidget* view) {
    const QRectF bounds(view->rect());
    switch (panel.kind) {
        case ChromePanelKind::tabBar: {
            const QRectF strip = static_cast<TabBarView*>(view)->strip();
            return roundedRegion(strip, strip.height() / 2);
        }
        case ChromePanelKind::zoomBar:
            return roundedRegion(bounds, bounds.height() / 2);
        case ChromePanelKind::miniature:
            return roundedRegion(bounds, 7);
        case ChromePanelKind::dropPreview:
            return DropPreviewView::outline(view->size(), QString::fromStdString(panel.label));
        case ChromePanelKind::seamHandle:
            break;
    }
    return QRegion(view->rect());
}

// The miniature tile of the panel's last build, when it is not held by a press: kept with its
// drawn image rather than made again.
ProxyTileView* keptTile(const ChromePanel& panel, QWidget* host) {
    if (panel.kind != ChromePanelKind::miniature || !panel.miniature) return nullptr;
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* tile = dynamic_cast<ProxyTileView*>(child); tile && !tile->press().pressed()) return tile;
    return nullptr;
}

}  // namespace

QWidget* ChromeViews::present(ChromePanel& panel, QWidget* host, bool translucent,
                              std::function<double()> primaryHeight, std::shared_ptr<platform::Panels> panels,
                              EscapeWatch watchEscape) {
    ProxyTileView* kept = keptTile(panel, host);
    for (QWidget* old : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (old == kept) continue;
        old->hide();
        old->deleteLater();
    }
    const ChromeStyle style{translucent, std::move(primaryHeight), std::move(watchEscape)};
    QWidget* view = nullptr;
    switch (panel.kind) {
        case ChromePanelKind::tabBar:
            if (panel.tabBar) view = new TabBarView(host, *panel.tabBar, style);
            break;
        case ChromePanelKind::seamHandle:
            if (panel.seamHandle) view = new SeamView(host, *panel.seamHandle, style);
            break;
        case ChromePanelKind::zoomBar:
            if (panel.zoomBar) view = new ZoomBarView(host, *panel.zoomBar, style);
            break;
        case ChromePanelKind::dropPreview:
            view = new DropPreviewView(host, panel.label, style);
            break;
        case ChromePanelKind::miniature:
            if (panel.miniature) {
                const platform::PanelID id = panel.id();
                std::weak_ptr<platform::Panels> weak = panels;
                auto frame = [weak, id] {
                    auto p = weak.lock();
                    return p ? p->frame(id).value_or(Rect()) : Rect();
                };
                auto move = [weak, id](const Rect& to) {
                    if (auto p = weak.lock()) p->setFrame(id, to);
                };
                if (kept)
                    kept->renew(*panel.miniature, style, std::move(frame), std::move(move));
                else
                    kept = new ProxyTileView(host, *panel.miniature, style, std::move(frame), std::move(move));
                view = kept;
            }
            break;
    }
    if (!view) return nullptr;
    view->setGeometry(host->rect());
    view->show();
    if (translucent)
        host->clearMask();
    else
        host->setMask(outlineOf(panel, view));
    return view;
}

QWidget* ChromeViews::present(ChromePanel& panel, QWidget* host, std::function<double()> primaryHeight,
                              std::shared_ptr<platform::Panels> panels, EscapeWatch watchEscape) {
    // The panel's window follows the compositing manager; a view drawn for the other form
    // would show black where it means see-through, or a dark fill where it means a tint.
    return present(panel, host, host->testAttribute(Qt::WA_TranslucentBackground), std::move(primaryHeight),
                   std::move(panels), std::move(watchEscape));
}

ChromeHost ChromeViews::host(std::shared_ptr<platform::Panels> panels,
                             std::function<QWidget*(platform::PanelID)> hostOf, std::function<double()> primaryHeight,
                             EscapeWatch watchEscape) {
    ChromeHost host;
    host.present = [panels, hostOf, primaryHeight, watchEscape](ChromePanel& panel) {
        if (!panels || !hostOf) return;
        if (QWidget* window = hostOf(panel.id())) present(panel, window, primaryHeight, panels, watchEscape);
    };
    host.redraw = [hostOf](ChromePanel& panel) {
        if (!hostOf || !panel.miniature) return;
        QWidget* window = hostOf(panel.id());
        if (!window) return;
        // The tile view has no meta-object of its own: findChildren<ProxyTileView*> would take
        // every child widget for one.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* tile = dynamic_cast<ProxyTileView*>(child)) tile->setContent(*panel.miniature);
    };
    host.zoomButtonWidth = [] { return ZoomBarView::fittingWidth(); };
    return host;
}

}  // namespace arvelo::views
