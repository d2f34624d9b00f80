// SPDX-License-Identifier: MIT
// ProxyTileView.cpp: the miniature tile's drawing (into the kept image) and input.
#include "Arvelo/Views/Chrome/ProxyTileView.h"

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Chrome/MiniaturePress.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace arvelo::views {

namespace {
constexpr double kOutlineRadius = 7;
constexpr double kPicturePadding = 6;
constexpr double kMagnifyThreshold = 0.05;
// Qt's raster engine hands any fill of 96 spans or more (a span is a run of one row) to its
// thread pool and waits for it there; drawn in bands of this many pixel rows, a fill stays
// below that on the main thread.
constexpr int kBandRows = 16;

// The picture's own pixels seen as an image, without a copy: 0xAARRGGBB words are what
// QImage's ARGB32 holds. The image keeps the shared pixels alive as long as it lives.
QImage toImage(const std::optional<WindowPicture>& picture) {
    if (!picture || picture->empty() ||
        picture->pixels->size() < static_cast<std::size_t>(picture->width) * picture->height)
        return {};
    auto* held = new std::shared_ptr<const std::vector<std::uint32_t>>(picture->pixels);
    return QImage(
        reinterpret_cast<const uchar*>((*held)->data()), picture->width, picture->height,
        static_cast<qsizetype>(picture->width) * 4, QImage::Format_ARGB32,
        [](void* pixels) { delete static_cast<std::shared_ptr<const std::vector<std::uint32_t>>*>(pixels); }, held);
}

// Two pictures look the same when their pixels do: a window captured again unchanged comes with
// new pixels of the same content.
bool samePicture(const std::optional<WindowPicture>& a, const std::optional<WindowPicture>& b) {
    if (a == b) return true;
    return a && b && a->width == b->width && a->height == b->height && a->size == b->size && a->pixels && b->pixels &&
           *a->pixels == *b->pixels;
}

// The icon's square, centred 8 points above the view's centre (y grows downwards here).
QRect iconRectOf(int width, int height, double side) {
    return QRectF(width / 2.0 - side / 2, height / 2.0 - 8 - side / 2, side, side).toRect();
}
}  // namespace

ProxyTileView::ProxyTileView(QWidget* parent, MiniatureContent content, ChromeStyle style,
                             std::function<Rect()> panelFrame, std::function<void(const Rect&)> movePanel)
    : QWidget(parent), style_(std::move(style)), panelFrame_(std::move(panelFrame)), movePanel_(std::move(movePanel)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QString::fromUtf8(ChromeController::kMiniatureHelp));
    setAccessibleDescription(QString::fromUtf8(ChromeController::kMiniatureHelp));
    setContent(content);
}

void ProxyTileView::setContent(const MiniatureContent& content) {
    // The same picture, title and icon look the same: nothing to draw again (the picture shown
    // keeps the pixels it has, equal to the new ones).
    const bool same = picture_.width() > 0 && samePicture(content.image, content_.image) &&
                      content.title == content_.title && content.windowNumber == content_.windowNumber &&
                      content.identity == content_.identity && content.icon == content_.icon;
    content_ = content;
    if (same) return;
    setAccessibleName(QString::fromStdString(content_.title));
    picture_ = toImage(content_.image);
    update();
}

void ProxyTileView::renew(const MiniatureContent& content, ChromeStyle style, std::function<Rect()> panelFrame,
                          std::function<void(const Rect&)> movePanel) {
    style_ = std::move(style);
    panelFrame_ = std::move(panelFrame);
    movePanel_ = std::move(movePanel);
    // The panel was hidden: it comes back without the pointer's highlight, as a new view.
    if (hovered_) {
        hovered_ = false;
        update();
    }
    setContent(content);
}

PressCallbacks ProxyTileView::clickGuarded() const {
    PressCallbacks callbacks = content_.press;
    // With `requiresDoubleClick`, only a press of two or more clicks opens the window.
    const bool needsDouble = content_.requiresDoubleClick && press_.clickCount() < 2;
    if (needsDouble) callbacks.callback = nullptr;
    callbacks.doubleClick = callbacks.callback;
    return callbacks;
}

bool ProxyTileView::accessibilityPress() { return arvelo::accessibilityPress(content_); }

void ProxyTileView::trace(const char* phase, QMouseEvent* event) {
    if (!content_.inputTrace) return;
    TraceEvent e;
    e.local = {event->position().x(), height() - event->position().y()};
    e.screen = style_.screenPoint(event->globalPosition());
    e.root = Point{event->globalPosition().x(), event->globalPosition().y()};
    content_.inputTrace(phase, e);
}

void ProxyTileView::mousePressEvent(QMouseEvent* event) {
    trace("mouseDown", event);
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    originalFrame_ = panelFrame_ ? std::optional(panelFrame_()) : std::nullopt;
    const int clicks = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    press_.down(style_.screenPoint(event->globalPosition()), clicks, content_.press);
    if (press_.pressed()) escape_.begin(style_, this);
}

void ProxyTileView::mouseMoveEvent(QMouseEvent* event) {
    if (!press_.pressed()) return;
    trace("mouseDragged", event);
    if (!originalFrame_) return;
    const Point pointer = style_.screenPoint(event->globalPosition());
    const Point start = *press_.drag().start;
    PressCallbacks callbacks = content_.press;
    const Rect original = *originalFrame_;
    const auto update = callbacks.dragUpdate;
    // The panel follows the pointer (screen y grows downwards here, upwards in the points).
    callbacks.dragUpdate = [this, original, start, update](Point p) {
        if (movePanel_)
            movePanel_(
                Rect(original.x + (p.x - start.x), original.y - (p.y - start.y), original.width, original.height));
        if (update) update(p);
    };
    press_.dragged(pointer, callbacks);
}

void ProxyTileView::mouseReleaseEvent(QMouseEvent* event) {
    trace("mouseUp", event);
    if (!press_.pressed() || event->button() != Qt::LeftButton) return;
    originalFrame_.reset();
    escape_.end();
    press_.up(style_.screenPoint(event->globalPosition()), clickGuarded());
}

void ProxyTileView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !press_.pressed()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (originalFrame_ && movePanel_) movePanel_(*originalFrame_);
    originalFrame_.reset();
    escape_.end();
    press_.escape(content_.press);
}

bool ProxyTileView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (gesture->value() > kMagnifyThreshold && content_.press.callback) content_.press.callback();
            if (gesture->value() < -kMagnifyThreshold && content_.zoomOut) content_.zoomOut();
            return true;
        }
    }
    return QWidget::event(event);
}

void ProxyTileView::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ProxyTileView::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

ProxyTileView::Drawn ProxyTileView::drawnNow() const {
    Drawn drawn{size(), devicePixelRatioF(), hovered_, picture_.cacheKey(), content_.title, 0, QFont().key()};
    // An icon keeps its key while it is cached: a new icon of the window or of its application
    // comes with a new key.
    const chrome::MiniatureLook look = chrome::miniatureLook(width(), height(), !picture_.isNull());
    if (look.labelShown)
        drawn.icon = ChromeStyle::icon(content_.windowNumber, content_.identity, content_.icon,
                                       iconRectOf(width(), height(), look.iconSide).width())
                         .cacheKey();
    return drawn;
}

// Repaints after a show, a move or an expose copy the kept image: the clipped, gradient and
// scaled fills (which the raster engine splits across its thread pool) run only when what the
// tile shows changed.
void ProxyTileView::paintEvent(QPaintEvent*) {
    if (size().isEmpty()) return;
    Drawn now = drawnNow();
    if (kept_.isNull() || now != keptFor_) {
        const QSize pixels = (QSizeF(now.size) * now.ratio).toSize();
        if (kept_.size() != pixels) kept_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        kept_.setDevicePixelRatio(now.ratio);
        kept_.fill(Qt::transparent);
        drawBands();
        keptFor_ = std::move(now);
        ++drawings_;
    }
    QPainter(this).drawImage(QPointF(0, 0), kept_);
}

void ProxyTileView::drawBands() {
    const qreal ratio = kept_.devicePixelRatio();
    for (int top = 0; top < kept_.height(); top += kBandRows) {
        // The band's rows of the kept image, drawn as the whole image moved up by `top` rows.
        QImage band(kept_.scanLine(top), kept_.width(), std::min(kBandRows, kept_.height() - top), kept_.bytesPerLine(),
                    kept_.format());
        band.setDevicePixelRatio(ratio);
        QPainter p(&band);
        p.translate(0, -top / ratio);
        draw(p);
    }
}

void ProxyTileView::draw(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF outlineRect = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(outlineRect, kOutlineRadius, kOutlineRadius);
    p.save();
    p.setClipPath(outline);

    // A stable dark tint from the title; the gradient runs from the top down.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromHsvF(chrome::placeholderHue(content_.title) / 360.0f, 0.28f, 0.28f));
    gradient.setColorAt(1, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    p.fillRect(rect(), gradient);

    const chrome::MiniatureLook look = chrome::miniatureLook(width(), height(), !picture_.isNull());
    if (!picture_.isNull()) {
        const Size fit = chrome::pictureFit({double(width()), double(height())},
                                            {double(picture_.width()), double(picture_.height())});
        const QRectF drawn((width() - fit.width) / 2, (height() - fit.height) / 2, fit.width, fit.height);
        const double f = picture_.width() > 0 ? fit.width / picture_.width() : 1;
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(drawn, kPicturePadding * f + 2, kPicturePadding * f + 2);
        p.setClipPath(clip, Qt::IntersectClip);
        p.drawImage(drawn, picture_);
        p.restore();
        if (look.veilOpacity > 0) p.fillRect(rect(), QColor::fromRgbF(0.08f, 0.08f, 0.08f, float(look.veilOpacity)));
    }
    if (look.labelShown) {
        const double side = look.iconSide;
        p.setOpacity(look.labelOpacity);
        const QRect iconRect = iconRectOf(width(), height(), side);
        ChromeStyle::icon(content_.windowNumber, content_.identity, content_.icon, iconRect.width())
            .paint(&p, iconRect);
        if (look.titleShown) {
            const Rect t = chrome::miniatureTitleRect(width(), height(), side);
            QFont font;
            font.setPixelSize(11);
            font.setWeight(QFont::Medium);
            p.setFont(font);
            p.setPen(ChromeStyle::label());
            const QRectF titleRect(t.x, height() - t.y - t.height, t.width, t.height);
            const QString title =
                QFontMetrics(font).elidedText(QString::fromStdString(content_.title), Qt::ElideRight, int(t.width));
            p.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, title);
        }
        p.setOpacity(1);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(hovered_ ? QPen(ChromeStyle::accent(), 2) : QPen(ChromeStyle::label(0.14), 1));
    p.drawPath(outline);
}

}  // namespace arvelo::views
