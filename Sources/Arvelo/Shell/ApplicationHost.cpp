// SPDX-License-Identifier: MIT
// ApplicationHost.cpp: runArveloApplication: the checks before anything starts (an X11
// display, one instance per display), Qt's application object, the X11 services, and the Qt
// pieces of the shell bound to the Application's callbacks, then the event loop.

#include "Arvelo/Shell/ApplicationHost.h"

#include "Arvelo/Chrome/ChromeController.h"
#include "Arvelo/Coordinator/Coordinator.h"
#include "Arvelo/Map/WindowMap.h"
#include "Arvelo/Shell/Application.h"
#include "Arvelo/Shell/DescriptorWatch.h"
#include "Arvelo/Shell/EntryIcons.h"
#include "Arvelo/Shell/KitWindowsHost.h"
#include "Arvelo/Shell/LaunchArguments.h"
#include "Arvelo/Shell/LostServer.h"
#include "Arvelo/Shell/PermissionsWindow.h"
#include "Arvelo/Shell/QtStartGuard.h"
#include "Arvelo/Shell/QuitDeadline.h"
#include "Arvelo/Shell/QuitPutBack.h"
#include "Arvelo/Shell/SingleInstance.h"
#include "Arvelo/Shell/StatusIcon.h"
#include "Arvelo/Shell/StatusItem.h"
#include "Arvelo/Shell/TerminationSignals.h"
#include "Arvelo/Shell/TextDump.h"
#include "Arvelo/Views/AppWindows.h"
#include "Arvelo/Views/Chrome/ChromeViews.h"
#include "Arvelo/Views/Map/WindowMapPanel.h"
#include "Arvelo/Views/Overview/ApplicationIcons.h"
#include "Arvelo/Views/Verification/PngFiles.h"
#include "Platform/Qt/QtDispatcher.h"
#include "Platform/StandardServices.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/PanelStacking.h"
#include "Platform/X11/Qt/QtPanels.h"
#include "Platform/X11/Qt/QtScanCodes.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11EscapeKey.h"
#include "Platform/X11/X11EventTap.h"
#include "Platform/X11/X11HotKeys.h"
#include "TenvikKit/Applications/InstalledApplications.h"
#include "TenvikKit/Applications/InstalledApplicationsReader.h"
#include "TenvikKit/Controller/TenvikController.h"
#include "TenvikKit/Views/KitSymbols.h"
#include "TenvikKit/Views/Pins/PinPreviewViews.h"
#include "TenvikKit/Views/QtKeyCodes.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QSessionManager>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace arvelo {

namespace {

constexpr const char* kRelaunchVariable = "ARVELO_RELAUNCH";
constexpr double kRelaunchWait = 30;    // seconds a relaunch waits for the old instance to end
constexpr double kHandoverTimeout = 5;  // seconds a later launch tries to reach the running one
constexpr double kConnectTimeout = 5;   // seconds to wait for the X server to answer
// The signals that ask for the normal quit.
constexpr std::initializer_list<int> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};
// A shorter quit bound for end-to-end tests, in seconds (never longer than the usual one).
constexpr const char* kTestQuitBoundVariable = "VOMIRA_TEST_QUIT_BOUND";

double quitBound(const platform::Environment& environment) {
    const auto value = environment.variable(kTestQuitBoundVariable);
    if (!value) return QuitDeadline::kQuitBound;
    char* end = nullptr;
    const double seconds = std::strtod(value->c_str(), &end);
    if (end == value->c_str() || !(seconds > 0)) return QuitDeadline::kQuitBound;
    return std::min(seconds, QuitDeadline::kQuitBound);
}
constexpr const char* kWaylandMessage =
    "this is a Wayland session. Vomira arranges windows through X11, and Wayland does not let "
    "one program move another's windows. Log in to an X11 session to use Vomira.";

int refuse(const std::string& message) {
    std::fprintf(stderr, "arvelo: %s\n", message.c_str());
    return 1;
}

// Why this desktop cannot be arranged, if it cannot.
std::optional<std::string> desktopProblem(const platform::Environment& environment) {
    if (environment.variable("XDG_SESSION_TYPE") == "wayland") return kWaylandMessage;
    const auto display = environment.variable("DISPLAY");
    if (!display || display->empty()) {
        if (environment.variable("WAYLAND_DISPLAY")) return kWaylandMessage;
        return "no X11 display to arrange (DISPLAY is not set).";
    }
    return std::nullopt;
}

QStringList toQStringList(const std::vector<std::string>& strings) {
    QStringList list;
    for (const std::string& s : strings) list << QString::fromStdString(s);
    return list;
}

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& s : list) strings.push_back(s.toStdString());
    return strings;
}

// A later launch: gives the running instance its arguments and tells how that went.
int handOver(SingleInstance& instance, int argc, char** argv, const std::vector<std::string>& arguments,
             const std::string& display) {
    QCoreApplication handover(argc, argv);
    switch (instance.handOver(toQStringList(arguments), kHandoverTimeout)) {
        case SingleInstance::Handover::delivered:
            return 0;
        case SingleInstance::Handover::tooLarge:
            return refuse(
                "too much to hand over to the running Vomira (at most 256 arguments and 64 KiB); "
                "nothing was handed over.");
        case SingleInstance::Handover::untrusted:
            return refuse("the socket " + instance.socketPath().toStdString() +
                          " belongs to another user; nothing was handed over.");
        case SingleInstance::Handover::refused:
            return refuse("the running Vomira on display " + display + " refused what was handed over.");
        case SingleInstance::Handover::unanswered:
            return refuse("the running instance did not answer (Vomira on display " + display + ").");
        case SingleInstance::Handover::noSocket:
            return refuse("Vomira is already running on display " + display + ", but it cannot be reached: " +
                          instance.socketProblem().toStdString() + ". Set XDG_RUNTIME_DIR to a shorter path.");
        case SingleInstance::Handover::unreachable:
            break;
    }
    return refuse("Vomira is already running on display " + display + " but does not answer.");
}

// What the command line asks is settled before anything starts or is handed over: the exit
// status of --help, --version and a malformed command line; nothing when the program runs.
std::optional<int> answerCommandLine(const LaunchArguments& launch) {
    switch (launch.action) {
        case LaunchArguments::Action::help:
            std::fputs(LaunchArguments::usage().c_str(), stdout);
            return 0;
        case LaunchArguments::Action::version:
            std::fputs(LaunchArguments::version().c_str(), stdout);
            return 0;
        case LaunchArguments::Action::error:
            std::fprintf(stderr, "arvelo: %s\nTry 'arvelo --help' for more information.\n", launch.error.c_str());
            return LaunchArguments::kUsageStatus;
        case LaunchArguments::Action::run:
            break;
    }
    return std::nullopt;
}

// A relaunch (the environment says so) waits for the instance it replaces; the mark is not
// passed on to anything this process starts.
bool takeRelaunchMark(platform::Environment& environment) {
    const bool relaunched = environment.variable(kRelaunchVariable) == "1";
    if (relaunched) {
        ::unsetenv(kRelaunchVariable);
        environment.variables.erase(kRelaunchVariable);
    }
    return relaunched;
}

// One instance per user and display, decided before anything else starts: the claim of this
// process, or the exit status of a later launch that handed its arguments over (or failed to).
struct InstanceClaim {
    std::unique_ptr<SingleInstance> instance;
    std::optional<int> exitStatus;
};

InstanceClaim claimInstance(const platform::Environment& environment, const std::string& display, bool relaunched,
                            int argc, char** argv) {
    const SingleInstance::RuntimeFolder runtimeFolder = SingleInstance::userRuntimeFolder();
    if (runtimeFolder.path.isEmpty()) {
        return {nullptr,
                refuse("no private folder for the lock that keeps Vomira to one instance: " +
                       runtimeFolder.problem.toStdString() + ". Set XDG_RUNTIME_DIR to a folder of your own.")};
    }
    auto instance = std::make_unique<SingleInstance>(runtimeFolder.path, QString::fromStdString(display));
    switch (instance->claim(relaunched ? kRelaunchWait : 0)) {
        case SingleInstance::Role::primary:
            break;
        case SingleInstance::Role::secondary:
            return {nullptr, handOver(*instance, argc, argv, environment.arguments, display)};
        case SingleInstance::Role::failed:
            std::fprintf(stderr, "arvelo: cannot use the lock file %s; not checking for another Vomira\n",
                         instance->lockPath().toLocal8Bit().constData());
            instance.reset();
            break;
    }
    return {std::move(instance), std::nullopt};
}

// The X server can go away at any moment of the start (after the first check, inside Qt's own
// connection): Qt then stops with a fatal message, which would abort with a core dump. It ends
// the program with status 1 instead, saying the server cannot be reached when that is so, and
// Qt's message otherwise. Qt's own handler of a broken Xlib
// connection says so in a warning and then leaves the program to Xlib's "XIO: fatal IO
// error": it ends with the program's own line instead.
std::string gDisplay;
void endOnFatalQtMessages() {
    static QtMessageHandler previousHandler = nullptr;
    previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && text.startsWith("The X11 connection broke")) {
                // xcb closes a connection that is sent a descriptor it has no room for (error 7):
                // the server is there, the process is out of descriptors.
                const auto open = DescriptorWatch::openCount();
                if (text.contains("(error 7)") || !open || *open + 2 > DescriptorWatch::limit()) {
                    std::fprintf(stderr,
                                 "arvelo: out of file descriptors (at most %zu may be open, ulimit -n): the "
                                 "connection to the X server of display %s was closed; windows are put back at the "
                                 "next start.\n",
                                 DescriptorWatch::limit(), gDisplay.c_str());
                    std::fflush(stderr);
                    std::_Exit(1);
                }
                if (!sayLostServer()) std::_Exit(1);
                std::exit(1);  // as Qt itself ends it after this warning
            }
            if (type != QtFatalMsg) {
                if (previousHandler) previousHandler(type, context, text);
                return;
            }
            // Qt's own words name its plugin; a server that went away meanwhile is what the user
            // needs to hear.
            if (!platform::x11::Connection::open(gDisplay.c_str(), kConnectTimeout)) {
                std::fprintf(stderr, "arvelo: cannot reach the X server of display %s.\n", gDisplay.c_str());
            } else {
                std::fprintf(stderr, "arvelo: %s\n", text.toLocal8Bit().constData());
            }
            std::fflush(stderr);
            std::_Exit(1);
        });
}

// Qt's settings that must be made before its application object exists: our windows are X11
// windows on that display, one point to one pixel.
void prepareQt() {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("RESOURCE_NAME", "arvelo");
    QApplication::setApplicationName(Application::kApplicationID);
    // No display name: Qt would add " — Vomira" to every title, which already name the program
    // ("Vomira — Desktop Check").
    QApplication::setDesktopFileName(Application::kApplicationID);
}

// The X11 backend's services, its hot keys, the key reading of the shortcut fields and the
// chrome's panels, filled into `services`; nothing when the X server cannot be reached.
struct X11Pieces {
    std::shared_ptr<platform::x11::X11Backend> backend;
    std::shared_ptr<platform::x11::QtPanels> panels;
    platform::Subscription compositorFollow;
};

std::optional<X11Pieces> connectX11(platform::Services& services,
                                    const std::shared_ptr<platform::qt::QtDispatcher>& dispatcher,
                                    const std::string& display) {
    const auto backend = platform::x11::X11Backend::connect(dispatcher, display.c_str());
    if (!backend) return std::nullopt;
    backend->fill(services);
    backend->setCaptureLogger(services.logger("pins"));
    if (const auto& tap = backend->eventTap()) tap->setLogger(services.logger("tap"));
    services.hotKeys = platform::x11::X11HotKeys::open(dispatcher, services.logger("hotkey"), display.c_str());
    // The shortcut fields read keys through the X keyboard mapping, as the hot keys grab them.
    tenvik::QtKeyCodes::readScanCodesWith(platform::x11::qtScanCodeReader());
    // The chrome's panels: Qt windows stacked through a connection of their own, so a restack
    // never waits behind the backend's reads. It only sends requests: events it heard would
    // pile up unread for as long as the program runs.
    std::shared_ptr<platform::x11::PanelStacking> stacking;
    if (auto connection =
            platform::x11::Connection::open(display.c_str(), kConnectTimeout, platform::x11::Connection::Events::none))
        stacking = std::make_shared<platform::x11::PanelStacking>(connection);
    const auto panels = std::make_shared<platform::x11::QtPanels>(stacking);
    services.panels = panels;
    // A compositing manager that starts or stops is followed by every panel at once.
    platform::Subscription compositorFollow;
    if (const auto& watch = backend->compositorWatch()) {
        compositorFollow = watch->changed.connect([weak = std::weak_ptr(panels)](bool running) {
            if (auto p = weak.lock()) p->setCompositing(running);
        });
        panels->setCompositing(watch->compositing());
    }
    // The program's own windows and dialogs stay above its panels.
    panels->keepOwnWindowsAbove();
    return X11Pieces{backend, panels, std::move(compositorFollow)};
}

// Whether the X server offers XInput2, said once it is known: a handshake it left unanswered at
// the start is asked again, and the line comes with its answer. (Without XInput2 at the start,
// the drag controller says that docking by drag is off.)
platform::Subscription sayRawInputAnswer(platform::x11::X11Backend& backend, const platform::Logger& logger) {
    using Answer = platform::x11::RawInput::Answer;
    switch (backend.rawInputAnswer()) {
        case Answer::on:
            return {};
        case Answer::absent:
            logger.info("No XInput2 on this X server: the canvas's event tap is off");
            return {};
        case Answer::unknown:
            break;
    }
    logger.info(
        "The X server did not answer the XInput2 handshake within 1 s: docking by drag starts once it answers (asked "
        "again every 2 s)");
    return backend.rawInputDidAnswer.connect([logger](Answer answer) {
        logger.info(
            answer == Answer::on
                ? "The X server answered the XInput2 handshake: docking by drag and the canvas's event tap are on"
                : "No XInput2 on this X server: docking by drag and the canvas's event tap are off");
    });
}

// The canvas's event tap counts double clicks as the desktop does; a lost X connection ends the
// program. The shell hears the backend's news while the observers returned live.
std::vector<platform::Subscription> bindBackendToQt(platform::x11::X11Backend& backend, const platform::Logger& logger,
                                                    QuitDeadline& deadline) {
    if (const auto& tap = backend.eventTap()) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        tap->setDoubleClick(hints->mouseDoubleClickInterval() / 1000.0, hints->mouseDoubleClickDistance());
    }
    std::vector<platform::Subscription> observers;
    observers.push_back(sayRawInputAnswer(backend, logger));
    // The same one line as when Qt's or Xlib's connection finds the server gone first.
    observers.push_back(backend.connectionWasLost.connect([&deadline] {
        sayLostServer();
        // Nothing can be put back without the server; the next start does it.
        deadline.note("the X server was gone, so no window could be put back");
        deadline.arm(QuitDeadline::kTeardownBound, 1);
        QCoreApplication::exit(1);
    }));
    return observers;
}

// Qt's exec() first hands the application to the desktop's accessibility bridge (AT-SPI), which
// waits for the session bus; where the session has none, for one D-Bus launches on the spot, a
// quarter of a second and more. The first arrangement does not wait for it: the application is
// handed over once the arranger's first refresh was followed. (A window shown before that, the
// welcome guide or the chrome, opens the bridge itself.)
void handOverToAccessibilityOnceArranged(Application& app) {
    QAccessible::installRootObjectHandler([](QObject*) {});
    app.onArrangerStarted = [] {
        QAccessible::installRootObjectHandler(nullptr);
        QAccessible::setRootObject(qApp);
    };
}

// The Qt views the arranger and the kit show: the window map's panel, the pin previews, the
// kit's windows, the chrome's views, and the dashboard and overview windows. The observers of
// the Application go into `observers`.
void bindViews(Application& app, const X11Pieces& x11, const std::shared_ptr<platform::qt::QtDispatcher>& dispatcher,
               const platform::Services& services, KitWindowsHost& kitWindows,
               std::vector<platform::Subscription>& observers) {
    const auto& panels = x11.panels;
    const auto& backend = x11.backend;
    // The map sits at the pop-up level: the chrome's floating panels (seam handles, zoom bar,
    // miniature tiles) stay below it while it is open.
    app.windowMap()->setPanelMaker([panels](const MapContent& content, std::weak_ptr<WindowMap> map) {
        return views::WindowMapPanel::present(content, std::move(map),
                                              [panels](QWidget* window) { panels->addPopUpWindow(window); });
    });
    app.setPinPreviewHost(tenvik::views::pinPreviewHost(panels));
    observers.push_back(
        app.kitWasCreated.connect([&kitWindows](tenvik::TenvikController& kit) { kitWindows.attach(kit); }));
    // Escape during a drag of a tab, a header or a miniature tile, seen without the keyboard.
    views::EscapeWatch watchEscape;
    if (auto escape = platform::x11::X11EscapeKey::make(
            std::shared_ptr<platform::x11::Connection>(backend, &backend->connection()), backend->rawInput(),
            dispatcher))
        watchEscape = [escape](std::function<void()> handler) { return escape->watch(std::move(handler)); };
    observers.push_back(
        app.coordinatorWasMade.connect([panels, screens = services.screens, watchEscape](Coordinator& coordinator) {
            coordinator.chromeController().setHost(views::ChromeViews::host(
                panels, [panels](platform::PanelID id) { return panels->host(id); },
                [screens] {
                    const auto all = screens->screens();
                    return all.empty() ? 0.0 : all.front().frame.height;
                },
                watchEscape));
            // The dashboard and overview windows, after the chrome.
            views::AppWindowMakers makers = views::appWindowMakers(coordinator.weak_from_this());
            coordinator.setOverviewWindowMaker(std::move(makers.overview));
            coordinator.setDashboardWindowMaker(std::move(makers.dashboard));
        }));
}

// Windows' own icons come first in every view; a changed one is read again when drawn. The
// subscription lasts as long as the answer is kept.
platform::Subscription followWindowIcons(platform::x11::X11Backend& backend) {
    platform::Subscription iconChanges;
    if (const auto& icons = backend.windowIcons()) {
        views::ApplicationIcons::setWindowIconLookup([icons](std::uint32_t window, int side) {
            const auto picture = icons->icon(window, side);
            if (!picture) return QImage();
            QImage image(picture->width, picture->height, QImage::Format_ARGB32);
            for (int y = 0; y < picture->height; ++y)
                std::copy_n(picture->argb.data() + std::size_t(y) * picture->width, picture->width,
                            reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
            return image;
        });
        iconChanges =
            icons->changed.connect([](std::uint32_t window) { views::ApplicationIcons::forgetWindow(window); });
    }
    return iconChanges;
}

// The desktop as the permissions window shows it: the kit's reading once it runs (it knows the
// touchpad), else the platform's.
std::function<tenvik::DesktopFacts()> desktopFacts(Application& app, const platform::Services& services) {
    return [&app, services]() {
        if (tenvik::TenvikController* kit = app.tenvik()) {
            kit->shared().permissions->refresh();
            return kit->shared().permissions->desktopFacts(*kit->shared().activity);
        }
        tenvik::DesktopFacts facts;
        facts.windowManager = services.accessibility && services.accessibility->isProcessTrusted();
        facts.windowManagerName = services.accessibility ? services.accessibility->windowManagerName() : std::string();
        facts.compositingManager = services.panels && services.panels->translucent();
        return facts;
    };
}

// The shell's Qt pieces that live as long as the event loop: the signals turned into quits,
// the status item and the permissions window.
struct ShellPieces {
    std::unique_ptr<TerminationSignals> terminationSignals;
    std::unique_ptr<StatusItem> statusItem;
    std::unique_ptr<PermissionsWindow> permissions;
    std::vector<platform::Subscription> observers;  // of the Application, for the status item
};

// The Application's callbacks into the shell's Qt pieces and Qt's own application signals.
void bindShell(Application& app, ShellPieces& shell, QApplication& qtApplication, const platform::Logger& logger,
               QuitDeadline& deadline, const std::string& display) {
    app.onInstallTerminationSignals = [&app, &shell, logger] {
        shell.terminationSignals =
            std::make_unique<TerminationSignals>(kTerminationSignals, [&app](int) { app.requestTerminate(); });
        if (!shell.terminationSignals->installed())
            logger.error("SIGTERM, SIGINT and SIGHUP could not be turned into quits");
    };
    app.onInstallStatusItem = [&app, &shell, logger] {
        shell.statusItem = std::make_unique<StatusItem>([&app] { return app.menuNeedsUpdate(); });
        if (!StatusItem::trayAvailable()) {
            logger.info("No system tray on this desktop: Vomira runs without its status item");
        }
    };
    shell.observers.push_back(
        app.statusImageDidChange.connect([&shell](const std::optional<tenvik::StatusIconChoice>& kitImage) {
            if (shell.statusItem)
                shell.statusItem->setIcon(kitImage ? tenvik::statusIcon(*kitImage, trayColor()) : statusIcon());
        }));
    shell.observers.push_back(app.statusToolTipDidChange.connect([&shell](const std::string& toolTip) {
        if (shell.statusItem) shell.statusItem->setToolTip(QString::fromStdString(toolTip));
    }));
    app.onShowPermissions = [&shell] { shell.permissions->show(); };
    // Every quit ends the process within a bound, whatever the X server does: from its start,
    // and again (shorter) once every window is back and only the teardown is left.
    app.onQuitRequested = [&deadline] { deadline.arm(deadline.quitBound()); };
    app.onQuitProgress = [&deadline](const std::string& undone) { deadline.note(undone); };
    // A quit the bound cuts short puts back itself what the recovery file still names.
    shell.observers.push_back(app.coordinatorWasMade.connect([&deadline, display](Coordinator& coordinator) {
        if (const auto recoveryFile = coordinator.recoveryFile()) {
            QuitPutBack putBack = quitPutBack(*recoveryFile, display);
            deadline.setPutBack(std::move(putBack.putBack), std::move(putBack.prepare));
        }
    }));
    app.onTerminate = [&app, &deadline] {
        deadline.arm(QuitDeadline::kTeardownBound, app.exitStatus());
        QCoreApplication::exit(app.exitStatus());
    };
    app.setPngWriter(views::writePng);
    // The session is ending: the windows go back now, and nothing holds the session up.
    QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest, &qtApplication,
                     [&app](QSessionManager&) { app.sessionWillEnd(); });
    // Any other way the event loop ends still puts the windows back, within the quit's bound.
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit, &qtApplication, [&app, &deadline] {
        deadline.arm(deadline.quitBound());
        app.willTerminate();
    });
}

// Out of file descriptors, the program says so in its own line and quits, putting the windows
// back with the room the watch's reserve leaves.
std::shared_ptr<DescriptorWatch> watchDescriptors(Application& app,
                                                  const std::shared_ptr<platform::qt::QtDispatcher>& dispatcher,
                                                  std::vector<platform::Subscription>& observers) {
    auto watch = DescriptorWatch::start(dispatcher, [&app] {
        std::fprintf(stderr, "arvelo: %s\n", DescriptorWatch::shortageLine(DescriptorWatch::limit()).c_str());
        std::fflush(stderr);
        app.requestTerminate(1);
    });
    // Work that may open descriptors is looked after soon: whatever the arranger publishes (an
    // arrangement, the chrome's panels and pictures with it) and the kit's changes (a pin's
    // capture starting).
    // Those observers live as long as the observers of the Application that make them.
    auto work = std::make_shared<std::vector<platform::Subscription>>();
    observers.push_back(app.coordinatorWasMade.connect([weak = std::weak_ptr(watch), work](Coordinator& coordinator) {
        work->push_back(coordinator.model().didChange.connect([weak] {
            if (auto w = weak.lock()) w->noteWork();
        }));
    }));
    observers.push_back(app.kitWasCreated.connect([weak = std::weak_ptr(watch), work](tenvik::TenvikController& kit) {
        work->push_back(kit.stateDidChange.connect([weak] {
            if (auto w = weak.lock()) w->noteWork();
        }));
    }));
    return watch;
}

// What later launches hand over runs here, unless file descriptors are short: what one asks
// for (the dashboard, say) opens several at once. A later launch's connection refused for want
// of a descriptor is the watch's news.
std::vector<platform::Subscription> takeHandovers(Application& app, SingleInstance& instance,
                                                  const std::shared_ptr<DescriptorWatch>& watch) {
    std::vector<platform::Subscription> observers;
    observers.push_back(instance.descriptorsDidRunOut.connect([weak = std::weak_ptr(watch)] {
        if (auto w = weak.lock()) w->ranOut();
    }));
    observers.push_back(
        instance.handoverDidArrive.connect([&app, weak = std::weak_ptr(watch)](const QStringList& arguments) {
            if (auto w = weak.lock(); w && w->shortNow()) return;
            app.handOver(toStrings(arguments));
        }));
    return observers;
}

}  // namespace

int runArveloApplication(int argc, char** argv) {
    // Before any thread is made: a termination signal waits for its handler.
    TerminationSignals::holdUntilInstalled(kTerminationSignals);
    platform::Environment environment = platform::Environment::ofProcess(argc, argv);
    if (const auto status = answerCommandLine(LaunchArguments::parse(environment.arguments))) return *status;
    if (const auto problem = desktopProblem(environment)) return refuse(*problem);
    const std::string display = *environment.variable("DISPLAY");
    const bool relaunched = takeRelaunchMark(environment);
    const std::size_t descriptorLimit = DescriptorWatch::raiseLimit();

    InstanceClaim claim = claimInstance(environment, display, relaunched, argc, argv);
    if (claim.exitStatus) return *claim.exitStatus;
    std::unique_ptr<SingleInstance>& instance = claim.instance;
    // A later launch needs few; the running program could not even say why it stopped working.
    if (descriptorLimit < DescriptorWatch::kNeeded) return refuse(DescriptorWatch::tooFewToStart(descriptorLimit));
    // Kept open while Qt connects: it tells whether a crash in there was the server going away.
    std::shared_ptr<platform::x11::Connection> firstConnection =
        platform::x11::Connection::open(display.c_str(), kConnectTimeout, platform::x11::Connection::Events::none);
    if (!firstConnection) return refuse("cannot reach the X server of display " + display + ".");

    gDisplay = display;
    endOnFatalQtMessages();
    endOnLostXlibConnection(display);
    prepareQt();
    auto startGuard = std::make_optional<QtStartGuard>(xcb_get_file_descriptor(firstConnection->xcb()));
    QApplication qtApplication(argc, argv);
    startGuard.reset();
    firstConnection.reset();
    endOnLostXlibConnection(display);
    // Closing the dashboard, overview or permissions window never quits the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(statusIcon());

    auto dispatcher = std::make_shared<platform::qt::QtDispatcher>();
    platform::Services services = platform::standardServices(environment);
    services.dispatch = dispatcher;
    services.clock = dispatcher;
    // Loading the settings sets every key: one write for all of them.
    services.defaults->coalesceWrites(dispatcher);
    const std::optional<X11Pieces> x11 = connectX11(services, dispatcher, display);
    if (!x11) return refuse("cannot reach the X server of display " + display + ".");
    const platform::Logger logger = services.logger("shell");
    // Outlives Qt's application object: its teardown is bounded too.
    static QuitDeadline* const deadline = new QuitDeadline(services.logger("shell"), {}, quitBound(environment));
    const std::vector<platform::Subscription> backendObservers = bindBackendToQt(*x11->backend, logger, *deadline);
    if (instance) instance->setLogger(services.logger("shell"));
    if (instance && !instance->listen()) {
        logger.error("Cannot listen for later launches on " + instance->socketPath().toStdString() +
                     (instance->socketProblem().isEmpty() ? "" : ": " + instance->socketProblem().toStdString()));
    }

    const std::filesystem::path autostart =
        services.folders.configuration ? *services.folders.configuration / "autostart" : std::filesystem::path();
    auto application = std::make_unique<Application>(
        services, platform::AutostartEntry(autostart, QCoreApplication::applicationFilePath().toStdString()));
    Application& app = *application;
    // Read off the main thread, for the Focus tab and the views' icons.
    auto installedApplications = std::make_shared<tenvik::InstalledApplicationsReader>(
        dispatcher, [folders = tenvik::InstalledApplications::folders(environment)] {
            return tenvik::InstalledApplications::read(folders);
        });
    KitWindowsHost kitWindows(services, autostart, QCoreApplication::applicationFilePath().toStdString(),
                              installedApplications);
    // The host's observers of the Application (and of the kit and arranger it makes).
    std::vector<platform::Subscription> appObservers;
    bindViews(app, *x11, dispatcher, services, kitWindows, appObservers);
    ShellPieces shell;
    shell.permissions = std::make_unique<PermissionsWindow>(services, desktopFacts(app, services));
    bindShell(app, shell, qtApplication, logger, *deadline, display);
    const auto descriptors = watchDescriptors(app, dispatcher, appObservers);
    const std::vector<platform::Subscription> handovers =
        instance ? takeHandovers(app, *instance, descriptors) : std::vector<platform::Subscription>{};
    const auto entryIcons = std::make_shared<EntryIcons>(installedApplications, [] {
        views::ApplicationIcons::forgetEntryIcons();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->update();
    });
    views::ApplicationIcons::setEntryIconLookup(entryIcons->lookup());
    const platform::Subscription iconChanges = followWindowIcons(*x11->backend);
    // The debug switch that writes every shown window's texts to a file (tests read it).
    const std::unique_ptr<TextDump> textDump = TextDump::fromVariable(environment.variable(TextDump::kVariable));

    handOverToAccessibilityOnceArranged(app);
    QTimer::singleShot(0, &qtApplication, [&app] { app.didFinishLaunching(); });
    const int status = QApplication::exec();

    instance.reset();
    shell.statusItem.reset();
    shell.terminationSignals.reset();
    application.reset();
    return status;
}

}  // namespace arvelo
