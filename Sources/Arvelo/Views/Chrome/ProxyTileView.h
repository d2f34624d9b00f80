// SPDX-License-Identifier: MIT
// ProxyTileView.h: the miniature tile that stands in for a window that does not fit its tile:
// the window's picture (or a placeholder tinted from its title, with the application's icon
// and the title), a highlight under the pointer, and the shared press: a click opens the real
// window, a drag moves the panel and docks the window where it is dropped, Escape puts the
// panel back and cancels, a pinch opens the window or steps out. The tile is drawn once into a
// kept image, drawn again only when something it shows changes, and each paint copies it.
#pragma once

#include "Arvelo/Views/Chrome/ChromeStyle.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

namespace arvelo::views {

class ProxyTileView final : public QWidget {
public:
    // `panelFrame` and `movePanel` reach the hosting panel (top-left screen space).
    ProxyTileView(QWidget* parent, MiniatureContent content, ChromeStyle style, std::function<Rect()> panelFrame,
                  std::function<void(const Rect&)> movePanel);

    // A new picture for the window (the panel's content was updated in place).
    void setContent(const MiniatureContent& content);
    // The view kept for its panel's next build: the build's content, style and panel, as a new
    // view would have them; its kept image is drawn again only if what it shows changed.
    void renew(const MiniatureContent& content, ChromeStyle style, std::function<Rect()> panelFrame,
               std::function<void(const Rect&)> movePanel);
    const MiniatureContent& content() const { return content_; }
    bool hovered() const { return hovered_; }
    const ChromePress& press() const { return press_; }
    // How many times the tile was drawn into its kept image.
    int drawings() const { return drawings_; }
    // The accessibility press: traced, then the click action; whether an action ran.
    bool accessibilityPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Everything the kept image shows: a difference draws it again.
    struct Drawn {
        QSize size;
        qreal ratio = 0;
        bool hovered = false;
        qint64 picture = 0;
        std::string title;
        qint64 icon = 0;
        QString font;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    Drawn drawnNow() const;
    void drawBands();
    void draw(QPainter& p) const;
    void trace(const char* phase, QMouseEvent* event);
    PressCallbacks clickGuarded() const;

    MiniatureContent content_;
    ChromeStyle style_;
    std::function<Rect()> panelFrame_;
    std::function<void(const Rect&)> movePanel_;
    QImage picture_;
    QImage kept_;
    Drawn keptFor_;
    int drawings_ = 0;
    ChromePress press_;
    EscapeDuringPress escape_;
    std::optional<Rect> originalFrame_;
    bool hovered_ = false;
};

}  // namespace arvelo::views
