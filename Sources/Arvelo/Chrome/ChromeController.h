// SPDX-License-Identifier: MIT
// ChromeController.h: the chrome over the arranged windows: the panels of each display (the
// zoom bar, miniature tiles, tab bars, seam handles) built from the layout and the scene the
// arranger pushes, the one drop-preview panel, keeping tab bars stacked just above their
// windows, the callbacks that report presses and drags on the panels to the arranger
// (ChromeIntents, held weakly), and those that hand a drag's moves and drop to the drop handling
// (ChromeDrops, held weakly), which shows its preview through this controller (DropPreview). Reads nothing of the arranger; keeps no layout state
// beyond its panels. Points from the views arrive in the bottom-left screen space and go to
// the arranger in the top-left one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arvelo/Chrome/ChromeDrops.h"
#include "Arvelo/Chrome/ChromeHost.h"
#include "Arvelo/Chrome/ChromePanel.h"
#include "Arvelo/Chrome/ChromePanelsView.h"
#include "Arvelo/Chrome/DropPreview.h"
#include "Arvelo/State/DisplayInfo.h"
#include "Arvelo/State/WindowPicture.h"
#include "Arvelo/Windows/WindowTableView.h"
#include "ArveloCore/LayoutResult.h"
#include "Platform/Services.h"

namespace arvelo {

class ChromeIntents;

// What the arranger hands the chrome with one display's layout.
struct ChromeScene {
    // The window table (to read) and the window pictures, by window key.
    WindowTableView records;
    const std::map<std::string, WindowPicture>& pictures;
    // The display is zoomed (its state has a focus or a camera): the zoom bar shows.
    bool zoomed = false;
    // Miniature tiles report their input to the trace (fixture runs).
    bool traceInput = false;
    // The zoom bar's tool tip: where to go back to every window, with the key while it works.
    std::string zoomBarToolTip;
};

class ChromeController final : public DropPreview, public ChromePanelsView {
public:
    static constexpr const char* kZoomBarTitle = "Show All Windows";
    static constexpr const char* kTabToolTipStart = "Drag onto an edge to place this window. Click to activate ";
    static constexpr const char* kMiniatureHelp = "Click to open the real window. Drag to an edge to dock it.";
    // The proxy input trace keeps the newest entries only.
    static constexpr std::size_t kProxyTraceLimit = 30;

    ChromeController(std::weak_ptr<ChromeIntents> intents, platform::Services services, bool presentsPanels);

    // Where the drags of tabs, headers and miniature tiles go (the drop handling, set once).
    void setDrops(std::weak_ptr<ChromeDrops> drops) { drops_ = std::move(drops); }

    // Orders out the drop preview and closes every panel.
    void clear();
    // Orders out the drop preview and every panel before the chrome is built again: the panels
    // are kept, hidden, and the next build moves them into place instead of making new windows
    // (those it does not take stay hidden for a later build; clear() closes them). A seam handle the next build
    // shows unchanged (among `comingSeams`, by display id) stays on screen as it is: the build
    // takes it without filling or drawing it again.
    void clearForRebuild(const std::map<std::string, std::vector<Seam>>& comingSeams = {});
    // Ends a build after its displays were shown: seam handles kept on screen for it that it
    // did not take go off screen.
    void finishBuild();
    // Builds the panels of one display from its layout and scene (the arranger pushes one
    // while it is arranging and the display's state holds windows). Adds to what is there.
    void show(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene);
    // While a seam handle is dragged the chrome is not built again (the handle under the pointer
    // must live through its own drag): this moves the display's seam handles and tab bars to
    // where its new layout puts them, in place. The dragged handle only moves (to the seam's
    // place, so it stops where a window's minimum stops the seam); a tab bar whose size changed
    // and a handle whose split changed are drawn again.
    void follow(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene);
    // Puts every tab bar at the normal level just above its window, as one batch (not while
    // the left mouse button is down, and only when panels are presented).
    void restackTabBars();
    // Shows the drop-preview panel over the rectangle (top-left space) with the label; the
    // panel is made on first use and reused.
    void showDropPreview(const Rect& rect, const std::string& label) override;
    // Orders the drop-preview panel out.
    void hideDropPreview() override;
    // New window pictures: the miniature tiles whose picture changed take theirs and are
    // drawn again; the others are left alone.
    void refreshPreviewImages(const std::map<std::string, WindowPicture>& pictures);
    // The zoom bar's button: back to every window.
    void showEverything();
    // A compositing manager started or stopped and the platform's panels took the new form:
    // every panel's content (the drop preview's too) is drawn again in it, and the tab bars go
    // back above their windows.
    void presentAgain();

    // The primary height now: the first screen's height, 0 without screens.
    double primaryHeight() const;
    // A bottom-left point to the top-left space, with the primary height now.
    Point toTopLeft(Point bottomLeft) const;

    // The view layer's hooks (set by the shell; absent in logic tests). Panels made after
    // this call are filled through them.
    void setHost(ChromeHost host) { host_ = std::move(host); }
    // Whether panels are shown on screen; otherwise they are models only.
    bool presentsPanels() const { return presentsPanels_; }
    void setPresentsPanels(bool presents) { presentsPanels_ = presents; }

    // The panels of the current build, in the order they were made (the drop preview apart).
    const std::vector<std::shared_ptr<ChromePanel>>& panels() const { return panels_; }
    std::vector<std::shared_ptr<const ChromePanel>> currentPanels() const override {
        return {panels_.begin(), panels_.end()};
    }
    // The tab bars of the current build that stand above a window, for restacking.
    const std::vector<std::shared_ptr<ChromePanel>>& tabBars() const { return tabBars_; }
    // The drop-preview panel; null until a preview was first shown.
    const std::shared_ptr<ChromePanel>& dropPanel() const { return dropPanel_; }
    // The keys of the windows shown as miniature tiles in the current build.
    const std::set<std::string>& representedMinis() const { return representedMinis_; }
    // How many times the miniature tiles were told of new pictures.
    int pictureRefreshes() const { return pictureRefreshes_; }

private:
    std::shared_ptr<ChromePanel> makePanel(ChromePanelKind kind, const DisplayInfo& display, const Rect& frame);
    // Fills, shows (when presenting) and keeps a panel of `panels`.
    void finish(const std::shared_ptr<ChromePanel>& panel);
    // The zoom bar, kept off the title bars of the windows it would otherwise lie over.
    void addZoomBar(const LayoutResult& result, const DisplayInfo& display, const ChromeScene& scene);
    // The title bars of the display's shown windows that lie under `bar` (a window list query
    // per window whose frame reaches it).
    std::vector<Rect> titleBarsUnder(const Rect& bar, const LayoutResult& result, const ChromeScene& scene) const;
    void addMiniature(const Tile& tile, const WindowRecord& record, const DisplayInfo& display,
                      const ChromeScene& scene);
    void addTabBar(const Tile& tile, const DisplayInfo& display, const ChromeScene& scene);
    void addSeamHandle(const Seam& seam, const DisplayInfo& display);
    PressCallbacks windowPress(const std::string& key, const Tile& tile, const DisplayInfo& display) const;
    void traceProxyInput(const std::string& source, const std::string& phase, const std::optional<TraceEvent>& event);

    bool presentsPanels_;
    std::vector<std::shared_ptr<ChromePanel>> panels_;
    std::set<std::string> representedMinis_;
    std::shared_ptr<ChromePanel> dropPanel_;
    std::vector<std::shared_ptr<ChromePanel>> tabBars_;
    ChromeHost host_;
    int pictureRefreshes_ = 0;
    // Hidden panels of earlier builds, by kind, for the next one to take.
    std::map<ChromePanelKind, std::vector<std::shared_ptr<ChromePanel>>> spare_;
    // Seam handles of the last build left on screen for the next one, which shows them unchanged.
    std::vector<std::shared_ptr<ChromePanel>> kept_;
    // The split whose handle is being dragged, and its display.
    std::optional<std::pair<std::string, std::string>> draggedSeam_;
    std::weak_ptr<ChromeIntents> intents_;
    std::weak_ptr<ChromeDrops> drops_;
    platform::Services services_;
    platform::Subscription translucency_;
};

}  // namespace arvelo
