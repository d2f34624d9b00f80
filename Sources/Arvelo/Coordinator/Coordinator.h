// SPDX-License-Identifier: MIT
// Coordinator.h: the arranger's one owner of arrangement state: the window table (through
// WindowAccess), the displays, one WorkspaceState per display, the user's switches, the saved
// layouts, the bookkeeping sets and the refresh loop. Its operations are spread over files by
// area: construction and the beat (Coordinator.cpp), refresh (CoordinatorRefresh.cpp),
// arranging (CoordinatorArrange.cpp), layout queries (CoordinatorLayout.cpp), applying
// (CoordinatorApply.cpp), pruning and stopping (CoordinatorPruning.cpp), recovery and the last
// layout (CoordinatorRecovery.cpp, with the recovery file kept by RecoveryKeeper), diagnostics
// (CoordinatorDiagnostics.cpp), the tick (CoordinatorTick.cpp), desktop switches
// (CoordinatorDesktops.cpp, the desktops kept by DesktopArrangements), docking, floating and
// exclusion (CoordinatorDocking.cpp), hand resizes and making room (CoordinatorResize.cpp),
// overflow tabs (CoordinatorOverflow.cpp), pinned windows (CoordinatorPins.cpp), focus and
// navigation (CoordinatorNavigation.cpp) and saved layouts (CoordinatorSavedLayouts.cpp).
// Window pictures are taken by WindowPictures (Pictures/), the event tap of the spatial canvas
// is SpatialInputController (Input/). Everything runs on the main thread except the window
// scan.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Arvelo/Chrome/ChromeHost.h"
#include "Arvelo/Chrome/ChromeIntents.h"
#include "Arvelo/Chrome/HostedWindow.h"
#include "Arvelo/Commands/CommandHost.h"
#include "Arvelo/Commands/ShellHost.h"
#include "Arvelo/Coordinator/BeatTimer.h"
#include "Arvelo/Coordinator/DesktopArrangements.h"
#include "Arvelo/Coordinator/DiagnosticsInputs.h"
#include "Arvelo/Coordinator/LayoutArea.h"
#include "Arvelo/Coordinator/NavigationHistory.h"
#include "Arvelo/Coordinator/PinHome.h"
#include "Arvelo/Coordinator/RecoveryKeeper.h"
#include "Arvelo/Coordinator/ViewPosition.h"
#include "Arvelo/Dashboard/DashboardHost.h"
#include "Arvelo/Input/DropHost.h"
#include "Arvelo/Input/SpatialInputHost.h"
#include "Arvelo/Map/WindowMapHost.h"
#include "Arvelo/Pictures/WindowPictures.h"
#include "Arvelo/State/ArrangementModel.h"
#include "Arvelo/State/DisplayInfo.h"
#include "Arvelo/State/RestoreEntry.h"
#include "Arvelo/State/SavedView.h"
#include "Arvelo/State/StateFiles.h"
#include "Arvelo/State/WindowPicture.h"
#include "Arvelo/State/WorkspaceState.h"
#include "Arvelo/State/WritePacing.h"
#include "Arvelo/Verification/VerificationHost.h"
#include "Arvelo/Windows/WindowAccess.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "ArveloCore/DockEdge.h"
#include "ArveloCore/LayoutResult.h"
#include "ArveloCore/SpatialLayout.h"
#include "Platform/AsyncTask.h"
#include "Platform/Published.h"
#include "Platform/Services.h"

namespace arvelo {

using platform::AsyncTask;
using platform::Published;

class ChromeController;
class WindowDragController;
class DropHandling;
class SpatialInputController;
class WindowPictures;

class Coordinator final : public std::enable_shared_from_this<Coordinator>,
                          public DashboardHost,
                          public VerificationHost,
                          public SpatialInputHost,
                          public DropHost,
                          public ChromeIntents,
                          public CommandHost,
                          public WindowMapHost,
                          public ShellHost,
                          private DesktopArrangements::Host,
                          private ArrangementModel {
public:
    // Where a pinned window came from, so that it can go back there when unpinned (PinHome.h).
    using PinHome = arvelo::PinHome;

    using WindowList = arvelo::WindowList;

    // ---- Constants
    static constexpr double kBeatInterval = 0.7;
    // How long a pass over new windows waits for the rest of the news of a window (s).
    static constexpr double kArrivalsGathering = 0.005;
    static constexpr const char* kScanQueueLabel = "org.vomira.Arvelo.window-scan";
    static constexpr const char* kInitialStatus = "Drag a window to a screen edge to dock it, or choose Set Windows.";
    static constexpr const char* kOtherWindowManagerStatus =
        "Quit ZendraWM first so both apps do not move the same windows.";
    // Every window written stayed where it was: the window manager places windows itself.
    static constexpr const char* kManagerTilesStatus =
        "The window manager keeps every window where it places it, so Vomira cannot arrange windows here.";
    static constexpr double kDefaultGap = 8.0;
    // The dashboard slider's range of gaps; a stored gap outside 0 to kMaxGap is clamped into it.
    static constexpr double kMinSliderGap = 4.0;
    static constexpr double kMaxGap = 24.0;
    // The state folder cannot keep the recovery file: said in the status line and the log.
    static constexpr const char* kNoStateFolderStatus =
        "No folder for state files: if Vomira stops unexpectedly, windows cannot be put back.";
    static constexpr const char* kStateFolderUnwritableStatus =
        "The state folder cannot be written: if Vomira stops unexpectedly, windows cannot be put back.";
    static constexpr const char* kRecoveryUnwrittenStatus = RecoveryKeeper::kUnwrittenStatus;
    // The user default that keeps the excluded application identities.
    static constexpr const char* kExcludedAppsKey = "excludedApps";
    // A time before anything the clocks can give ("the distant past").
    static constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

    // The only way to make a coordinator: it is shared so that the timer, the scan and the
    // controllers can hold it weakly. `storageURL` overrides the state directory.
    static std::shared_ptr<Coordinator> make(platform::Services services, bool includeFixture, bool automaticUpdates,
                                             std::optional<std::filesystem::path> storageURL = std::nullopt);
    ~Coordinator();
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    // ---- The published state (ArrangementModel, a private base: only the coordinator writes
    // it): every write notifies `didChange`; everyone else reads it through model() and observes
    // the signal.
    const ArrangementModel& model() const override { return *this; }

    // ---- The chrome, made at construction and kept as long as it lives: the shell gives it
    // the views that draw its panels. The platform's events and the views reach the other parts
    // through their own hooks.
    ChromeController& chromeController() { return *chrome_; }

    // ---- What it is doing now.
    struct Activity {
        // It scans, arranges and writes to windows (off: a dry run, which writes to none).
        bool automaticUpdates = false;
        // The 0.7 s beat runs (it may rest while nothing is pending).
        bool beating = false;
        // The beat rests: nothing happened since a tick that left nothing to follow, so its timer
        // does not fire until something happens.
        bool beatResting = false;
        // A window scan is in flight.
        bool scanning = false;
        // A tab, tab-bar header or miniature tile is dragged; a seam handle is dragged.
        bool chromeDragging = false;
        bool resizingSeam = false;
        // Quitting: every window goes back and nothing is arranged again.
        bool stopping = false;
        // Counts the layouts applied; a scan begun under an earlier one is taken again.
        int layoutRevision = 0;
    };
    // Nothing it set going is still to come: no scan out, no pass over new windows waiting, no
    // written frame still to be checked, no layout diagnostics waiting for their beat. What a
    // sync request waits for (SyncAnswer).
    bool settled() const;

    // ---- Its bookkeeping of windows (the layout diagnostics report the same), read as one
    // value: windows freed or floated (not docked again as arrivals), placed by the user (never
    // tucked away by overflow), tabbed away by overflow (given a tile again when there is room),
    // pinned and where each pinned one came from, and the windows a modal dialog reaching beyond the
    // display or a maximise zoomed their display onto.
    struct Bookkeeping {
        const std::set<std::string>& floated;
        const std::set<std::string>& userPlaced;
        const std::set<std::string>& autoTabbed;
        const std::set<std::string>& pinned;
        const std::map<std::string, PinHome>& pinHomes;
        const std::optional<std::string>& modalDialogZoom;
        const std::optional<std::string>& maximizeZoom;
    };
    // What the layout diagnostics report of the user's input: the last drop, the window drag's
    // lines and the miniature tiles' input.
    struct Traces {
        const std::map<std::string, std::string>& lastDrop;
        const std::vector<std::string>& drag;
        const std::vector<std::map<std::string, std::string>>& proxyInput;
    };

    // ---- The platform this coordinator runs on, and its state folder.
    const platform::Services& services() const override { return services_; }
    std::filesystem::path stateDirectory() const override { return storage_; }
    Date now() const override { return services_.clock->now(); }

    // ---- Refresh and workspaces (CoordinatorRefresh.cpp)
    // Re-reads trust and displays and merges a fresh window scan; the completion runs on the
    // main thread after the next merge (at once while untrusted or without automatic updates).
    void refresh(std::function<void()> completion = nullptr) override;
    // Runs `then` on the main thread once the refresh under way was merged and followed (at the
    // start: once the first arrangement was written), or at once when none is under way.
    void whenRefreshed(std::function<void()> then);
    // Asks the platform for the arranger's permission, with its prompt; a later refresh reads
    // the answer.
    void askForAccessibility() override;
    ScanScope& scanScope() override { return *access_; }
    // Writes the status line with its severity (the severity first, so an observer of the
    // text reads the severity that goes with it).
    void setStatus(std::string text, StatusSeverity severity) override {
        if (statusSeverity.get() != severity) statusSeverity = severity;
        status = std::move(text);
    }
    void setHeldShortcuts(std::map<std::string, std::string> held) override {
        if (heldShortcuts.get() != held) heldShortcuts = std::move(held);
    }
    std::optional<DisplayInfo> displayUnderPointer() const override;

    // ---- Arranging (CoordinatorArrange.cpp)
    void arrange() override;
    void arrangeCurrentSnapshot(const std::optional<std::set<std::string>>& only) override;

    // ---- Layout queries (CoordinatorLayout.cpp)
    LayoutResult layout(const std::string& displayID, bool forOverview = false, std::optional<Rect> rect = std::nullopt,
                        const std::optional<LayoutNode>& root = std::nullopt) const override;
    std::optional<WorkspaceState> current() const override;
    // The dashboard's gap slider: the gap becomes `value` (kept in the user default "gap")
    // and the whole layout is applied again at once.
    void setGap(double value) override;
    std::shared_ptr<const WindowRecord> selectedRecord() const override;

    // ---- Lookups for the coordinator's clients (CoordinatorLookups.cpp)
    std::shared_ptr<const WindowRecord> record(const std::string& key) const override;
    // The parts the fixture runs and the window map read or drive through small interfaces of
    // their own.
    const WindowTableReads& windowTable() const override { return *access_; }
    const ChromePanelsView& chromePanels() const override;
    WindowDrops& windowDrops() override;
    Point pointerLocation() const override;

    // ---- Applying (CoordinatorApply.cpp)
    // Each overflow move starts another placing pass; at most this many passes per apply().
    static constexpr int kMostApplyPasses = 64;
    void apply() override;

    // ---- Pruning and stopping (CoordinatorPruning.cpp)
    // Windows are arranged, or some window still remembers the frame it had before it was moved
    // (this run's, or one an earlier run's recovery entry kept for it).
    bool hasWindowsToRestore() const override;
    std::size_t windowsNotYetBack() const override;
    bool lookingForEarlierWindows() const override;
    bool minimizesOutstanding() const override { return access_->minimizesOutstanding() > 0; }
    // Where "restore.json" is, for a put-back of the windows it names that does not go through
    // the coordinator (the quit deadline's, see docs/shell.md); none without a state folder.
    std::optional<std::filesystem::path> recoveryFile() const;
    // The quit that waits: every window goes back and nothing is arranged again from now on.
    void restoreForQuit() override;
    // The last step of quitting: the input controllers stop; windows the quit's restore has not
    // confirmed back are looked at once more (shown and sent their frames again), or, when no
    // restore ran, go back now. What is still not back keeps its recovery entry.
    void shutDown() override;

    // ---- Restore, recovery and last layout (CoordinatorRecovery.cpp, "restore.json" kept by
    // RecoveryKeeper)
    void restore() override;
    // Stops arranging for good (until Set Windows) and puts every window back, then says so.
    void freeAllWindows() override;
    void recover() override;
    // The dashboard's "Resume layout": reads "last-view.json" and, when it reads, refreshes and
    // applies it like a recalled saved layout, then hides the dashboard. A file that cannot be
    // read applies nothing, leaves the dashboard open and says so in the status line (the
    // reason goes to the log); false then.
    bool resumeLastLayout() override;
    static constexpr const char* kLastLayoutUnreadableStatus =
        "The last layout could not be read, so nothing was resumed.";

    // ---- The tick (CoordinatorTick.cpp)
    // Closes every chrome panel and rebuilds them from the current layouts.
    void restoreChrome() override;

    // ---- What the chrome reports (CoordinatorChrome.cpp)
    void zoomOutOf(const std::string& displayID) override;
    void chromeDragBegan() override;
    void chromeDragEnded() override;
    void chromeDragCancelled() override;
    void seamDragBegan() override;
    void seamDragEnded() override;
    void traceProxyInput(std::map<std::string, std::string> entry) override;

    // ---- Desktops (CoordinatorDesktops.cpp, kept by DesktopArrangements)
    // The shell's answer to a change of the active desktop: refresh, then switch.
    void desktopChanged() override;

    // ---- Docking, floating and exclusion (CoordinatorDocking.cpp)
    // Docks a window where the user dropped it (beside a node, at a display edge, or as a tab).
    void dock(const std::string& key, const std::string& target, const std::string& displayID, DockEdge edge) override;
    std::optional<Rect> dockedFrame(const std::string& key, const std::string& target, const std::string& displayID,
                                    DockEdge edge) const override;
    // Takes a window out of every layout and puts it back at its own frame ("float").
    void floatWindow(const std::string& key) override;
    // Excludes an application's windows from arranging, or admits them again; kept in the
    // user default "excludedApps".
    void exclude(const std::string& identity, bool enabled) override;
    // Docking by dragging a native window on or off.
    void setDragDocking(bool on) override;
    bool dockGroup(const std::string& nodeID, const std::string& fromDisplay, const std::string& target,
                   const std::string& toDisplay, DockEdge edge) override;
    bool isPinned(const std::string& key) const override { return pinned_.contains(key); }
    void noteDrop(std::map<std::string, std::string> drop) override {
        lastDrop_ = std::move(drop);
        noteRequest();
    }
    // Sets the ratio of the split behind a dragged seam handle; every call applies, whatever
    // `commit` says.
    void resizeSeam(const Seam& seam, double fraction, const std::string& displayID, bool commit) override;

    // ---- Resizing docked windows and making room (CoordinatorResize.cpp, moves and searches in
    // HandResize.h)
    // Moves a docked window's seams as if the window were dragged by (dx, dy).
    void nudgeDocked(const std::string& key, Point vector) override;

    // ---- Pinned windows (CoordinatorPins.cpp)
    // The window numbers of every pinned window, each time the pins change.
    void setPinned(const std::vector<std::uint32_t>& windowIDs) override;

    // ---- Pictures (taken by `pictures_`, Pictures/WindowPictures.h)
    PreviewSwitch& previews() override { return *pictures_; }
    bool screenCaptureAllowed() const override;

    // ---- Focus, camera and navigation (CoordinatorNavigation.cpp)
    static constexpr double kParkedCloseDelay = 0.3;
    static constexpr const char* kFreedStatus =
        "All windows are free again. Choose Set Windows to give every window its own space.";
    static constexpr const char* kDesktopFocusedStatus = "Desktop focused. Step out to return to your windows.";
    // Zooms the display that holds the window onto its leaf, selects and raises it.
    void focus(const std::string& key) override;
    void focusDesktop() override;
    // Steps the selected display out by one level (its camera first, then its focus).
    void zoomOut() override;
    void showEverything() override;
    void unfocusAll() override;
    void back() override;
    void forward() override;
    bool canGoBack() const override { return !navigation_.past().empty(); }
    bool canGoForward() const override { return !navigation_.future().empty(); }
    void selectWindow(const std::optional<std::string>& key) override;
    void bringForward(const std::string& key) override;
    void selectDisplay(const std::string& displayID) override;
    // Makes the window the shown tab of its leaf and raises it, without moving the camera.
    void selectTab(const std::string& key, const std::string& displayID) override;
    void minimizeWindow(const std::string& key) override;
    void closeWindow(const std::string& key) override;
    void showOverview() override;
    void showDashboard() override;
    double clicksHeldUntil() const override { return clickHoldUntil_; }
    bool tapActive() const override { return managing.get() && !chromeSuspended_; }
    // Frames the display's camera on an area of its screen (top-left space): the part inside
    // the display's layout area, when larger than 12 x 12 points; a navigation step.
    void frameArea(const Rect& rect, const std::string& displayID) override;
    // The view layer's makers of the overview and the dashboard windows, called on first use.
    void setOverviewWindowMaker(std::function<std::shared_ptr<HostedWindow>()> maker);
    void setDashboardWindowMaker(std::function<std::shared_ptr<HostedWindow>()> maker);

    // ---- Saved layouts (CoordinatorSavedLayouts.cpp)
    void saveView(int slot) override;
    void recallView(int slot) override;

private:
    // The window drag's view of the coordinator is part of it (CoordinatorDragHost.h).
    friend class CoordinatorDragHost;
    // The tests' and benchmarks' one way in (Tests/Support/CoordinatorTestAccess.h): the parts
    // and steps below, which the program never calls from outside, and hand-laid scenes.
    // Nothing in Sources uses it.
    friend class CoordinatorTestAccess;

    // ---- Reached from outside only by tests and benchmarks (through CoordinatorTestAccess).
    // Its parts, made at construction and kept as long as it lives (tests drive the input
    // controllers and the pictures as the platform and the views do, and write the state files
    // and "restore.json" as an apply would).
    const WindowAccess& windowAccess() const { return *access_; }
    WindowDragController& windowDragController() { return *windowDrag_; }
    DropHandling& dropHandling() { return *drops_; }
    SpatialInputController& spatialInputController() { return *spatialInput_; }
    WindowPictures& windowPictures() { return *pictures_; }
    // The desktop last seen on each display and the arrangements kept for the desktops not shown.
    const DesktopArrangements& desktops() const { return *desktops_; }
    RecoveryKeeper& recoveryKeeper() { return *recovery_; }
    StateFiles& files() { return *files_; }
    // What it is doing now, its bookkeeping of windows and the traces of the user's input.
    Activity activity() const {
        return {automaticUpdates_,
                beat_ && beat_->running(),
                beat_ && beat_->resting(),
                scanInFlight_,
                chromeDragging_,
                resizingSeam_,
                stopping_,
                layoutRevision_};
    }
    Bookkeeping bookkeeping() const {
        return {floatedWindows_, userPlaced_, autoTabbed_, pinned_, pinHomes_, modalDialogZoom_, maximizeZoom_};
    }
    Traces traces() const { return {lastDrop_, dragTrace_, proxyInputTrace_}; }
    // Scans the windows here and now and takes the scan in as the window table: the one scan
    // of a dry run, which scans nothing by itself.
    void scanNow();
    // Pauses the chrome's input, or lets it go on: while paused the window drag and the tap let
    // every event through. The layout diagnostics report it.
    void suspendChrome(bool suspended) {
        chromeSuspended_ = suspended;
        noteRequest();
    }
    // Layout queries (CoordinatorLayout.cpp).
    Rect camera(const std::string& displayID) const;
    // The display's visible frame inset by half the gap, where its tiles lie.
    LayoutArea layoutArea(const DisplayInfo& display) const;
    bool misfit(const Tile& tile) const;
    SpatialLayout::RectTable worldRects(const std::string& displayID) const;
    // The window keys held by the trees of every display state.
    std::set<std::string> managedHere() const;
    // The same keys, and each display's in its tree's order, worked out again only once
    // `states` was written: the beat asks for them many times. Held, they stay what they were
    // when asked, whatever is written since.
    struct ArrangedKeys {
        std::set<std::string> all;
        std::vector<std::pair<std::string, std::vector<std::string>>> trees;  // by display, in `states` order
    };
    std::shared_ptr<const ArrangedKeys> arrangedKeys() const;
    // Applying (CoordinatorApply.cpp).
    std::optional<std::string> focusedWindowKey() const;
    // Pruning (CoordinatorPruning.cpp).
    bool removeUnavailableWindows();
    // Diagnostics (CoordinatorDiagnostics.cpp). `onScreen`: the on-screen window list when the
    // caller holds a current one; read afresh otherwise. Writes the file now (when what it
    // says changed).
    void writeLayoutDiagnostics(const std::vector<platform::WindowInfo>* onScreen = nullptr);
    // The tick (CoordinatorTick.cpp): one beat's pass after the refresh that the beat started;
    // the observers are told when the records of `windows` are not those the beat began with
    // (beatRecords_).
    void processTick();
    // Whether the next beat has nothing to do: the last tick left nothing to follow by itself,
    // and since it ended the desktop told nothing (its news stamp stands), nothing this
    // coordinator publishes was written and no request or timer of its own came.
    bool quietSinceLastTick() const { return quietSince_ && quietMark() == quietSince_; }
    // Overflow tabs (CoordinatorOverflow.cpp, searches in OverflowTabs.h): at most one tab move
    // per display; true when a tree changed.
    bool tabOverflow();
    // Navigation (CoordinatorNavigation.cpp): the steps behind back() and forward()
    // (NavigationHistory.h).
    const NavigationHistory& navigation() const { return navigation_; }
    void recordNavigation();
    void applyNavigation(const NavigationStep& step);
    void holdClicks(double seconds);
    // Saved layouts (CoordinatorSavedLayouts.cpp): refreshes, then installs the layout on the
    // windows of the fresh scan.
    void recall(const SavedView& view);

    // ---- Refresh and workspaces (CoordinatorRefresh.cpp)
    // Another window manager that moves the same windows is running.
    bool zendraRunning() const;

    // ---- Layout queries (CoordinatorLayout.cpp)
    // layout(displayID) without the copy: valid until the next change of what it is solved from.
    const LayoutResult& solvedLayout(const std::string& displayID) const;
    SpatialLayout::SizeTable minimums() const;

    // ---- Lookups (CoordinatorLookups.cpp)
    // The records of the windows listed now (the published list, in its order), to write: the
    // list itself holds them as const for its readers.
    std::vector<std::shared_ptr<WindowRecord>> listedRecords() const;
    // The display whose full frame overlaps the frame most (ties keep the earlier display).
    std::optional<DisplayInfo> displayOf(const Rect& frame) const override;

    // ---- Pruning and stopping (CoordinatorPruning.cpp)
    void stopEmptyWorkspace();

    // ---- Recovery and last layout (CoordinatorRecovery.cpp)
    void persistCurrent();
    // The windows the earlier run's entries name join the restore: each takes its entry's
    // original frame (unless moved since); the entries whose windows are gone are forgotten.
    void claimEarlierWindows();
    // At the first scan: the windows an earlier run's entries name that it left hidden
    // (minimised, or parked beside the screen) are put back and shown at once; once a quit
    // began, every window they name goes back.
    void putBackEarlierHiddenWindows();

    // ---- Diagnostics (CoordinatorDiagnostics.cpp)
    // writeLayoutDiagnostics(), paced: the file is written at most once per beat; asked for
    // again within a beat, it is written once when the beat has passed (read afresh then).
    void requestLayoutDiagnostics(const std::vector<platform::WindowInfo>* onScreen = nullptr);
    // An apply's diagnostics. In the tick: written now (paced), so a change the beat follows is
    // in the file by the next beat. Between beats (a docking, a drop, a key): written by the
    // next beat, by its tick (from the list its scan read) or, when that tick writes none, by a
    // timer one beat after the apply.
    void applyDiagnostics();

    // ---- The tick (CoordinatorTick.cpp)
    // The pass a shown window asks for, after its own refresh: pruning and docking arrivals,
    // as the tick makes them; drift, retries, modal dialogs, focus, pictures and diagnostics are left
    // to the beat, so their rules count beats.
    void processArrivals();

    // ---- Desktops (CoordinatorDesktops.cpp)
    // Stores the arrangements of the desktops left and brings back (or starts) those shown, then
    // arranges or applies. Waits while a window is held by a title-bar drag: its drop lands on
    // the desktop it started on.
    void switchDesktops();
    // Whether the window lies on a desktop that is shown now (when that cannot be told: whether
    // it is on screen or parked).
    bool onShownDesktop(const WindowRecord& record) const;

    // ---- Docking (CoordinatorDocking.cpp)
    // The tree `current` with the window docked at the edge of the node `target`: the one edit
    // of a drop, for the drop itself and for the frame its preview shows.
    static LayoutNode dockedRoot(const LayoutNode& current, const std::string& key, const std::string& target,
                                 DockEdge edge);
    // Places a newly seen window: back at its pinned home, else beside the largest tile.
    // Changes only the tree; the caller applies.
    void dockArrival(WindowRecord& window);
    static int paneCount(const LayoutNode& node);

    // ---- Resizing docked windows and making room (CoordinatorResize.cpp)
    // Turns a docked window's new frame into seam moves, tabs away windows it squeezes, applies.
    void resizeDocked(const std::string& key, const Rect& frame);
    // Tabs away windows that no longer fit after a resize of `key` (except those in `except`).
    void makeRoom(const std::string& key, const std::string& displayID, const std::set<std::string>& except);

    // ---- Overflow tabs (CoordinatorOverflow.cpp)
    // Takes at most one window out of its tab group; true when it did.
    bool untabOverflow();

    // ---- Navigation (CoordinatorNavigation.cpp)
    NavigationStep navigationSnapshot() const;

    // ---- Saved layouts (CoordinatorSavedLayouts.cpp)
    // Writes "saved-views.json"; false when the file could not be written.
    bool persistSaved();

    // Before a pass moves anything: notes the originals of the windows it may move and writes
    // the recovery file when one is new (or the last write failed).
    void saveOriginalsBeforeMoving();

    // At construction: says at once, in the status line and the log, when the state folder
    // cannot keep the recovery file.
    void checkStateDirectory(bool ownFolder);
    // The gap a stored user default gives (non-finite: the fallback; out of range: clamped).
    double storedGap(double value) const;

    // The last apply's placements: windows written, those not at their frames' origins after
    // the write, and those of them the window manager held where they were.
    struct Placements {
        std::size_t written = 0, missed = 0, held = 0;
    };
    Placements placements_;
    bool managerTilesSaid_ = false;
    // Whether the window manager moved a window where a write asked since it took over; only
    // one that never did is told to keep every window where it places it.
    bool managerHonoured_ = false;
    // The window manager's generation when it was last told so (Accessibility).
    std::uint64_t managerGeneration_ = 0;
    // Whether apply writes nothing: the window manager was found to keep every window where
    // it places it, and no other manager took over since.
    bool writesHeld();
    // Why the state folder cannot keep state files, when it cannot (found at construction).
    std::optional<std::string> stateFolderProblem_;
    // Since when the window manager has let the arranged windows go (CoordinatorManagerWait).
    std::optional<Date> managerAwaySince_;
    // The last wait ran out: no new one until the manager has every arranged window again.
    bool managerWaitSpent_ = false;
    // The window manager's changes of hands the arrangement has followed (waited out).
    std::uint64_t managerChangesSeen_ = 0;
    // Where the manager stood when the last scan taken in began.
    platform::WindowManagerTurnover scanTurnover_;
    // Whether the window manager changed hands since the arrangement last followed it.
    bool managerChanged() const;
    // The arranged windows the last scan found unmanaged, and whether it found more of them than
    // the scan before: a manager that restarts lets its windows go one by one before anything
    // else tells of it, so one window let go is taken out of the layout only when the next scan
    // still finds it the only one.
    std::set<std::string> unmanagedArranged_;
    bool freshlyUnmanaged_ = false;
    void noteUnmanagedArranged();
    // Whether the window manager is gone, changing hands or letting the arranged windows go (the
    // wait of CoordinatorManagerWait.cpp).
    bool managerGone() const;
    // How many windows the layouts hold (`arranged`) and how many of them no manager manages.
    std::size_t arrangedUnmanagedCount(std::size_t& arranged) const;
    // Whether the window manager is away: it changed hands, none runs, or it has let several
    // arranged windows (or all of them) go; nothing is applied meanwhile.
    bool managerAway() const;
    // Whether a scan finds the manager letting several arranged windows (or all) go.
    bool managerLeft(const ScanSnapshot& snapshot) const;
    // Whether this tick leaves everything as it is, waiting for the window manager to take the
    // arranged windows again; the tick that finds them all taken again applies the layout.
    bool waitingForManager();

    Coordinator(platform::Services services, bool includeFixture, bool automaticUpdates,
                std::optional<std::filesystem::path> storageURL);
    void start();
    WindowPictures::Host pictureHost();
    void beat();
    void tick();
    // What a beat compares to tell that nothing happened since the last tick: the desktop's
    // news stamp, the published state's change count, the layout revision, the window
    // manager's turnover, the count of requests noted and, while something shows pictures,
    // the platform's count of drawing; absent where the platform cannot tell its news.
    struct QuietMark {
        std::uint64_t news = 0;
        std::uint64_t changes = 0;
        int layoutRevision = 0;
        std::uint64_t turnover = 0;
        std::uint64_t requests = 0;
        std::optional<std::uint64_t> draws;
        friend bool operator==(const QuietMark&, const QuietMark&) = default;
    };
    std::optional<QuietMark> quietMark() const;
    // A request, or a timer of its own, changed what the tick or the diagnostics read, without
    // writing anything published: the next beat runs.
    void noteRequest() {
        ++requests_;
        wakeBeat();
    }
    // Something happened (news of the desktop, a request, a published change, a layout
    // applied): a resting beat is woken for its next moment, unless nothing it compares moved.
    void wakeBeat();
    // Whether the tick that ends here leaves nothing that only a later tick follows (a drift
    // not yet judged, checks of written frames still to come, a read that did not answer,
    // pictures still wanted, ...), given the scan it took in.
    bool leavesNothingToFollow(const ScanSnapshot* scanned, const std::set<std::string>& managed) const;
    // The same while nothing is managed (no window manager, another arranger, nothing arranged
    // since a restore).
    bool leavesNothingToFollowUnmanaged(const ScanSnapshot* scanned) const;
    // Whether something shows pictures of the arranged windows (the overview, a miniature).
    bool picturesShown(const std::set<std::string>& managed) const;
    // The tick that ends here left nothing to follow: beats rest until something happens
    // (drawing counts as news while pictures are shown).
    void restUntilNews(bool picturesShown);
    // The arranged windows whose pictures something shows: every one while the overview is
    // open, else those of the miniature tiles.
    std::set<std::string> picturedWindows(const std::set<std::string>& managed) const;
    // The scan is shared, never copied: a kept scan is taken in again every quiet beat.
    void scanFinished(std::shared_ptr<const ScanSnapshot> snapshot, int revision, bool diagnostic);
    // A window was shown: a refresh and processArrivals() at once, or once the scan in flight
    // is in (one such pass at a time, however many windows were shown meanwhile).
    void windowAppeared();
    // A window was destroyed: its records, their originals and their place in `windows` go now.
    void windowClosed(std::uint32_t number);
    void startArrivalsPass();
    void finishRefresh();
    // Takes the list a merge answered in as `windows`.
    void takeTable(const WindowList& merged);
    void ensureWorkspaces();
    void recoverCurrentSnapshot();
    // apply()'s passes; whether any of them placed windows.
    bool applyInPasses();
    // One pass of apply(): whether there is anything to place; the placing of every window
    // (answering the names of applications that refused); what follows the last pass.
    bool beginPass();
    // Raises each arranged window's learnt minimum to the least size it states, and takes the
    // windows whose least size no screen holds out of the layouts, floating where they are
    // (CoordinatorMinimums.cpp).
    void takeStatedMinimums();
    // The learnt minimum of every arranged window, in tree order.
    std::vector<std::pair<std::string, Size>> arrangedMinimums() const;
    // Whether the least size the window states is larger than every display's whole frame.
    bool fitsNoScreen(WindowRecord& record);
    void floatWhereItIs(const WindowRecord& record);
    // Overflow tabbing is on, and no seam, tab or miniature tile is being dragged.
    bool overflowAllowed() const;
    std::set<std::string> placeWindows(bool chromeInUse);
    void finishApply(bool chromeInUse, const std::set<std::string>& refused);
    Rect targetFrame(const Tile& tile, WindowRecord& record, const DisplayInfo& display);
    // Notes how a placed window answered: at its frame, or held where it was before.
    void notePlacement(const WindowRecord& record, const Rect& before, const Rect& target, bool written);
    void leaveOverview();
    // Builds the display's chrome from its layout, while arranging and while its state holds
    // windows (CoordinatorChrome.cpp).
    void showChrome(const DisplayInfo& display);
    // While a seam is dragged: moves the display's seam handles and tab bars with its layout.
    void followChrome(const DisplayInfo& display);
    // The seams each display's chrome will show, by display id: what the chrome keeps on screen
    // while the windows move.
    std::map<std::string, std::vector<Seam>> comingSeams() const;
    void applySaved(const SavedView& view);
    bool candidateForSavedLayout(const WindowRecord& record) const;

    // The tick's corrections; each answers whether it rearranged windows (which ends the tick).
    bool dockArrivals(const std::set<std::string>& managed, bool busy);
    bool followDrift(const std::set<std::string>& managed);
    // The same for one arranged window.
    bool followDrift(const std::string& key, WindowRecord& record);
    // Whether the window, about to be corrected, stands where the last corrections found it
    // each time: after a few it is left there until it stands elsewhere (an apply for another
    // reason still places it).
    bool refusesCorrection(WindowRecord& record);
    // The tick stops correcting the window where it stands now: said once for that frame.
    void leaveWhereItIs(WindowRecord& record);
    bool followModalDialogs(const std::set<std::string>& managed);
    bool followFocus(const std::set<std::string>& managed, bool busy);
    void keepMiniaturesInStep();
    // What the window manager does to arranged windows (CoordinatorManagerStates.cpp).
    // While an arranged window is full screen nothing is corrected; when the last one leaves
    // it, the layout is applied again. Answers whether the tick ends here.
    bool waitForFullScreen(const std::set<std::string>& managed);
    // A maximise zooms onto the window's tile; un-maximising steps back out.
    bool followMaximize(const std::set<std::string>& managed);
    // The user stepped out of the zoom a maximise made (the step-out key, a title-bar double
    // click the arranger took, back): the zoom ends, and the pass that follows places the
    // window in its tile, which un-maximises it.
    void endMaximizeZoomSteppedOutOf();
    // A window the manager keeps in its own edge tile over another window in the same edge tile
    // (metacity tiles every window dropped at an edge to the same half): the one behind becomes
    // a tab of the one in front, so no arranged window is left hidden behind another. Answers
    // whether the layout changed (and was applied).
    bool tabKeptWindows(const std::string& key);
    // Whether a pass leaves the window's frame to the window manager (full screen, the
    // maximised window zoomed onto, or a window it keeps in its own edge tile).
    bool frameHeldByManager(const WindowRecord& record) const;

    // Brings `diagnosticsInputs_` up to date; answers whether anything in it changed.
    bool takeDiagnosticsInputs(const std::vector<platform::WindowInfo>& serverWindows);
    // The diagnostics file's JSON, built from its inputs.
    nlohmann::json diagnosticsSnapshot(const DiagnosticsInputs& inputs) const;

    // ---- Its parts.
    std::shared_ptr<WindowAccess> access_;
    platform::Logger logger_;
    std::shared_ptr<ChromeController> chrome_;
    std::shared_ptr<WindowDragController> windowDrag_;
    // Docking what is dragged: native windows, tabs, tab-bar headers and miniature tiles.
    std::shared_ptr<DropHandling> drops_;
    std::shared_ptr<SpatialInputController> spatialInput_;
    std::shared_ptr<WindowPictures> pictures_;
    std::shared_ptr<HostedWindow> overview_;
    std::shared_ptr<HostedWindow> dashboard_;

    // ---- What it is doing (activity()), and when.
    std::shared_ptr<BeatTimer> beat_;
    bool applying_ = false;
    bool resizingSeam_ = false;
    bool chromeDragging_ = false;
    std::shared_ptr<platform::SerialQueue> scanQueue_;
    bool scanInFlight_ = false;
    std::vector<std::function<void()>> refreshCompletions_;
    int layoutRevision_ = 0;
    bool chromeSuspended_ = false;
    Date lastApply_ = kDistantPast;
    bool didInitialArrange_ = false;
    std::optional<std::string> lastFocusedKey_;
    bool stopping_ = false;
    // The first scan has looked for windows an earlier run left hidden.
    bool earlierHiddenLooked_ = false;
    std::filesystem::path storage_;
    bool automaticUpdates_ = false;
    Date clickHoldUntil_ = kDistantPast;
    Date lastPictureRefresh_ = kDistantPast;

    // ---- Desktops, the traces of the user's input and the bookkeeping of windows.
    std::unique_ptr<DesktopArrangements> desktops_;
    std::map<std::string, std::string> lastDrop_;
    std::vector<std::map<std::string, std::string>> proxyInputTrace_;
    std::vector<std::string> dragTrace_;
    std::set<std::string> floatedWindows_;
    // Windows whose least size no screen holds, said in the log once each.
    std::set<std::string> oversizedSaid_;
    std::set<std::string> userPlaced_;
    std::set<std::string> autoTabbed_;
    std::set<std::string> pinned_;
    std::map<std::string, PinHome> pinHomes_;
    // The window whose modal dialog reaches beyond the display zoomed its display onto it.
    std::optional<std::string> modalDialogZoom_;
    // The window whose maximise zoomed its display onto it; un-maximising it steps back out.
    std::optional<std::string> maximizeZoom_;
    // Arranged windows that are full screen: the layout waits until they leave it.
    std::set<std::string> fullScreenWaits_;

    platform::Services services_;
    std::function<std::shared_ptr<HostedWindow>()> makeOverviewWindow_;
    std::function<std::shared_ptr<HostedWindow>()> makeDashboardWindow_;
    std::unique_ptr<StateFiles> files_;
    std::unique_ptr<WritePacing> diagnosticsPacing_;
    // What the diagnostics file is built from, and whether it changed since the file was
    // last written.
    DiagnosticsInputs diagnosticsInputs_;
    // The revision of `states` that diagnosticsInputs_.states was last compared with (0: never).
    std::uint64_t diagnosticsStatesRevision_ = 0;
    bool diagnosticsInputsChanged_ = true;
    // Set while the beat's tick runs.
    bool inTick_ = false;
    // Where things stood when the last tick ended with nothing left to follow (absent when it
    // left something, or ended early): a beat that finds them so does nothing.
    std::optional<QuietMark> quietSince_;
    std::uint64_t requests_ = 0;
    // Whether the tick that set quietSince_ found pictures shown: drawing is news then.
    bool picturesShown_ = false;
    // The platform's count of drawing when the tick last asked for pictures.
    std::optional<std::uint64_t> picturesAskedAt_;
    platform::Subscription windowAppearance_;
    platform::Subscription news_;
    platform::Subscription changesWake_;
    platform::Subscription windowClosure_;
    // Known windows destroyed so far, and how many when the scan in flight began.
    std::uint64_t windowClosures_ = 0;
    std::uint64_t closuresAtScanStart_ = 0;
    // What the last scan read, handed to the next one.
    std::shared_ptr<const ScanMemo> scanMemo_;
    // The records of `windows` as the beat began (held, so no address is reused meanwhile),
    // kept from beat to beat so that a quiet beat takes them without allocating.
    std::vector<std::shared_ptr<const WindowRecord>> beatRecords_;
    // Whether `windows` holds the same records as beatRecords_, in any order.
    bool sameRecordsAsBeatBegan() const;
    // What a scan is asked to read, and the last scan that read everything it was asked with
    // what it was asked (absent when some read was left out of its memo).
    struct ScanInputs {
        std::vector<ScanApplication> applications;
        std::vector<RetainedWindow> retained;
        bool diagnostic = false;
        friend bool operator==(const ScanInputs&, const ScanInputs&) = default;
    };
    struct KeptScan {
        ScanInputs inputs;
        std::shared_ptr<const ScanSnapshot> snapshot;
    };
    std::shared_ptr<const KeptScan> lastScan_;
    bool arrivalsPassWanted_ = false;
    // Running while the steps that tell of a new window are given time to come (windowAppeared).
    std::optional<platform::TimerHandle> arrivalsGathering_;
    // The last scan taken in (for its on-screen window list), and the layout revision it saw;
    // the tick's diagnostics use its list once instead of reading the list again.
    std::shared_ptr<const ScanSnapshot> scanned_;
    int scannedRevision_ = 0;
    std::unique_ptr<RecoveryKeeper> recovery_;
    NavigationHistory navigation_;
    // The last plain solve of each display (layout(displayID)) and everything it was solved
    // from: while none of it changed, the same call answers it again without solving.
    struct SolvedLayout {
        WorkspaceState state;
        // The revision of `states` the state was last found equal under: while it stands, the
        // state is not compared again.
        std::uint64_t statesRevision = 0;
        DisplayInfo display;
        double gap = 0;
        std::vector<std::pair<std::string, Size>> minimums;  // each window's, in table order
        LayoutResult result;
    };
    mutable std::map<std::string, SolvedLayout> solvedLayouts_;
    // arrangedKeys(): the last answer and the revision of `states` it was worked out from.
    mutable std::shared_ptr<const ArrangedKeys> arrangedKeys_;
    mutable std::uint64_t arrangedKeysRevision_ = 0;
    // The last answer of focusedWindowKey(), under the window list's change stamp taken before
    // it and the window table it was looked up in: while neither moved, it is answered again.
    struct FocusLook {
        std::uint64_t stamp = 0;
        std::vector<std::tuple<const WindowRecord*, std::int32_t, platform::AccessElement>> table;
        std::optional<std::string> key;
    };
    mutable std::optional<FocusLook> focusLook_;
    // The kept solve of the display when nothing it was solved from changed since.
    const LayoutResult* keptLayout(const std::string& displayID) const;
    // Whether the window table's learnt minimum sizes are these, window by window.
    bool minimumsAre(const std::vector<std::pair<std::string, Size>>& minimums) const;
};

}  // namespace arvelo
