// SPDX-License-Identifier: MIT
// Application.h: the application delegate, the one object that ties the arranger and the kit
// together. It owns the coordinator for the life of the process, runs the launch sequence in
// its fixed order, builds the status menu and runs its actions, and answers every quit
// request, deferring the first one while windows still have to go back to their frames.
// Plain C++ over the platform services: the Qt host (ApplicationHost) binds its outward
// callbacks to the tray, the permissions window, the signal sources and the event loop.
#pragma once

#include "Arvelo/Shell/StatusMenu.h"
#include "Arvelo/Verification/Screenshots.h"
#include "Platform/AutostartEntry.h"
#include "Platform/Services.h"
#include "Platform/Signal.h"
#include "TenvikKit/Pins/PinPreviewHost.h"
#include "TenvikKit/Status/StatusIconChoice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tenvik {
class TenvikController;
}

namespace arvelo {

class ArrangerHotKeys;
class CommandHost;
class Coordinator;
class ShellHost;
class SyncAnswer;
class URLCommandHandler;
class WindowMap;
class WindowMapHost;

class Application {
public:
    enum class TerminateReply { now, cancel };

    static constexpr const char* kApplicationID = "org.vomira.Arvelo";
    static constexpr const char* kShownPermissionsKey = "shownPermissions";
    static constexpr const char* kWindowMapEnabledKey = "windowMapEnabled";
    static constexpr double kRestackAgainDelay = 0.15;
    static constexpr double kTerminateRetryDelay = 1.5;
    static constexpr double kFixtureOnlyLifetime = 180;
    // Followed by the kit's error text ("Super+Alt+F is held by another program. Record ...").
    static constexpr const char* kKitShortcutInUseStatus = "A Rev & Uzidu shortcut is not available: ";

    Application(platform::Services services, platform::AutostartEntry autostartEntry);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // ---- Outward callbacks, set by the host before launching.
    // At launch: turn SIGTERM, SIGINT and SIGHUP into main-loop sources that call
    // requestTerminate(); one that came earlier in the start is taken then.
    std::function<void()> onInstallTerminationSignals;
    // At launch: show the status item; its menu asks menuNeedsUpdate() at every opening.
    std::function<void()> onInstallStatusItem;
    // The status item's tool tip changed (updateStatusIcon).
    platform::Signal<const std::string& /*toolTip*/> statusToolTipDidChange;
    // The status item's image changed: the kit's state image while the kit is not idle,
    // absent for the program's own symbol (updateStatusIcon).
    platform::Signal<const std::optional<tenvik::StatusIconChoice>& /*kitImage*/> statusImageDidChange;
    // The kit controller exists and is about to start: its settings and onboarding windows
    // are plugged in here, and the host follows its changes.
    platform::Signal<tenvik::TenvikController&> kitWasCreated;
    // Shows (or fronts) the permissions window.
    std::function<void()> onShowPermissions;
    // A quit was asked for (and may still be refused for the restoration): the host bounds
    // how long the process may take to end from now.
    std::function<void()> onQuitRequested;
    // How far the quit got: what it still has to do, said by the host's bound if it cuts the
    // quit short (which then puts back itself what the recovery file still names).
    std::function<void(const std::string& undone)> onQuitProgress;
    // The quit went through: the host ends its event loop.
    std::function<void()> onTerminate;
    // At launch, right after the coordinator is made: the host binds its views (the chrome)
    // and follows what the arranger publishes.
    platform::Signal<Coordinator&> coordinatorWasMade;
    // At launch, once the arranger's first refresh was followed (the windows arranged, or
    // nothing to arrange): what the host put off so as not to hold up the first arrangement.
    std::function<void()> onArrangerStarted;
    // What writes the fixture runs' screenshots as PNG files (set by the host; none: no pictures).
    void setPngWriter(fixture::PngWriter writer) { writePng_ = std::move(writer); }
    // What fills the pins' preview panels with their views (set by the host; none: the panels
    // keep model surfaces only).
    void setPinPreviewHost(tenvik::PinPreviewHost host) { pinPreviewHost_ = std::move(host); }

    // ---- Launch (the platform reports that launching has finished).
    void didFinishLaunching();

    // ---- Termination.
    // Asks the application to quit: the answer of shouldTerminate() decides, and a quit that
    // goes through runs willTerminate() and then onTerminate.
    void requestTerminate();
    // The same, the process then ending with `exitStatus` (a quit the program itself had to make).
    void requestTerminate(int exitStatus);
    TerminateReply shouldTerminate();
    void willTerminate();
    // The desktop session is ending: it must not be held up. Puts the windows back at once
    // and lets every later quit request through.
    void sessionWillEnd();

    // ---- The arranger's global hot keys and URL commands (ApplicationShortcuts.cpp).
    // At launch: registers the arranger's hot keys.
    void installShortcuts();
    // Runs the command of each URL, in order (URLs given on the command line or handed over
    // by a later launch).
    void open(const std::vector<std::string>& urls);
    // A later launch handed over its arguments: the URLs among them are opened, and the kit
    // acts on its own ("--open-settings=<tab>", "--open-onboarding").
    void handOver(const std::vector<std::string>& arguments);
    // The arguments that are not flags: the URLs of a launch.
    static std::vector<std::string> urlsAmong(const std::vector<std::string>& arguments);

    // ---- Status item and menu.
    Menu menuNeedsUpdate();
    void updateStatusIcon();

    // ---- Menu actions.
    void openDashboard();
    void openPermissions();
    void arrange();
    void restore();
    void recallLayout(int slot);
    void saveLayout(int slot);
    void toggleWindowMap();
    void overview();
    void toggleLogin();
    void quit();

    // ---- State.
    const std::shared_ptr<Coordinator>& coordinator() const { return coordinator_; }
    tenvik::TenvikController* tenvik() const { return tenvik_.get(); }
    bool waitingForRestoration() const { return waitingForRestoration_; }
    // The window map, opened by Ctrl+Alt+W, "arvelo://map" and closed by the menu switch; the host
    // sets how it is shown.
    const std::shared_ptr<WindowMap>& windowMap() const { return windowMap_; }
    bool terminated() const { return terminated_; }
    // The status the process ends with: 1 after a fixture run that could not start.
    int exitStatus() const { return exitStatus_; }

private:
    // The coordinator as the delegate itself, the hot keys and URL commands, and the window
    // map see it (absent before launch).
    ShellHost* arranger() const;
    std::shared_ptr<CommandHost> commandHost() const;
    std::shared_ptr<WindowMapHost> mapHost() const;
    bool hasWindowsToRestore() const;
    // The quit's restore: every window goes back, and the host hears how far the quit got.
    void restoreForQuit();
    // The refused quit is asked again a moment later (kTerminateRetryDelay), once the first look
    // at the desktop has found the windows an earlier run left out of place.
    void retryTerminateLater();
    void retryTerminate();
    void noteQuitProgress(const std::string& undone);
    void installWorkspaceObservers();
    void startKit();
    void runFixtureModes();
    bool fixtureFlag() const;

    platform::Services services_;
    platform::AutostartEntry autostartEntry_;
    platform::Logger logger_;

    // The delegate's fields.
    fixture::PngWriter writePng_;
    tenvik::PinPreviewHost pinPreviewHost_;
    std::shared_ptr<Coordinator> coordinator_;
    std::unique_ptr<ArrangerHotKeys> shortcuts_;      // from launch until termination
    std::unique_ptr<URLCommandHandler> urlCommands_;  // made at the first URL
    std::shared_ptr<WindowMap> windowMap_;
    std::shared_ptr<SyncAnswer> syncAnswer_;            // answers sync requests for the life of the process
    std::unique_ptr<tenvik::TenvikController> tenvik_;  // from launch for the life of the process
    platform::Subscription kitLogSetting_;
    platform::Subscription kitShortcutError_;
    platform::Subscription kitState_;
    bool waitingForRestoration_ = false;
    // The last failed "Open at Login" change, kept in the tool tip until a change succeeds
    // (the status line moves on with the next arrangement).
    std::optional<std::string> loginProblem_;

    std::vector<platform::Subscription> workspaceObservers_;
    std::vector<platform::TimerHandle> timers_;  // invalidated with the delegate
    bool terminated_ = false;
    int exitStatus_ = 0;
    bool willTerminateRan_ = false;
};

}  // namespace arvelo
