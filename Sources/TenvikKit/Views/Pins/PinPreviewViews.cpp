// SPDX-License-Identifier: MIT
// PinPreviewViews.cpp: the preview host of the real program, and the surface through which a
// pin's panel controller and its capture reach its Qt view. The view belongs to its panel's
// window; the surface only points at it, so a view closed with its panel is never reached again.
// On X11 the surface offers the panel's window for the capture to draw into on the server.
#include "TenvikKit/Views/Pins/PinPreviewViews.h"

#include "TenvikKit/Views/Pins/PreviewPanel.h"
#include "TenvikKit/Views/Pins/PreviewStreamView.h"

#include <QGuiApplication>
#include <QPointer>

#include <vector>

namespace tenvik::views {

namespace {

class PreviewStreamSurface final : public PreviewSurface {
public:
    explicit PreviewStreamSurface(PreviewStreamView* view) : view_(view) {}

    // The view's news, passed on while this surface lives (its observers go with it).
    void connect() {
        viewObservers_ = {view_->hovered.connect([this] { hovered.notify(); }),
                          view_->mouseButtonUsed.connect([this] { mouseButtonUsed.notify(); }),
                          view_->scrolled.connect([this] { scrolled.notify(); }),
                          view_->appearanceDidChange.connect([this] { drawingDidChange.notify(); })};
    }

    std::optional<platform::PinDrawing> drawing() const override {
        // Only an X11 window can be drawn into by the X server.
        if (!view_ || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
        platform::PinDrawing drawing;
        drawing.window = static_cast<std::uint32_t>(view_->window()->winId());
        if (drawing.window == 0) return std::nullopt;
        drawing.translucent = view_->translucent();
        drawing.opacity = view_->pictureOpacity();
        drawing.overlay = view_->borderOverlay();
        drawing.overlayMargin = PreviewStreamView::kBorderBand;
        return drawing;
    }

    void enqueue(const platform::CapturedImage& frame) override {
        if (view_) view_->showFrame(frame);
    }
    void flush() override {
        if (view_) view_->clearPicture();
    }
    void setPictureOpacity(double opacity) override {
        if (view_) view_->setPictureOpacity(opacity);
    }
    void setBorderVisible(bool visible) override {
        if (view_) view_->setBorderVisible(visible);
    }
    void setTranslucent(bool translucent) override {
        if (view_) view_->setTranslucent(translucent);
    }

private:
    QPointer<PreviewStreamView> view_;
    std::vector<platform::Subscription> viewObservers_;
};

}  // namespace

PinPreviewHost pinPreviewHost(std::shared_ptr<platform::PanelWindows> panels) {
    PinPreviewHost host;
    host.present = [weak = std::weak_ptr(panels)](platform::PanelID id) -> std::shared_ptr<PreviewSurface> {
        const auto panels = weak.lock();
        QWidget* window = panels ? panels->host(id) : nullptr;
        if (!window) return nullptr;
        auto surface = std::make_shared<PreviewStreamSurface>(PreviewPanel::fill(window, panels->translucent()));
        surface->connect();
        return surface;
    };
    return host;
}

}  // namespace tenvik::views
