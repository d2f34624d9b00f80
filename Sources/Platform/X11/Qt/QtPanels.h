// SPDX-License-Identifier: MIT
// QtPanels.h: the panel service of the real desktop. Each panel is a frameless top-level Qt
// window that bypasses the window manager (override-redirect: no frame, no focus, on every
// desktop), never accepts the keyboard focus and is shown without activating. The view layer
// puts its content into host(); stacking, input shape and the compositor question go to
// PanelStacking on X11. Without an X11 stacking (offscreen Qt in tests) the windows are plain
// Qt windows and the ordering calls only show them. Our own managed windows (dashboard, map,
// settings) are kept above the floating panels where the window manager lets them, and cut out
// of every panel's shapes besides, so that under any manager no panel shows or takes a press
// inside one of our windows. Main thread only.
#pragma once

#include "Platform/Qt/PanelWindows.h"
#include "Platform/X11/PanelStacking.h"
#include "Platform/X11/Qt/PanelMoveTrust.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::x11 {

class QtPanels final : public PanelWindows {
public:
    // `stacking` may be null (no X server of ours: offscreen Qt).
    explicit QtPanels(std::shared_ptr<PanelStacking> stacking);
    ~QtPanels() override;

    PanelID create(const arvelo::Rect& frame) override;
    void setFrame(PanelID panel, const arvelo::Rect& frame) override;
    std::optional<arvelo::Rect> frame(PanelID panel) override;
    void setLevel(PanelID panel, PanelLevel level) override;
    void setIgnoresMouse(PanelID panel, bool ignores) override;
    void show(PanelID panel) override;
    void hide(PanelID panel) override;
    void close(PanelID panel) override;
    void orderAbove(const std::vector<std::pair<PanelID, std::uint32_t>>& placements) override;
    void orderBelow(PanelID panel, std::uint32_t windowNumber) override;
    std::uint32_t windowNumber(PanelID panel) override;
    bool translucent() override { return translucent_; }

    QWidget* host(PanelID panel) const override;
    // A compositing manager started or stopped: each panel's window is made again in the form
    // that shows (with an alpha channel, or opaque to be cut to its outline), at the same
    // place, level, input shape and stacking, its content moved over; then translucencyChanged.
    void setCompositing(bool running);
    // Every managed top-level window of this program (its normal windows and dialogs: settings,
    // dashboard, overview, permissions) is kept above the floating panels while it shows, as the
    // window map is.
    void keepOwnWindowsAbove();
    // A window of ours that the window manager manages but that belongs above the floating
    // panels (the window map): from its first expose until it is hidden or destroyed, the
    // floating panels are kept below it, every restack and at once when it shows or gets the
    // focus. Nothing without an X11 stacking.
    void addPopUpWindow(QWidget* window);
    // Cuts the frames of our managed windows that show (exposed, not minimised) out of the input
    // and bounding shapes of every shown panel that takes the mouse, below the pop-up level, and
    // gives a panel its whole shape back once none covers it. A panel ordered above or below
    // another program's window (a tab bar) is cut only by our windows stacked above that
    // window's frame: one the user raised above our window keeps its bar whole. mutter and
    // metacity keep every override-redirect window above the windows they manage, so the
    // stacking alone cannot put our windows above the panels there. Called whenever one of our
    // windows shows, hides, moves, is resized or gains or loses the focus, and whenever a panel
    // shows, moves or is ordered; sends nothing when nothing changed.
    void cutOwnWindows();

private:
    struct Entry {
        QPointer<QWidget> window;
        PanelLevel level = PanelLevel::floating;
        bool ignoresMouse = false;
        QRegion cut;  // the part cut out for our windows, in the panel's own coordinates, as last sent
        xcb_window_t anchor = XCB_WINDOW_NONE;  // the other program's window it is ordered against
    };
    // Our windows that show, each with its frame on screen and its place in the stacking.
    struct OwnWindows {
        std::vector<std::pair<xcb_window_t, QRect>> frames;
        std::map<xcb_window_t, int> positions;  // of our windows and the panels' anchors
    };
    OwnWindows ownWindows();
    // What of the screen our windows cover for this panel (global coordinates).
    static QRegion coveredFor(const Entry& entry, const OwnWindows& own);
    Entry* find(PanelID panel);
    QWidget* makeWindow(const QRect& geometry);
    // The panel's window goes: hidden, forgotten by the stacking, deleted when the loop is back.
    void dropWindow(QWidget* window);
    void show(Entry& entry);
    void flushQt() const;
    void syncQt() const;
    // Asks the X server whether a compositing manager runs (new panels follow).
    void recheckCompositor();
    // The shapes of one panel with `covered` (global coordinates) cut out; `force`: sent even
    // when the cut is the one sent last (Qt may have set the panel's mask since).
    void cut(Entry& entry, const QRegion& covered, bool force);
    void cut(Entry& entry, bool force);

    std::shared_ptr<PanelStacking> stacking_;
    // Qt takes a moved panel's place from the server's event (only on X11).
    std::unique_ptr<PanelMoveTrust> moveTrust_;
    // The restack that keeps the pop-up panels in front once panels were shown: one when the
    // main loop's current turn is done, however many panels it showed (an apply that shows a
    // miniature tile and a seam handle for each of 500 windows restacked 1,000 times, each
    // time reading every window of the root: a minute under load).
    QTimer restack_;
    std::map<PanelID, Entry> entries_;
    PanelID next_ = 1;
    bool translucent_ = false;
    std::vector<QPointer<QWindow>> ownWindows_;
    // What the watches of our windows call; they hold it weakly, as windows may outlive the panels.
    std::shared_ptr<std::function<void()>> recut_;
};

}  // namespace platform::x11
