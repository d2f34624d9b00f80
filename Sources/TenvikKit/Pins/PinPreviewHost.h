// SPDX-License-Identifier: MIT
// PinPreviewHost.h: the view layer's side of a pin's preview panel. The panel controller asks
// the host once per panel to fill it with its preview view; the view takes the capture's frames
// (it is the capture's frame target), fades the picture, shows or hides the border, and tells the
// controller when the pointer rests on it, presses or scrolls over it. When a compositing manager
// starts or stops, the controller tells the view the form its panel's window has now. Without a host (logic
// tests, no display) the controller keeps a model surface that draws nothing.
#pragma once

#include "Platform/Panels.h"
#include "Platform/PinCapture.h"
#include "Platform/Signal.h"

#include <functional>
#include <memory>

namespace tenvik {

class PreviewSurface : public platform::PinFrameTarget {
public:
    // Drops the picture shown, so that nothing of an earlier window stays.
    virtual void flush() = 0;
    // The picture's opacity, already clamped by the controller; the border keeps full strength.
    virtual void setPictureOpacity(double opacity) = 0;
    virtual void setBorderVisible(bool visible) = 0;
    // The panel's window was made again in the other form (a compositing manager started or
    // stopped): from now on the picture is drawn for that form, at once, not at the next fill.
    virtual void setTranslucent(bool translucent) = 0;

    // What the pointer did over the view. Hovered: it entered or moved over the view (also told
    // before a press or scroll). Mouse button used: a press, release or drag of any button.
    // Scrolled: a wheel or touchpad scroll.
    platform::Signal<> hovered;
    platform::Signal<> mouseButtonUsed;
    platform::Signal<> scrolled;
};

struct PinPreviewHost {
    // Fills a freshly made platform panel with its preview view and answers it; called once per
    // panel, before the panel is first shown.
    std::function<std::shared_ptr<PreviewSurface>(platform::PanelID)> present;
};

}  // namespace tenvik
