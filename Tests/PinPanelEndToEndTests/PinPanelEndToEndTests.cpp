// SPDX-License-Identifier: MIT
// PinPanelEndToEndTests.cpp: a pin's preview panel on a real X server with openbox. The panel
// controller, over Qt panels filled by the preview views, shows one picture exactly over an
// xlogo window: the screen shows the picture there (opaque without a compositing manager,
// faded to the pin's opacity under xcompmgr), the panel is override-redirect and the xlogo
// stays the active window. Resting the pointer on the picture starts the click-through: the
// panel goes behind the xlogo with an empty input shape and a click reaches the xlogo; the
// pointer leaving ends it. After stop() the panel's window is gone from the server. A real
// capture of a coloured xlogo fills a panel laid beside the window with the window's own pixels,
// drawn by the X server or copied frame by frame (forced), with and without xcompmgr, also after
// the window is resized, and the X server stops drawing while the panel is hidden. A compositing
// manager started or stopped under a shown pin changes the picture's form at once, and the
// panel's new window is filled with the window's pixels again. Qt takes a moved panel's place
// from the server's event without asking the server where it is.
#include "Platform/X11/Connection.h"
#include "Platform/X11/PanelStacking.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11PinCaptureBackend.h"
#include "TenvikKit/Pins/PinPanelController.h"
// Qt after the platform headers: its keyword macros would clash with them.
#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/Qt/QtPanels.h"
#include "TenvikKit/Views/Pins/PinPreviewViews.h"

#include "ChildProcess.h"
#include "ScreenPixel.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"
#include "X11ServicesTest.h"
#include "XProbe.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace {

using e2e::ChildProcess;
using e2e::waitUntil;
using e2e::waitWithEvents;
using e2e::X11ServicesTest;
constexpr double kWaitSeconds = 8;
// The picture fed to the panel: a colour nothing on the test desktop has.
constexpr std::uint32_t kPicture = 0xFFD03080;

using e2e::Colour;
using e2e::colourOf;
using e2e::screenPixel;
constexpr auto output = e2e::shellOutput;

platform::CapturedImage solidPicture(int width, int height, std::uint32_t argb) {
    return {width, height,
            std::make_shared<const std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height, argb)};
}

class PinPanelEndToEnd : public X11ServicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(connectX11()) << "no X server";
        // The pointer out of the way of every window the tests open.
        output("xdotool mousemove 1250 780");
    }

    // The panels and the controller, made once the compositing question is settled.
    void makeController() {
        // As the program does: the panels are stacked through a connection of their own that
        // only sends requests.
        const auto connection = platform::x11::Connection::open(nullptr, 2.0, platform::x11::Connection::Events::none);
        ASSERT_TRUE(connection);
        panels = std::make_shared<platform::x11::QtPanels>(std::make_shared<platform::x11::PanelStacking>(connection));
        services.panels = panels;
        // As the program does: a compositing manager that starts or stops remakes every panel.
        if (const auto& watch = backend->compositorWatch())
            compositorFollow = watch->changed.connect([this](bool running) { panels->setCompositing(running); });
        auto host = tenvik::views::pinPreviewHost(panels);
        tenvik::PinPreviewHost recording;
        recording.present = [this, host](platform::PanelID id) {
            panelID = id;
            return host.present(id);
        };
        controller = std::make_unique<tenvik::PinPanelController>(services, recording);
        // The owner would raise the real window here; the tests leave the focus alone, so that
        // only a click that really reaches the window gives it the focus.
        controller->onInteractionRequest = [this] {
            ++requests;
            return true;
        };
    }

    // Starts an xlogo at a known place and waits until openbox manages and focuses it.
    xcb_window_t startXlogo(const std::string& geometry) {
        const auto before = clientsOfClass();
        logos.push_back(std::make_unique<ChildProcess>("xlogo", std::vector<std::string>{"-geometry", geometry}));
        xcb_window_t found = 0;
        waitUntil(kWaitSeconds, [&] {
            for (const auto& client : probe.clients())
                if (client.className == "XLogo" && !before.contains(client.window)) found = client.window;
            return found != 0 && probe.activeWindow() == found;
        });
        return found;
    }

    std::set<xcb_window_t> clientsOfClass() {
        std::set<xcb_window_t> windows;
        for (const auto& client : probe.clients())
            if (client.className == "XLogo") windows.insert(client.window);
        return windows;
    }

    // Starts an xlogo in colours nothing else on the test desktop has.
    xcb_window_t startColouredXlogo(const std::string& geometry) {
        const auto before = clientsOfClass();
        logos.push_back(std::make_unique<ChildProcess>(
            "xlogo", std::vector<std::string>{"-geometry", geometry, "-bg", "#3080d0", "-fg", "#d08030"}));
        xcb_window_t found = 0;
        waitUntil(kWaitSeconds, [&] {
            for (const auto& client : probe.clients())
                if (client.className == "XLogo" && !before.contains(client.window)) found = client.window;
            return found != 0 && probe.activeWindow() == found;
        });
        return found;
    }

    tenvik::PinnedWindow pinnedXlogo() {
        tenvik::PinnedWindow window;
        window.windowID = xlogo;
        window.ownerPID = logos.front()->pid();
        window.ownerName = "xlogo";
        for (const auto& client : probe.clients())
            if (client.window == xlogo) {
                const auto& f = client.frame;
                window.bounds = arvelo::Rect(f.x, f.y, f.width, f.height);
            }
        window.isOnScreen = true;
        return window;
    }

    // Prepares and shows the panel over the xlogo with one picture in it.
    void showPicture(double opacity) {
        pinned = pinnedXlogo();
        const auto [x, y] = probePoint();
        const auto beneath = screenPixel(x, y);
        controller->prepare(pinned, opacity, true);
        controller->setVisible(true);
        auto surface = controller->displayLayer().lock();
        ASSERT_TRUE(surface);
        surface->enqueue(solidPicture(160, 120, kPicture));
        ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelOnServer().has_value(); }));
        // Painted: the screen there is no longer the window and holds still.
        std::optional<Colour> last;
        ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&, &x = x, &y = y] {
            const auto seen = screenPixel(x, y);
            const bool still = seen && last && seen->near(*last, 0) && !(beneath && seen->near(*beneath, 0));
            last = seen;
            return still;
        })) << "the picture did not show";
    }

    xcb_window_t panelWindow() { return panels && panelID ? panels->windowNumber(*panelID) : 0; }

    // Starts (true) or stops xcompmgr and waits until the panels have followed: the panel's
    // window made again with an alpha channel (depth 32) or without one.
    bool switchCompositor(bool running) {
        if (running)
            xcompmgr.emplace("xcompmgr", std::vector<std::string>{"-n"});
        else
            xcompmgr.reset();
        return waitWithEvents(kWaitSeconds, [&] {
            const auto panel = panelOnServer();
            return panels->translucent() == running && panel && panel->depth == (running ? 32 : 24);
        });
    }

    // The panel's window as the X server has it while it is shown (viewable, override-redirect).
    std::optional<e2e::Panel> panelOnServer() {
        const xcb_window_t window = panelWindow();
        if (window == 0) return std::nullopt;
        for (const auto& panel : stacking.panelsOf(getpid()))
            if (panel.window == window) return panel;
        return std::nullopt;
    }

    std::optional<std::size_t> stackingIndex(xcb_window_t window) {
        const auto order = stacking.order();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == window) return i;
        return std::nullopt;
    }

    // The shown panel's input shape on the screen (its whole frame when the server has no
    // Shape extension); absent when the panel is not shown.
    std::optional<std::vector<e2e::Frame>> inputShape() {
        const auto panel = panelOnServer();
        if (!panel) return std::nullopt;
        return stacking.shapeOf(*panel, true);
    }

    void screenshot(const std::string& name) { e2e::saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/" + name); }

    // A point inside the pinned window's client area, away from openbox's title bar.
    std::pair<int, int> probePoint() const {
        return {static_cast<int>(pinned.bounds.x + 30), static_cast<int>(pinned.bounds.maxY() - 30)};
    }

    std::shared_ptr<platform::x11::QtPanels> panels;
    platform::Subscription compositorFollow;
    std::optional<ChildProcess> xcompmgr;
    std::unique_ptr<tenvik::PinPanelController> controller;
    std::optional<platform::PanelID> panelID;
    e2e::XProbe probe;
    e2e::Stacking stacking;
    std::vector<std::unique_ptr<ChildProcess>> logos;
    xcb_window_t xlogo = 0;
    tenvik::PinnedWindow pinned;
    int requests = 0;
};

TEST_F(PinPanelEndToEnd, ThePictureCoversTheWindowOpaqueAndTheWindowKeepsTheFocus) {
    xlogo = startXlogo("400x300+200+150");
    ASSERT_NE(xlogo, 0u);
    makeController();
    ASSERT_FALSE(panels->translucent());
    showPicture(0.5);
    screenshot("pin-panel-opaque.png");

    EXPECT_TRUE(panelOnServer()) << "the panel is not an override-redirect window";
    EXPECT_EQ(probe.activeWindow(), xlogo) << "the panel took the focus";
    // Without a compositing manager the picture is drawn opaque whatever the opacity.
    const auto [x, y] = probePoint();
    const auto seen = screenPixel(x, y);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->near(colourOf(kPicture), 2)) << seen->text();
    EXPECT_FALSE(controller->isInteracting());
    EXPECT_EQ(requests, 0);
}

TEST_F(PinPanelEndToEnd, UnderACompositingManagerOnlyThePictureFades) {
    if (std::system("command -v xcompmgr >/dev/null") != 0) GTEST_SKIP() << "xcompmgr is not installed";
    xlogo = startXlogo("400x300+200+150");
    ASSERT_NE(xlogo, 0u);
    pinned = pinnedXlogo();
    const auto [x, y] = probePoint();
    const auto beneath = screenPixel(x, y);
    ASSERT_TRUE(beneath);

    ChildProcess compositor("xcompmgr", {"-n"});
    ASSERT_TRUE(waitUntil(kWaitSeconds, [&] { return stacking.compositing(); })) << "xcompmgr did not start";
    makeController();
    ASSERT_TRUE(panels->translucent());
    showPicture(0.5);
    screenshot("pin-panel-composited.png");

    const Colour picture = colourOf(kPicture);
    const Colour half{(picture.red + beneath->red) / 2, (picture.green + beneath->green) / 2,
                      (picture.blue + beneath->blue) / 2};
    std::optional<Colour> seen;
    EXPECT_TRUE(waitUntil(kWaitSeconds,
                          [&, &x = x, &y = y] {
                              seen = screenPixel(x, y);
                              return seen && seen->near(half, 12);
                          }))
        << (seen ? seen->text() : "none") << " vs half of the picture over " << beneath->text();
    EXPECT_EQ(probe.activeWindow(), xlogo);
}

// xcompmgr started and stopped while the picture shows: the picture fades to the pin's opacity
// as soon as the panel has its alpha channel, and is opaque again once the compositor is gone.
TEST_F(PinPanelEndToEnd, ACompositorStartedOrStoppedUnderThePictureChangesItsFormAtOnce) {
    if (std::system("command -v xcompmgr >/dev/null") != 0) GTEST_SKIP() << "xcompmgr is not installed";
    xlogo = startXlogo("400x300+200+150");
    ASSERT_NE(xlogo, 0u);
    pinned = pinnedXlogo();
    const auto [x, y] = probePoint();
    const auto beneath = screenPixel(x, y);
    ASSERT_TRUE(beneath);
    makeController();
    ASSERT_FALSE(panels->translucent());
    showPicture(0.5);
    const Colour picture = colourOf(kPicture);
    const Colour half{(picture.red + beneath->red) / 2, (picture.green + beneath->green) / 2,
                      (picture.blue + beneath->blue) / 2};
    std::optional<Colour> seen;
    const auto shows = [&, &x = x, &y = y](const Colour& wanted, int tolerance) {
        return waitWithEvents(kWaitSeconds, [&, &x = x, &y = y] {
            seen = screenPixel(x, y);
            return seen && seen->near(wanted, tolerance);
        });
    };
    EXPECT_TRUE(shows(picture, 2)) << (seen ? seen->text() : "none");

    ASSERT_TRUE(switchCompositor(true)) << "the panel did not take an alpha channel";
    EXPECT_TRUE(shows(half, 12)) << (seen ? seen->text() : "none") << " vs half of the picture over "
                                 << beneath->text();
    screenshot("pin-panel-compositor-started.png");

    ASSERT_TRUE(switchCompositor(false)) << "the panel kept its alpha channel";
    EXPECT_TRUE(shows(picture, 2)) << (seen ? seen->text() : "none");
    EXPECT_EQ(probe.activeWindow(), xlogo);
}

TEST_F(PinPanelEndToEnd, RestingOnThePictureLetsTheClicksThroughToTheWindow) {
    xlogo = startXlogo("400x300+200+150");
    ASSERT_NE(xlogo, 0u);
    // A second window takes the focus: a click that reaches the first one gives it back.
    const xcb_window_t other = startXlogo("300x200+700+150");
    ASSERT_NE(other, 0u);
    makeController();
    showPicture(1.0);
    ASSERT_EQ(probe.activeWindow(), other);

    // The pointer comes to rest on the picture: the panel goes behind the window and lets
    // every click through.
    const auto [x, y] = probePoint();
    output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return controller->isInteracting(); })) << "no hover came";
    EXPECT_EQ(requests, 1);
    const auto passing = inputShape();
    ASSERT_TRUE(passing);
    EXPECT_TRUE(passing->empty()) << "the panel still takes presses";
    const auto frameOfXlogo = stacking.frameOf(xlogo);
    ASSERT_TRUE(frameOfXlogo);
    ASSERT_TRUE(stackingIndex(panelWindow()));
    EXPECT_LT(*stackingIndex(panelWindow()), static_cast<std::size_t>(frameOfXlogo->second))
        << "the panel is not behind the window";
    screenshot("pin-panel-interaction.png");

    // A click there lands in the real window, which openbox then focuses.
    output("xdotool click 1");
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return probe.activeWindow() == xlogo; }))
        << "the click did not reach the window under the panel";

    // The pointer leaving the panel by more than the margin ends the interaction: the panel
    // floats over everything again and takes the pointer.
    output("xdotool mousemove_relative 600 0");
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return !controller->isInteracting(); }));
    waitWithEvents(0.3, [] { return false; });
    EXPECT_FALSE(controller->isInteracting());
    const auto taking = inputShape();
    ASSERT_TRUE(taking);
    EXPECT_FALSE(taking->empty()) << "the panel lets presses through";
    const auto order = stacking.order();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), panelWindow()) << "the panel is not in front again";
}

// How a capture fills the panel: drawn by the X server or copied (forced by the switch), with
// or without a compositing manager.
struct FillCase {
    const char* name;
    bool copied;
    bool composited;
};

void PrintTo(const FillCase& fill, std::ostream* out) { *out << fill.name; }

class PinPanelFill : public PinPanelEndToEnd, public ::testing::WithParamInterface<FillCase> {
protected:
    void SetUp() override {
        if (GetParam().copied)
            setenv(kCopySwitch, "1", 1);
        else
            unsetenv(kCopySwitch);
        PinPanelEndToEnd::SetUp();
    }
    void TearDown() override {
        if (capture) {
            bool stopped = false;
            capture->stop([&] { stopped = true; });
            waitWithEvents(kWaitSeconds, [&] { return stopped; });
        }
        if (controller) controller->stop();
        unsetenv(kCopySwitch);
    }

    // A capture of the pinned xlogo into the panel, started.
    void startCapture() {
        std::optional<platform::ShareableContentWindow> window;
        ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] {
            if (auto content = services.liveCapture->shareableContent(true, true, nullptr))
                for (const auto& candidate : *content)
                    if (candidate.windowID == xlogo) window = candidate;
            return window.has_value();
        }));
        capture = services.liveCapture->makeBackend(*window, controller->displayLayer(), profileOfPinned());
        std::optional<std::optional<platform::CaptureError>> answer;
        capture->start([&](std::optional<platform::CaptureError> error) { answer = std::move(error); });
        ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return answer.has_value(); }));
        ASSERT_FALSE(*answer) << (*answer)->message;
    }

    // A pin's panel for xlogo shown beside it, in the form the compositing manager asks for, and
    // a capture of xlogo into it started.
    void showBesideWithCapture() {
        makeController();
        ASSERT_EQ(panels->translucent(), GetParam().composited);
        pinned = pinnedXlogo();
        controller->prepare(pinned, 1.0, true);
        controller->updateFrame(besideTheWindow());
        controller->setVisible(true);
        ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelOnServer().has_value(); }));
        startCapture();
    }

    // The pinned window's size (one point is one pixel here) at 30 frames a second.
    platform::PinCaptureProfile profileOfPinned() const {
        return {static_cast<int>(pinned.bounds.width), static_cast<int>(pinned.bounds.height), 30};
    }

    platform::x11::X11PinCaptureBackend& x11Capture() {
        return dynamic_cast<platform::x11::X11PinCaptureBackend&>(*capture);
    }

    // The panel laid beside the window, at the window's size.
    arvelo::Rect besideTheWindow() const {
        return {pinned.bounds.maxX() + 40, pinned.bounds.y, pinned.bounds.width, pinned.bounds.height};
    }

    // Places of the frame (title bar, logo, background near each corner) away from the panel's
    // border, as offsets from the frame's corner.
    std::vector<std::pair<int, int>> samplePlaces() const {
        const int w = static_cast<int>(pinned.bounds.width), h = static_cast<int>(pinned.bounds.height);
        return {{w / 2, 12}, {w / 2, h / 2}, {20, h - 20}, {w - 20, h - 20}, {20, 40}, {w - 20, 40}, {w / 3, h / 2}};
    }

    // Whether the panel at `panel` shows at every sample place what the window shows there; the
    // mismatch described in `why` when not.
    bool panelMatchesWindow(const arvelo::Rect& panel, std::string& why) {
        const auto screen = e2e::screenImage();
        if (!screen) {
            why = "no screen image";
            return false;
        }
        for (const auto& [dx, dy] : samplePlaces()) {
            const Colour window =
                screen->at(static_cast<int>(pinned.bounds.x) + dx, static_cast<int>(pinned.bounds.y) + dy);
            const Colour shown = screen->at(static_cast<int>(panel.x) + dx, static_cast<int>(panel.y) + dy);
            if (!shown.near(window, 4)) {
                why = "at +" + std::to_string(dx) + "+" + std::to_string(dy) + " the window shows " + window.text() +
                      " and the panel " + shown.text();
                return false;
            }
        }
        return true;
    }

    static constexpr const char* kCopySwitch = "VOMIRA_PINS_COPY_FRAMES";
    std::shared_ptr<platform::PinCaptureBackend> capture;
};

TEST_P(PinPanelFill, ThePanelShowsTheWindowsPixelsAlsoAfterAResize) {
    const FillCase& fill = GetParam();
    if (fill.composited && std::system("command -v xcompmgr >/dev/null") != 0)
        GTEST_SKIP() << "xcompmgr is not installed";
    xlogo = startColouredXlogo("300x240+60+120");
    ASSERT_NE(xlogo, 0u);
    std::optional<ChildProcess> compositor;
    if (fill.composited) {
        compositor.emplace("xcompmgr", std::vector<std::string>{"-n"});
        ASSERT_TRUE(waitUntil(kWaitSeconds, [&] { return stacking.compositing(); })) << "xcompmgr did not start";
    }
    ASSERT_NO_FATAL_FAILURE(showBesideWithCapture());
    EXPECT_EQ(x11Capture().drawsOnServer(), !fill.copied);

    std::string why;
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelMatchesWindow(besideTheWindow(), why); })) << why;
    screenshot(std::string("pin-panel-fill-") + fill.name + ".png");

    // A larger window: its pixmap is named again and the panel follows at the new size.
    output("wmctrl -i -r " + std::to_string(xlogo) + " -e 0,60,120,360,300");
    const double smaller = pinned.bounds.width;
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return pinnedXlogo().bounds.width > smaller; }));
    // The frame holds still at its new size.
    std::optional<arvelo::Rect> lastBounds;
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] {
        const arvelo::Rect now = pinnedXlogo().bounds;
        const bool still = lastBounds && *lastBounds == now;
        lastBounds = now;
        return still;
    }));
    pinned = pinnedXlogo();
    // As a pin does: the panel over the new frame, the capture asked for the new size.
    controller->updateFrame(besideTheWindow());
    capture->applyProfile(profileOfPinned(), [](std::optional<platform::CaptureError>) {});
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelMatchesWindow(besideTheWindow(), why); })) << why;
    if (fill.copied) return;

    // Hidden, the panel is not drawn into whatever the window does; shown again, it is at once.
    controller->setVisible(false);
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return !panelOnServer(); }));
    // The capture hears of the unmap through its event thread, which a loaded machine may hold.
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return !x11Capture().drawsIntoShownPanel(); }));
    const auto drawsWhileHidden = x11Capture().drawCount();
    output("wmctrl -i -r " + std::to_string(xlogo) + " -e 0,60,120,300,240");
    waitWithEvents(1.0, [] { return false; });
    EXPECT_EQ(x11Capture().drawCount(), drawsWhileHidden);
    pinned = pinnedXlogo();
    controller->updateFrame(besideTheWindow());
    controller->setVisible(true);
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelMatchesWindow(besideTheWindow(), why); })) << why;
    EXPECT_GT(x11Capture().drawCount(), drawsWhileHidden);
}

// A compositing manager started or stopped while the capture runs: the panel's window is made
// again in the other form and the window's pixels fill the new one, drawn or copied.
TEST_P(PinPanelFill, TheNewWindowOfAPanelIsFilledWhenACompositorStartsOrStops) {
    const FillCase& fill = GetParam();
    if (std::system("command -v xcompmgr >/dev/null") != 0) GTEST_SKIP() << "xcompmgr is not installed";
    xlogo = startColouredXlogo("300x240+60+120");
    ASSERT_NE(xlogo, 0u);
    if (fill.composited) {
        xcompmgr.emplace("xcompmgr", std::vector<std::string>{"-n"});
        ASSERT_TRUE(waitUntil(kWaitSeconds, [&] { return stacking.compositing(); })) << "xcompmgr did not start";
    }
    ASSERT_NO_FATAL_FAILURE(showBesideWithCapture());
    std::string why;
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelMatchesWindow(besideTheWindow(), why); })) << why;

    for (const bool running : {!fill.composited, fill.composited}) {
        SCOPED_TRACE(running ? "xcompmgr started" : "xcompmgr stopped");
        const xcb_window_t before = panelWindow();
        ASSERT_TRUE(switchCompositor(running));
        EXPECT_NE(panelWindow(), before) << "the panel's window was not made again";
        EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelMatchesWindow(besideTheWindow(), why); })) << why;
        EXPECT_EQ(x11Capture().drawsOnServer(), !fill.copied);
    }
    screenshot(std::string("pin-panel-refill-") + fill.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Paths, PinPanelFill,
                         ::testing::Values(FillCase{"drawn", false, false}, FillCase{"copied", true, false},
                                           FillCase{"drawn-composited", false, true},
                                           FillCase{"copied-composited", true, true}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(PinPanelEndToEnd, StopTakesThePanelOffTheServer) {
    xlogo = startXlogo("400x300+200+150");
    ASSERT_NE(xlogo, 0u);
    makeController();
    showPicture(1.0);
    const xcb_window_t window = panelWindow();
    ASSERT_TRUE(stackingIndex(window));
    controller->stop();
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] {
        // No event loop runs here to delete the closed window later: it is done now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !stackingIndex(window);
    })) << "the panel's window is still there";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x ", window);
    EXPECT_EQ(output("xwininfo -root -tree").find(hex), std::string::npos);
}

// Qt asks for a panel's frame extents each time it moves: the panel answers in one round trip.
TEST_F(PinPanelEndToEnd, APanelSaysItHasNoFrame) {
    makeController();
    const platform::PanelID panel = panels->create(arvelo::Rect(100, 100, 60, 40));
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", panels->windowNumber(panel));
    std::string extents;
    EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] {
        extents = output(std::string("xprop -id ") + id + " _NET_FRAME_EXTENTS");
        return extents.find("= 0, 0, 0, 0") != std::string::npos;
    })) << extents;
    panels->close(panel);
}

// Notes where the last ConfigureNotify Qt's connection delivered for one window puts it.
class ConfigureSeen final : public QAbstractNativeEventFilter {
public:
    explicit ConfigureSeen(xcb_window_t window) : window_(window) { qApp->installNativeEventFilter(this); }
    ~ConfigureSeen() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window == window_) last = QRect(configure->x, configure->y, configure->width, configure->height);
        return false;
    }
    QRect last;

private:
    xcb_window_t window_;
};

// Qt asks the server where a moved top-level window is, one round trip for each move, as a
// window manager's frame may lie between the window and the root. A panel has none: Qt takes
// its place from the server's event. The same moves of a window that bypasses the manager and
// says it has no frame, as a panel does, but is no panel cost Qt one request more each.
TEST_F(PinPanelEndToEnd, AMovedPanelTakesItsPlaceWithoutAskingTheServer) {
    makeController();
    xcb_connection_t* qt = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    ASSERT_TRUE(qt);
    // The requests Qt sends while `window` is moved 10 times, each move taken by Qt before the next.
    constexpr int kMoves = 10;
    const auto requestsToMove = [&](QWidget* window, const std::function<void(const QRect&)>& move) {
        ConfigureSeen seen(static_cast<xcb_window_t>(window->winId()));
        const auto sync = [&] {
            const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(qt);
            free(xcb_get_input_focus_reply(qt, cookie, nullptr));
            return cookie.sequence;
        };
        const unsigned before = sync();
        for (int i = 1; i <= kMoves; ++i) {
            const QRect place(200 + 7 * i, 150 + 5 * i, 60, 40);
            move(place);
            EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return seen.last == place; })) << "move " << i;
            EXPECT_EQ(window->windowHandle()->geometry(), place);
        }
        return static_cast<int>(sync() - before - 1);
    };

    const platform::PanelID panel = panels->create(arvelo::Rect(200, 150, 60, 40));
    panels->show(panel);
    QWidget* panelWindow = panels->host(panel);
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return panelWindow->windowHandle()->isExposed(); }));
    const int panelRequests = requestsToMove(panelWindow, [&](const QRect& r) {
        panels->setFrame(panel, arvelo::Rect(r.x(), r.y(), r.width(), r.height()));
    });

    QWidget other(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    other.setAttribute(Qt::WA_ShowWithoutActivating);
    other.setGeometry(200, 150, 60, 40);
    const auto extents = xcb_intern_atom_reply(qt, xcb_intern_atom(qt, 0, 18, "_NET_FRAME_EXTENTS"), nullptr);
    ASSERT_TRUE(extents);
    const std::uint32_t none[4] = {0, 0, 0, 0};
    xcb_change_property(qt, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(other.winId()), extents->atom,
                        XCB_ATOM_CARDINAL, 32, 4, none);
    free(extents);
    other.show();
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return other.windowHandle()->isExposed(); }));
    const int otherRequests = requestsToMove(&other, [&](const QRect& r) { other.setGeometry(r); });

    EXPECT_LE(panelRequests + kMoves, otherRequests) << "panel " << panelRequests << ", other " << otherRequests;
    panels->close(panel);
}

}  // namespace
