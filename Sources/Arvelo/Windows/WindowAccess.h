// SPDX-License-Identifier: MIT
// WindowAccess.h: the one owner of the window table and of every write to other applications'
// windows. It chooses the applications to scan, folds each scan into the table, and places,
// parks, raises, closes and restores windows, checking its frame writes again afterwards.
// Main thread only; the follow-up checks are delayed callbacks that hold it and the record weakly.
#pragma once

#include "Arvelo/Windows/ScanScope.h"
#include "Arvelo/Windows/WindowRecord.h"
#include "Arvelo/Windows/WindowScan.h"
#include "Arvelo/Windows/WindowTableReads.h"
#include "Arvelo/Windows/WindowTableView.h"
#include "Platform/Services.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace arvelo {

// The fixture application's identifier (this program's, "org.vomira.Arvelo", followed by
// "Fixture"), and the other window manager's, whose applications are never scanned.
inline constexpr std::string_view kFixtureApplicationID = "org.vomira.ArveloFixture";
inline constexpr std::string_view kZendraApplicationID = "app.zendra.ZendraWM";

class WindowAccess : public std::enable_shared_from_this<WindowAccess>, public ScanScope, public WindowTableReads {
    struct Passkey {};

public:
    using RecordPtr = std::shared_ptr<WindowRecord>;

    // Messaging time-outs.
    static constexpr double kNormalTimeout = 0.25;
    static constexpr double kWriteTimeout = 1.25;
    static constexpr double kParkTimeout = 1.0;
    // A coordinate or size off by more than this is written.
    static constexpr double kWriteTolerance = 2;
    // A read-back off by less than this on every side counts as placed (or restored).
    static constexpr double kCheckTolerance = 2;
    static constexpr std::array<double, 5> kCheckDelays{0.25, 0.45, 0.55, 0.75, 0.8};
    static constexpr double kLateCheckDelay = 3.0;
    static constexpr double kUntouchedTolerance = 4;
    static constexpr double kLearningSlack = 4;
    static constexpr double kMinimumCapFraction = 0.9;
    static constexpr double kMinimumChange = 2;
    // A size within this of the whole or half of a screen's visible frame (or of its whole
    // frame) on each axis is a frame of the manager's (a maximise with its borders, an edge tile).
    static constexpr double kManagerFrameTolerance = 16;
    static constexpr double kParkedSliver = 1;
    static constexpr double kParkTolerance = 2;
    static constexpr std::array<double, 3> kRestoreDelays{0.3, 0.4, 0.5};
    // A restore puts a window back to the pixel: whatever is off at all is written, and the
    // window is back once it is off by less than a pixel on every side.
    static constexpr double kRestoreWriteTolerance = 0;
    static constexpr double kRestoreTolerance = 1;
    // Where parked windows are minimised, at most this many minimises wait for the window
    // manager at once: the next ones go out only once those are read back minimised. A manager
    // takes requests in the order they come, so hundreds sent at once would hold whatever is
    // sent after them (a quit's restore) until it had worked through them all.
    static constexpr std::size_t kMinimizeBatch = 8;
    // How often the last batch is read back, and how long the manager may go without applying
    // any of it before the next batch goes out regardless. A minimise the manager has not
    // applied by then is still watched (read back every kMinimizeLateCheckDelay) until it is
    // applied or its window is gone: one that lands after the window was shown hides it.
    static constexpr double kMinimizeCheckDelay = 0.1;
    static constexpr double kMinimizeStallBound = 2.0;
    static constexpr double kMinimizeLateCheckDelay = 0.7;
    // How long a window the arranger asked to show again may still read minimised before the
    // minimise is taken for someone else's (the user's, the application's).
    static constexpr double kShowBound = 5.0;

    // Always made through make(): the follow-up checks hold the object weakly.
    static std::shared_ptr<WindowAccess> make(platform::Services services);
    WindowAccess(Passkey, platform::Services services);

    // The window table, by window key. Only merge() and forgetWindow() change which windows it
    // holds. Its owner (who holds the access as non-const) writes the records; whoever holds it
    // as const reads them through a view of const records.
    const std::map<std::string, RecordPtr>& records() { return records_; }
    WindowTableView records() const override { return records_; }
    // Identifiers of applications never scanned.
    void setExcluded(std::set<std::string> excluded) { excluded_ = std::move(excluded); }
    // Placing, parking, closing, restoring and the modal dialog lookup only update the record: a dry
    // run never writes to a window.
    bool dryRun() const { return dryRun_; }
    void setDryRun(bool on) { dryRun_ = on; }
    // Fixture mode: only the fixture application is scanned, and scans leave diagnostics.
    bool includeFixture() const { return includeFixture_; }
    void setIncludeFixture(bool on) override { includeFixture_ = on; }
    // A parked window is also minimised where the desktop keeps every window (or a corner of
    // it) in sight, so that it shows none of it; placing or restoring it un-minimises it.
    bool minimizeParked() const { return services_.accessibility->offScreenWindowsStayInSight(); }
    // Called whenever a learnt minimum size changes.
    void setOnMinimumChange(std::function<void()> call) { onMinimumChange_ = std::move(call); }
    // Called on the main thread when a restored window is confirmed back at its original frame
    // (and its original forgotten).
    void setOnRestoreConfirmed(std::function<void()> call) { onRestoreConfirmed_ = std::move(call); }
    // Called on the main thread when a placement's later checks find the window at another
    // frame than the one read back when it was placed (where the arranger left it changed).
    void setOnSettledFrameChange(std::function<void()> call) { onSettledFrameChange_ = std::move(call); }

    // The table: what to scan, and folding a scan in. The applications are built again only
    // when the platform's list of running applications or the choice of them changed.
    const std::vector<ScanApplication>& applications() const;
    // One retained entry per record, in the table's order, for the next scan.
    std::vector<RetainedWindow> retainedWindows() const;
    // Whether retainedWindows() would answer this list (without building it).
    bool retains(const std::vector<RetainedWindow>& retained) const;
    // Answers the windows listed now (the managed ones, sorted by application name, title and
    // key), to read; their records are written through the table. `managerAway`: a window
    // manager is being waited for; windows it lists but that could not be read are kept (as not
    // managed) instead of dropped. The list is good until the next merge or forgetWindow(); when
    // the same records as last time are still in order, the same list is answered without sorting.
    const std::vector<std::shared_ptr<const WindowRecord>>& merge(const ScanSnapshot& snapshot,
                                                                  bool managerAway = false);
    // The window with this number was destroyed: its records go now, with their original
    // frames, and their keys are never given to another window (a window found later under a
    // number that was used before gets a key of its own). Answers the keys forgotten.
    std::vector<std::string> forgetWindow(std::uint32_t number);

    // Reads of an element, with the normal time-out.
    std::optional<Rect> rect(const platform::AccessElement& element) const;
    bool boolValue(const platform::AccessElement& element, std::string_view attribute) const;
    std::optional<Rect> frameNow(const WindowRecord& record) const override { return rect(record.element); }
    bool minimizedNow(const WindowRecord& record) const override;
    // Minimised by the arranger's own doing and not yet shown again, though asked to be (or
    // about to be): its minimise still on its way (a parked window placed again before the
    // manager took it), or the request to show it again not yet taken, within kShowBound.
    bool minimizedByArranger(const WindowRecord& record) const;
    // Whether the window manager keeps the window maximised on an axis now (a maximise, or its
    // own edge tiling); false when it cannot be read.
    bool maximizedNow(const WindowRecord& record) const;
    // The same, absent when it cannot be read.
    std::optional<bool> maximizedRead(const WindowRecord& record) const;

    // The size the window takes when asked for `size`, by the rules it states for its own size
    // (a terminal's whole character cells, its minimum and maximum); `size` when it states none,
    // cannot be read, or in a dry run.
    Size fittedSize(const WindowRecord& record, Size size) const;
    // The least size the window's own rules let it take (its stated minimum, or its first size
    // step), read once and kept in the record; absent when it cannot be read (or in a dry run).
    std::optional<Size> statedMinimum(WindowRecord& record) const;
    // Raises the learnt minimum to the stated one, so a layout counts it before anything is
    // written, within the cap a learnt minimum keeps to (a window larger than a display's
    // visible frame can still be given a whole display); whether it changed. Calls no
    // minimum-change callback: the caller solves again.
    bool takeStatedMinimum(WindowRecord& record) const;

    // Puts the window at the frame and starts the read-back checks; the result of the first write.
    bool place(const RecordPtr& record, const Rect& frame);
    // Moves the window just outside the area, away from the avoided rectangles.
    bool park(const RecordPtr& record, const Rect& area, const std::vector<Rect>& avoiding);
    // A window to park, the area it goes beside and the rectangles its spot keeps clear of.
    struct Parking {
        RecordPtr record;
        Rect area;
        std::vector<Rect> avoiding;
    };
    // Parks each window as park() does, all of them together: every move is sent before any
    // answer is waited for, so many windows cost one bounded wait instead of one each. The
    // minimises follow the moves a batch at a time (the first batch before this answers). One
    // result per window, in order.
    std::vector<bool> parkAll(const std::vector<Parking>& parkings);
    // Brings the window and its application to the front.
    void raise(const RecordPtr& record);
    // Presses the window's close button.
    void close(const RecordPtr& record);
    // The frame of a modal dialog attached to the window (a modal transient of it).
    std::optional<Rect> modalDialogFrame(const RecordPtr& record);
    // The same for several windows, their children read in one batch; one answer per window.
    // A window whose change stamp stands since its last look answers what it answered then.
    std::vector<std::optional<Rect>> modalDialogFrames(const std::vector<RecordPtr>& records);
    // Puts the window back at its original frame (kept until a read-back confirms it).
    void restore(const RecordPtr& record);
    // Puts every window with an original frame back, all of them together: the frames are
    // sent before the minimised windows are shown again, a window one read of all of them
    // finds back is confirmed at once, and the others are checked (and written again where
    // they stand elsewhere) by the restore's checks, every window in one read a pass.
    void restoreAll();
    // The same for these windows only (those without an original frame are left alone).
    void restore(const std::vector<RecordPtr>& records);
    // The quit's last look, without waiting for the restore's checks: every window with an
    // original frame is read in one batch; one found back is confirmed at once (it forgets its
    // original), one still minimised that was not before it was arranged is shown again, and
    // one elsewhere is sent its frame once more. Nothing is waited for after the requests.
    void finishRestores();
    // Whether the X server says each window no longer exists (a read it answered found no such
    // window). A read that timed out or failed otherwise is no such answer: false.
    std::vector<bool> windowsGone(const std::vector<platform::AccessElement>& elements) const;
    // Less than half of `frame` (top-left space) lies on the screens.
    bool mostlyOffScreen(const Rect& frame) const;
    // How many follow-up tasks (read-back, late minimum and restore checks) are still to run.
    std::size_t tasksUnderway() const { return tasksUnderway_; }
    // How many parked windows wait for their minimise to be sent, and how many minimises were
    // sent and are not read back applied yet. Once minimising stopped (a quit) they count only
    // while the manager still applies them: until kMinimizeStallBound passed without one
    // applied since the stop, so a minimise the manager dropped holds the quit that long at most.
    std::size_t minimizesQueued() const { return minimizeQueue_.size(); }
    std::size_t minimizesOutstanding() const;
    // No minimise is sent from now on (the program is quitting): those still queued are dropped.
    // Those sent are still watched until the manager has applied them, and a window one of them
    // hid is shown again; one still on its way keeps its window's original (not back yet).
    void stopMinimizing();
    // The program ends: every window a minimise still on its way would hide is asked to show
    // again behind it.
    void showBehindLateMinimizes();

private:
    // Asks the window to be minimised or shown; the record holds what was asked once the
    // request went through, so a step right after does not take the window for minimised (or
    // shown) by someone else before a scan has read it again.
    void setMinimized(WindowRecord& record, bool minimized, double timeout = kNormalTimeout);
    // The same for several windows, every request sent before any answer is waited for.
    void setMinimized(const std::vector<WindowRecord*>& records, bool minimized, double timeout = kNormalTimeout);
    // Notes a request to show the window again (the time of the first), or forgets it on a
    // request to minimise it.
    void noteShowAsked(WindowRecord& record, bool minimized) const;
    // Puts the window back as restore() does, except that a window minimised before it was
    // arranged is added to `minimizing` instead of minimised again at once.
    void putBack(const RecordPtr& record, std::vector<WindowRecord*>& minimizing);
    // restoreAll's second step: every window being put back that is minimised and was not
    // before it was arranged is shown again, all in one request batch.
    void showAll(const std::vector<RecordPtr>& restoring);
    // restoreAll's third step: every window's frame read back in one batch; a window found at
    // its original frame is back (no longer placed or parked, its original forgotten). One
    // answer per window: whether it is back.
    std::vector<bool> confirmBack(const std::vector<RecordPtr>& restoring);
    // The staged write; a coordinate or size off by more than `tolerance` is written.
    bool writeFrame(WindowRecord& record, const Rect& target, double tolerance = kWriteTolerance);
    void learnMinimum(WindowRecord& record, Size asked, Size got, bool untouched);
    // Whether a window kept at `got`, larger than asked, is kept there by the manager rather
    // than by its client: maximised now on an axis (or not known not to be), still at the size a
    // write cleared a maximise from, or at a maximise's or edge tile's size; never where the
    // window's own stated minimum explains it.
    bool keptByManagerAt(WindowRecord& record, Size got) const;
    // Whether the size is a whole or half of a screen's visible frame, or of its whole frame, on
    // each axis.
    bool managerFrameSize(Size size) const;
    void storeMinimum(WindowRecord& record, Size minimum);
    void noteOriginal(WindowRecord& record);
    void writeScannerDiagnostics(const ScanSnapshot& snapshot) const;
    // restoreAll's first step: every window that is readable, minimised or not, is sent its
    // original frame, each stage of the staged write across all windows before the next.
    void sendAhead(const std::vector<RecordPtr>& restoring);
    // The key for a window the table does not hold: its scanned key, unless that key belonged
    // to a window that was destroyed; then the same key with the next unused incarnation.
    std::string unusedKey(const ScannedWindow& window) const;
    // The modal dialogs of these windows read from the application; `read[i]` tells whether window
    // i's children could be read.
    std::vector<std::optional<Rect>> readModalDialogFrames(const std::vector<RecordPtr>& records,
                                                           std::vector<bool>& read);

    // The follow-up tasks. A task is a chain of passes, pass i running delays[i] seconds after the one before; a
    // pass that answers false ends the task. The chain holds this object and the record weakly.
    using Pass = bool (WindowAccess::*)(const RecordPtr& record, const Rect& target, std::size_t pass);
    void startTask(const RecordPtr& record, const Rect& target, std::span<const double> delays, Pass run,
                   std::size_t pass = 0);
    bool checkPass(const RecordPtr& record, const Rect& target, std::size_t pass);
    bool latePass(const RecordPtr& record, const Rect& target, std::size_t pass);
    bool restorePass(const RecordPtr& record, const Rect& target, std::size_t pass);
    // The restore's checks of many windows at once, at restorePass's times: each pass reads
    // every window still being put back in one batch, confirms together those found back, shows
    // again together those still minimised that should not be, and sends the others their
    // frames again in one batch; the last pass runs restorePass for each window still away.
    void checkRestores(std::vector<std::weak_ptr<WindowRecord>> records, std::size_t pass);
    void checkRestoresPass(const std::vector<std::weak_ptr<WindowRecord>>& records, std::size_t pass);
    // Runs work on this object delay seconds from now, counted in tasksUnderway() until it has run
    // (nothing runs once this object is gone).
    void afterCounted(double delay, std::function<void(WindowAccess&)> work);
    std::size_t tasksUnderway_ = 0;

    // Parked windows to be minimised (WindowAccessMinimizing.cpp): queued in order, and sent a
    // batch at a time, the next batch once the window manager has applied the last one (or
    // stopped applying any for kMinimizeStallBound). A window placed, restored or forgotten
    // meanwhile is left out.
    void queueMinimizes(const std::vector<RecordPtr>& records);
    void sendMinimizes();
    void checkMinimizes();
    void scheduleMinimizeCheck(double delay);
    // Whether a queued window is still to be minimised: in the table, parked, and no restore
    // running, and no quit.
    bool awaitsMinimize(const RecordPtr& record) const;
    bool inTable(const RecordPtr& record) const;
    std::deque<std::weak_ptr<WindowRecord>> minimizeQueue_;
    // The last batch sent, and minimises of earlier batches the manager has not applied yet.
    std::vector<std::weak_ptr<WindowRecord>> minimizesOut_;
    std::vector<std::weak_ptr<WindowRecord>> minimizesLate_;
    double minimizeProgressAt_ = 0;
    // The next read-back: when it is due, and which one is current (a sooner one replaces it).
    double minimizeCheckDue_ = 0;
    std::uint64_t minimizeCheckGeneration_ = 0;
    bool minimizeCheckScheduled_ = false;
    bool minimizingStopped_ = false;
    double minimizingStoppedAt_ = 0;

    // Whether a window being put back is minimised (read as `minimized`) though it was not
    // before it was arranged: it is not back yet.
    // A minimise still on its way counts as hidden too.
    static bool stillHidden(const WindowRecord& record, const platform::AccessResult& minimized);
    // Whether x, y, width and height each differ by less than the tolerance.
    static bool within(const Rect& a, const Rect& b, double tolerance);
    // Whether a window read at `current` stands where it was asked to be: at `target`, or at
    // the target's origin with the size its own size rules make of the target's size.
    bool placedAt(const WindowRecord& record, const Rect& current, const Rect& target) const;
    bool leftButtonDown() const;
    Size minimumCap() const;
    std::string pointerText() const;

    std::map<std::string, RecordPtr> records_;
    // The last list merge() answered, and whether it still holds exactly the managed records
    // (no window forgotten since).
    std::vector<std::shared_ptr<const WindowRecord>> listed_;
    bool listedCurrent_ = false;
    std::set<std::string> excluded_;
    bool dryRun_ = false;
    bool includeFixture_ = false;
    std::function<void()> onMinimumChange_;
    std::function<void()> onRestoreConfirmed_;
    std::function<void()> onSettledFrameChange_;

    platform::Services services_;
    platform::Accessibility& ax_;
    platform::Logger log_;
    // Keys of records whose windows were destroyed: never given to another window.
    std::unordered_set<std::string> retiredKeys_;
    // The last look for a modal dialog of each window, under the change stamp taken before it.
    struct ModalDialogLook {
        std::uint64_t stamp = 0;
        std::optional<Rect> frame;
    };
    std::unordered_map<platform::AccessElement, ModalDialogLook> modalDialogLooks_;
    // applications(): the last list built, and what it was built from.
    struct ChosenApplications {
        std::shared_ptr<const std::vector<platform::RunningApplication>> running;
        std::set<std::string> excluded;
        bool includeFixture = false;
        std::vector<ScanApplication> chosen;
    };
    mutable std::optional<ChosenApplications> chosenApplications_;
};

}  // namespace arvelo
