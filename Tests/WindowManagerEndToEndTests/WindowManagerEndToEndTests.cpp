// SPDX-License-Identifier: MIT
// WindowManagerEndToEndTests.cpp: the real `arvelo` under the window manager that
// scripts/with-xvfb --wm started (openbox, xfwm4, fluxbox, icewm, i3, ...), with Xt programs
// that have a 1-pixel client border (xterm, xclock, xlogo) and a GTK program that draws its own
// title bar and shadow (gtk3-demo): the core road (arrange snugly, dock a new window, put back
// a dragged one, zoom and step out, quit with every window back exactly), three arrange-and-quit
// cycles that leave every window where xwininfo saw it first, twenty windows arranged and put
// back to the pixel twice, tabs, zoom and drops (a tab group made by a drop on a tile's middle,
// whose drop preview lets the tile show through, a tab switch, a zoom and back, a tab dropped on
// the left edge band, another drop on a tile's middle, a title-bar drop held on the bottom edge
// band, each drop docking exactly where its preview showed, quit with every window back exactly),
// a saved layout recalled after two tab groups were made by drops (the hidden tabs shown and placed
// again), title-bar double clicks shared between the manager and the arranger (never a window left
// maximised under the tiles), the manager's maximise key twice (the layout as it was), windows
// dropped at the screen's edges where metacity tiles them itself (each in the tile its preview
// showed, none left in the manager's tile, none hidden; one the manager tiled by its own key
// and dragged out of that tile docks where its preview showed), a window squeezed below its least
// size by edge drops, a recall and the dashboard's dock never left over its neighbours nor moved
// seconds later, a title-bar drop in the gap between two tiles docked where its preview showed,
// and, under
// a manager that tiles windows itself, a clear word that nothing can be arranged there.
#include "ArveloTest.h"
#include "ClientSlots.h"
#include "DropPreviewLook.h"
#include "ServerStacking.h"
#include "UserInput.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kXtPrograms = {"XTerm", "XClock", "XLogo"};
const std::string kGtkClass = "Gtk3-demo";
constexpr double kFewBeats = 20;    // seconds: start-up plus a few 0.7 s beats on a busy machine
constexpr double kStillScreen = 5;  // seconds for the screen to finish drawing
constexpr int kTolerance = 2;       // pixels
constexpr int kGap = 8;             // the arranger's default gap between tiles
const char* kManagerTiles = "The window manager keeps every window where it places it";

class WindowManagerEndToEnd : public ArveloTest {
protected:
    WindowManagerEndToEnd() : ArveloTest("arvelo-wm-e2e") {}

    void SetUp() override {
        ArveloTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        manager = environmentValue("VOMIRA_XVFB_WM");
        if (manager.empty()) manager = "openbox";
    }

    // xterm, xclock and xlogo, cascaded so that they overlap.
    void openXtPrograms() {
        session.start("/usr/bin/xterm", {"-geometry", "80x24+52+71"}, {}, session.home.path("xterm.log").string());
        session.start("/usr/bin/xclock", {"-geometry", "200x200+400+300"});
        session.start("/usr/bin/xlogo", {"-geometry", "300x300+700+150"});
    }
    // gtk3-demo when it is installed.
    bool openGtkProgram() {
        if (!fs::exists("/usr/bin/gtk3-demo")) return false;
        session.start("/usr/bin/gtk3-demo", {}, {{"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}},
                      session.home.path("gtk3-demo.log").string());
        return true;
    }

    Frames framesOf(const std::vector<std::string>& classes) { return session.probe.framesOf(classes); }
    Frames settled(const std::vector<std::string>& classes, std::size_t count) {
        return session.probe.settledFrames(
            classes, [count](const Frames& frames) { return frames.size() == count; }, kFewBeats);
    }

    // Tiled: `count` windows, each moved from where it opened (if it was open then), on screen,
    // no two overlapping.
    bool tiled(const Frames& frames, const Frames& original, std::size_t count) {
        if (frames.size() != count) return false;
        for (const auto& [window, frame] : frames) {
            if (original.count(window) && original.at(window) == frame) return false;
            if (!frame.intersects(session.probe.screen())) return false;
        }
        return !anyOverlap(frames);
    }
    // Snug: every edge of every window lies within a gap (and a pixel of rounding) of the work
    // area's edge or of another client's facing edge, so no window sits inside its tile with
    // an invisible shadow around it. Right and bottom edges may fall short by a size step
    // (xterm's character cells, at most 13 pixels).
    bool snug(const Frames& frames, std::string* why = nullptr) {
        const Frame area = session.probe.workArea();
        const auto close = [&](int a, int b) { return std::abs(a - b) <= kGap + kTolerance; };
        const auto short_ = [&](int a, int b) { return std::abs(a - b) <= kGap + kTolerance + 13; };
        Frames clients;
        for (const Client& c : session.probe.clients()) clients[c.window] = c.frame;
        for (const auto& [window, f] : frames) {
            bool left = close(f.x, area.x), right = short_(f.x + f.width, area.x + area.width);
            bool top = close(f.y, area.y), bottom = short_(f.y + f.height, area.y + area.height);
            for (const auto& [other, o] : clients) {
                if (other == window) continue;
                const bool rows = f.y < o.y + o.height && o.y < f.y + f.height;
                const bool columns = f.x < o.x + o.width && o.x < f.x + f.width;
                left = left || (rows && close(f.x, o.x + o.width));
                right = right || (rows && short_(f.x + f.width, o.x));
                top = top || (columns && close(f.y, o.y + o.height));
                bottom = bottom || (columns && short_(f.y + f.height, o.y));
            }
            if (!(left && right && top && bottom)) {
                if (why) *why = std::to_string(window) + " " + f.text() + " is not snug in work area " + area.text();
                return false;
            }
        }
        return true;
    }

    // The client's own geometry as xwininfo reports it (outer corner, inner size, border).
    std::string xwininfo(xcb_window_t window) {
        const auto file = session.home.path("xwininfo.txt");
        fs::remove(file);
        ChildProcess tool("/usr/bin/xwininfo", {"-id", std::to_string(window)}, {}, file.string());
        if (tool.waitForExit(10) != 0) return "xwininfo failed";
        std::istringstream lines(readFile(file));
        std::string line, picked;
        for (const char* key :
             {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:", "Border width:"})
            for (lines.clear(), lines.seekg(0); std::getline(lines, line);)
                if (const auto at = line.find(key); at != std::string::npos) picked += line.substr(at) + "; ";
        return picked;
    }
    std::map<xcb_window_t, std::string> xwininfoOf(const Frames& frames) {
        std::map<xcb_window_t, std::string> result;
        for (const auto& [window, frame] : frames) result[window] = xwininfo(window);
        return result;
    }

    // The client's own width and height, as xwininfo reports them.
    std::pair<int, int> clientSize(xcb_window_t window) {
        const std::string text = xwininfo(window);
        const auto number = [&](const std::string& key) {
            const auto at = text.find(key);
            return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
        };
        return {number("Width:"), number("Height:")};
    }

    bool fillsScreen(const Frame& frame) {
        const Frame area = session.probe.workArea();
        return frame.width >= area.width * 85 / 100 && frame.height >= area.height * 80 / 100;
    }

    std::string describe(const Frames& frames) {
        std::string text = "under " + manager + ", clients:\n";
        for (const Client& c : session.probe.clients())
            text += std::to_string(c.window) + " " + c.className + " " + c.frame.text() +
                    (c.hidden ? " minimised" : "") + "\n";
        return text + "frames:\n" + session.describe(frames);
    }
    // Every window but `shown` is out of sight: minimised (parked windows are, under every
    // manager) or beyond the screen but for a sliver.
    bool parkedOutOfSight(const Frames& frames, xcb_window_t shown, const Frame& screen) {
        for (const auto& [window, frame] : frames)
            if (window != shown && !outOfSight(window, frame, screen)) return false;
        return true;
    }
    // Minimised, or beyond the screen but for a sliver.
    bool outOfSight(xcb_window_t window, const Frame& frame, const Frame& screen) {
        for (const Client& c : session.probe.clients())
            if (c.window == window && c.hidden) return true;
        const int w = std::min(frame.x + frame.width, screen.width) - std::max(frame.x, 0);
        const int h = std::min(frame.y + frame.height, screen.height) - std::max(frame.y, 0);
        return w <= kTolerance || h <= kTolerance;
    }
    // The windows the X server stacks above `window` (shown clients, their frames from
    // `clients`) when together they cover the whole of its visible part `frame`; none when
    // some of it shows.
    std::optional<std::string> coveredFromAbove(Stacking& stacking, const std::vector<Client>& clients,
                                                xcb_window_t window, const Frame& frame) {
        const auto own = stacking.frameOf(window);
        if (!own) return std::nullopt;
        std::vector<Frame> showing{frame};
        std::string above;
        for (const Client& c : clients) {
            if (c.window == window || c.hidden) continue;
            const auto other = stacking.frameOf(c.window);
            if (!other || other->second <= own->second || !c.frame.intersects(frame)) continue;
            above += " " + std::to_string(c.window) + " " + c.frame.text();
            std::vector<Frame> rest;
            for (const Frame& part : showing)
                for (const Frame& piece : uncovered(part, c.frame)) rest.push_back(piece);
            showing = std::move(rest);
        }
        if (!showing.empty()) return std::nullopt;
        return above;
    }
    // The part of `frame` on the screen.
    static Frame onScreen(const Frame& frame, const Frame& screen) {
        const int left = std::max(frame.x, screen.x), top = std::max(frame.y, screen.y);
        const int right = std::min(frame.x + frame.width, screen.x + screen.width);
        const int bottom = std::min(frame.y + frame.height, screen.y + screen.height);
        return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    // What of `part` lies outside `cover`: at most four rectangles.
    static std::vector<Frame> uncovered(const Frame& part, const Frame& cover) {
        if (!part.intersects(cover)) return {part};
        const int left = std::max(part.x, cover.x), right = std::min(part.x + part.width, cover.x + cover.width);
        const int top = std::max(part.y, cover.y), bottom = std::min(part.y + part.height, cover.y + cover.height);
        std::vector<Frame> pieces;
        if (part.y < top) pieces.push_back({part.x, part.y, part.width, top - part.y});
        if (bottom < part.y + part.height)
            pieces.push_back({part.x, bottom, part.width, part.y + part.height - bottom});
        if (part.x < left) pieces.push_back({part.x, top, left - part.x, bottom - top});
        if (right < part.x + part.width) pieces.push_back({right, top, part.x + part.width - right, bottom - top});
        return pieces;
    }
    // Whether the arranger could not have `key` ("Ctrl+Alt+Down", say) because the manager holds
    // it. mutter lets the grab succeed and still keeps Control+Alt+Up/Down for itself
    // (docs/hotkeys.md).
    bool keyHeld(const std::string& key) {
        if (manager == "mutter" && (key == "Ctrl+Alt+Up" || key == "Ctrl+Alt+Down")) return true;
        return session.home.read("arvelo.log").find(key + " is held by ") != std::string::npos;
    }

    void zoomAndStepOut(const std::vector<std::string>& all, const Frames& tiles, xcb_window_t zoomed,
                        const Frame& largest);
    void maximiseAndStepOut(const std::vector<std::string>& all);

    // A press, relative moves in eight steps to (toX, toY), where the button stays down until
    // the release: the raw motion the arranger watches (the manager moves a window dragged by its
    // title bar meanwhile). The first five steps come a tenth of a second apart, the last three
    // quickly, as a hand comes to rest: the preview must still show where the pointer rests.
    // With `still`, the button is held that many seconds before the first step.
    void pressAndMove(int fromX, int fromY, int toX, int toY, double still = 0) {
        std::vector<std::string> chain{"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
        if (still > 0) chain.insert(chain.end(), {"sleep", std::to_string(still)});
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const int dx = (toX - fromX) * i / kSteps - (toX - fromX) * (i - 1) / kSteps;
            const int dy = (toY - fromY) * i / kSteps - (toY - fromY) * (i - 1) / kSteps;
            chain.insert(chain.end(), {"sleep", i <= 5 ? "0.1" : "0.01", "mousemove_relative", "--", std::to_string(dx),
                                       std::to_string(dy)});
        }
        xdotool(chain);
    }
    void release() { xdotool({"sleep", "0.3", "mouseup", "1"}); }
    // A drag and a drop with no preview to compare (where the manager takes the drop itself).
    void dragTo(int fromX, int fromY, int toX, int toY) {
        pressAndMove(fromX, fromY, toX, toY);
        release();
    }
    // The drop preview while the button is held: the large panel of arvelo's once it has held
    // still for a moment; none when none shows.
    std::optional<Frame> heldPreview(double seconds = kFewBeats) {
        return heldDropPreview(session.arvelo()->pid(), seconds);
    }
    // Each drop docks the window where its preview showed: beside a tile (or the whole layout),
    // the window's tile is the preview's rectangle (give or take a gap); into a tile as a tab,
    // the preview is that tile less 15 % on each side.
    void expectDockedWherePreviewed(xcb_window_t window, const std::optional<Frame>& preview) {
        ASSERT_TRUE(preview) << "no drop preview showed while " << window << " was held\n"
                             << describe(framesOf(kXtPrograms))
                             << readFile(session.home.displayState("layout-diagnostics.json"));
        std::optional<Tile> tile;
        const auto matches = [&] {
            tile = tileHolding(window);
            if (!tile) return false;
            const Frame& f = tile->frame;
            if (tile->windows.size() > 1) {
                const int dx = f.width * 15 / 100, dy = f.height * 15 / 100;
                return Frame{f.x + dx, f.y + dy, f.width - 2 * dx, f.height - 2 * dy}.near(*preview, kTolerance);
            }
            return f.near(*preview, kGap + kTolerance);
        };
        EXPECT_TRUE(waitUntil(kFewBeats, matches))
            << "the preview showed " << preview->text() << ", " << window << " docked in "
            << (tile ? tile->frame.text() : std::string("no tile")) << " under " << manager << "\n"
            << readFile(session.home.displayState("layout-diagnostics.json"));
    }
    // A drag to (toX, toY) and a drop there that docks `window` where the preview showed.
    void dropAndCompare(xcb_window_t window, int fromX, int fromY, int toX, int toY,
                        const std::function<void()>& whileHeld = {}, double still = 0) {
        pressAndMove(fromX, fromY, toX, toY, still);
        if (whileHeld) whileHeld();
        const auto preview = heldPreview();
        release();
        expectDockedWherePreviewed(window, preview);
    }
    // Drags a window by its title bar (10 pixels below its frame's top: inside every manager's
    // title bar, below the resize edge some keep along the frame's top) to the middle of a tile,
    // and checks that it docked where the preview showed; `whileHeld` runs before the release.
    void dropOnMiddle(xcb_window_t window, const Frame& frame, const Frame& target,
                      const std::function<void()>& whileHeld = {}) {
        dropAndCompare(window, frame.x + frame.width / 2, frame.y + 10, target.x + target.width / 2,
                       target.y + target.height / 2, whileHeld);
    }
    void dropPreviewLooksRight(const ScreenImage& under, const Frame& tile, xcb_window_t dragged,
                               const Frame& dragStart);

    // The arranger's tiles as its diagnostics report them: frame, windows (tab order), the shown one.
    struct Tile {
        Frame frame;
        std::vector<xcb_window_t> windows;
        xcb_window_t selected = 0;
    };
    static xcb_window_t windowOfKey(const std::string& key) {
        // "<pid>:<window>:<hash>"
        const auto first = key.find(':');
        const auto second = first == std::string::npos ? std::string::npos : key.find(':', first + 1);
        if (second == std::string::npos) return 0;
        return static_cast<xcb_window_t>(std::stoul(key.substr(first + 1, second - first - 1)));
    }
    std::vector<Tile> diagnosedTiles() {
        const auto report =
            nlohmann::json::parse(readFile(session.home.displayState("layout-diagnostics.json")), nullptr, false);
        std::vector<Tile> tiles;
        if (!report.is_object() || !report.contains("layouts")) return tiles;
        for (const auto& layout : report["layouts"])
            for (const auto& tile : layout["tiles"]) {
                if (tile.value("miniature", false)) continue;
                Tile t;
                double x = 0, y = 0, w = 0, h = 0;
                std::sscanf(tile.value("frame", "").c_str(), "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h);
                t.frame = {int(x), int(y), int(w), int(h)};
                for (const auto& key : tile["windows"]) t.windows.push_back(windowOfKey(key.get<std::string>()));
                t.selected = windowOfKey(tile.value("selected", ""));
                tiles.push_back(t);
            }
        return tiles;
    }
    std::optional<Tile> tileHolding(xcb_window_t window) {
        for (const Tile& tile : diagnosedTiles())
            if (std::find(tile.windows.begin(), tile.windows.end(), window) != tile.windows.end()) return tile;
        return std::nullopt;
    }
    // The middle of a window's tab in its tile's tab strip (which ends 4 pixels above the shown
    // window's frame and is at least 16 high); tabs are laid out as ChromeMetrics lays them out.
    std::pair<int, int> tabPoint(const Tile& tile, xcb_window_t window, const Frame& shown) {
        const int count = static_cast<int>(tile.windows.size());
        const int index =
            static_cast<int>(std::find(tile.windows.begin(), tile.windows.end(), window) - tile.windows.begin());
        const double share = (tile.frame.width - 8.0) / count - 4.0;
        const double width = std::min(std::max(share, 90.0), 260.0);
        return {tile.frame.x + 4 + static_cast<int>(index * (width + 4) + width / 2), shown.y - 12};
    }
    // Shown in a tab group: the window lies in the tile below its tab strip, the tile's other
    // windows out of sight.
    bool shownAsTab(xcb_window_t window, const Frame& tile, const Frames& frames) {
        if (!frames.count(window)) return false;
        const Frame& f = frames.at(window);
        return std::abs(f.x - tile.x) <= kTolerance && std::abs(f.width - tile.width) <= kGap + kTolerance + 13 &&
               f.y > tile.y + 8 && f.y < tile.y + 80;
    }
    // The window shown in `tile` stands there at `frame`: the tile's frame, below the tab strip
    // in a tab group (shownAsTab). A terminal may fall short of it by a character cell on the
    // right and at the bottom.
    bool standsIn(const Tile& tile, const Frame& frame) {
        const Frame& t = tile.frame;
        const bool columns = std::abs(frame.x - t.x) <= kTolerance && frame.width <= t.width + kTolerance &&
                             frame.width >= t.width - 13 - kTolerance;
        const int bottom = frame.y + frame.height, tileBottom = t.y + t.height;
        const bool rows =
            bottom <= tileBottom + kTolerance && bottom >= tileBottom - 13 - kTolerance &&
            (tile.windows.size() > 1 ? frame.y > t.y + 8 && frame.y < t.y + 80 : std::abs(frame.y - t.y) <= kTolerance);
        return columns && rows;
    }
    // The key that steps out to the whole layout: Ctrl+Alt+Space, or Ctrl+Alt+Up where the
    // manager holds Space (icewm).
    std::string stepOutKey() {
        const std::string log = session.home.read("arvelo.log");
        return log.find("Ctrl+Alt+Space is held by") != std::string::npos ? "ctrl+alt+Up" : "ctrl+alt+space";
    }

    void wmctrl(xcb_window_t window, const std::string& states) {
        ChildProcess tool("/usr/bin/wmctrl", {"-i", "-r", std::to_string(window), "-b", states});
        ASSERT_EQ(tool.waitForExit(10), 0) << "wmctrl failed";
    }
    int maximizedAxes(xcb_window_t window) {
        for (const Client& c : session.probe.clients())
            if (c.window == window) return c.maximizedAxes;
        return -1;
    }
    // The manager's own key that tiles the active window to the left half of the screen:
    // Super+Left under metacity and mutter. marco has none unless given one: it is given
    // Super+Left in its settings, on the session bus the manager itself runs on.
    std::string leftTileKey() {
        if (manager == "marco") {
            std::map<std::string, std::string> environment;
            std::istringstream entries(readFile("/proc/" + environmentValue("VOMIRA_XVFB_WM_PID") + "/environ"));
            for (std::string entry; std::getline(entries, entry, '\0');)
                for (const std::string name : {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME"})
                    if (entry.starts_with(name + "=")) environment[name] = entry.substr(name.size() + 1);
            ChildProcess tool("/usr/bin/gsettings",
                              {"set", "org.mate.Marco.window-keybindings", "tile-to-side-w", "<Mod4>Left"},
                              environment);
            EXPECT_EQ(tool.waitForExit(10), 0) << "marco was not given a key for its left edge tile";
        }
        return "super+Left";
    }

    std::string manager;
};

}  // namespace

TEST_F(WindowManagerEndToEnd, CoreRoadArrangesDocksPutsBackZoomsAndRestoresExactly) {
    openXtPrograms();
    std::vector<std::string> classes = kXtPrograms;
    if (openGtkProgram()) classes.push_back(kGtkClass);
    const auto original = settled(classes, classes.size());
    ASSERT_EQ(original.size(), classes.size()) << describe(original);

    // Arranged, and snug: no window keeps a gap (a shadow) inside its tile, none runs under a panel.
    ChildProcess& arvelo = session.runArvelo();
    Frames tiles = session.probe.settledFrames(
        classes, [&](const Frames& frames) { return tiled(frames, original, original.size()) && snug(frames); },
        kFewBeats);
    std::string why;
    ASSERT_TRUE(tiled(tiles, original, original.size()) && snug(tiles, &why)) << why << "\n" << describe(tiles);

    // A new window is docked.
    classes.push_back("XLogo");
    session.start("/usr/bin/xlogo", {"-geometry", "250x200+90+90"});
    const std::vector<std::string> all = classes;
    tiles = session.probe.settledFrames(
        all, [&](const Frames& frames) { return tiled(frames, {}, original.size() + 1) && snug(frames); }, kFewBeats);
    ASSERT_TRUE(tiled(tiles, {}, original.size() + 1) && snug(tiles, &why)) << why << "\n" << describe(tiles);

    // A window dragged away by its title bar is put back.
    const Frames clocks = framesOf({"XClock"});
    ASSERT_EQ(clocks.size(), 1u);
    const auto [clock, tile] = *clocks.begin();
    dragByTitleBar(tile);
    const bool moved = waitUntil(5, [&, clock = clock, tile = tile] {
        const auto now = framesOf({"XClock"});
        return now.count(clock) && now.at(clock).x >= tile.x + 30;
    });
    // Held over its own tile nothing docks; held where something does, the drop goes there.
    const auto preview = heldPreview(3);
    releaseButton();
    ASSERT_TRUE(moved) << "the drag did not move the window\n" << describe(framesOf(all));
    if (preview) expectDockedWherePreviewed(clock, preview);
    // Released over its own tile's neighbourhood, it goes back into the layout: every window
    // tiled and snug again (the drop may have docked it in another place of the layout).
    Frames frames;
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              frames = framesOf(all);
                              return tiled(frames, {}, original.size() + 1) && snug(frames);
                          }))
        << "tile " << tile.text() << "\n"
        << describe(frames);

    // Zoom onto the largest tile: it fills the display and the others are out of sight; then step out.
    tiles = session.probe.settledFrames(
        all, [&](const Frames& f) { return tiled(f, {}, original.size() + 1); }, kFewBeats);
    const auto [zoomed, largest] = *std::max_element(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) {
        return a.second.width * a.second.height < b.second.width * b.second.height;
    });
    zoomAndStepOut(all, tiles, zoomed, largest);

    maximiseAndStepOut(all);

    // Quit: every window that was open before is back exactly.
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(15), 0) << describe({});
    EXPECT_TRUE(waitUntil(5, [&] { return notBack(original, framesOf(classes)).empty(); }))
        << notBack(original, framesOf(classes)) << describe(framesOf(classes));
}

void WindowManagerEndToEnd::zoomAndStepOut(const std::vector<std::string>& all, const Frames& tiles,
                                           xcb_window_t zoomed, const Frame& largest) {
    Frames frames;
    xdotool(
        {"mousemove", std::to_string(largest.x + largest.width / 2), std::to_string(largest.y + largest.height / 2)});
    // Where the manager holds Ctrl+Alt+Down, Ctrl+Alt+Return zooms the same (docs/hotkeys.md).
    const bool downHeld = keyHeld("Ctrl+Alt+Down");
    xdotool({"key", downHeld ? "ctrl+alt+Return" : "ctrl+alt+Down"});
    const Frame screen = session.probe.screen();
    const bool zoomedIn = waitUntil(kFewBeats, [&] {
        frames = framesOf(all);
        if (!frames.count(zoomed) || !fillsScreen(frames.at(zoomed))) return false;
        return parkedOutOfSight(frames, zoomed, screen);
    });
    EXPECT_TRUE(zoomedIn) << "zoomed by " << (downHeld ? "Ctrl+Alt+Return" : "Ctrl+Alt+Down") << " under " << manager
                          << "\n"
                          << describe(frames);
    if (!zoomedIn) return;
    const auto allBack = [&] {
        frames = framesOf(all);
        for (const auto& [window, frame] : tiles)
            if (!frames.count(window) || !frames.at(window).near(frame, kTolerance)) return false;
        return true;
    };
    bool back = false;
    if (!keyHeld("Ctrl+Alt+Up")) {
        // Each step goes one level up the layout tree; a few steps reach the whole layout.
        for (int step = 0; step < 4 && !back; ++step) {
            xdotool({"key", "ctrl+alt+Up"});
            back = waitUntil(4, allBack);
        }
        EXPECT_TRUE(back) << "stepped out by Ctrl+Alt+Up\n" << describe(frames);
        return;
    }
    // The manager holds Ctrl+Alt+Up: the zoom bar's button goes back to every window.
    Stacking stacking;
    std::optional<Panel> bar;
    ASSERT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              for (const Panel& p : stacking.panelsOf(session.arvelo()->pid()))
                                  if (p.frame.height == 32 && p.frame.width > 100 && p.frame.width < 400) bar = p;
                              return bar.has_value();
                          }))
        << "no zoom bar under " << manager;
    click(bar->frame.x + bar->frame.width / 2, bar->frame.y + bar->frame.height / 2);
    EXPECT_TRUE(waitUntil(kFewBeats, allBack)) << "stepped out by the zoom bar " << bar->frame.text() << "\n"
                                               << describe(frames);
}

// A maximise (here asked by another program, as a title-bar double click or the manager's key
// would) zooms onto the window's tile and leaves it the manager's frame; un-maximising steps back
// out to the very same layout: no seam moved. One axis alone (metacity's and marco's edge tiling;
// every manager of the matrix sets the state when asked): the window goes back to its tile and
// the state is cleared.
void WindowManagerEndToEnd::maximiseAndStepOut(const std::vector<std::string>& all) {
    const Frames tiles = session.probe.settledFrames(
        all, [&](const Frames& f) { return tiled(f, {}, all.size()); }, kFewBeats);
    ASSERT_TRUE(tiled(tiles, {}, all.size())) << describe(tiles);
    const Frames clocks = framesOf({"XClock"});
    ASSERT_EQ(clocks.size(), 1u);
    const xcb_window_t clock = clocks.begin()->first;
    Frames frames;
    const auto allBack = [&] {
        frames = framesOf(all);
        for (const auto& [window, frame] : tiles)
            if (!frames.count(window) || !frames.at(window).near(frame, kTolerance)) return false;
        return maximizedAxes(clock) == 0;
    };

    wmctrl(clock, "add,maximized_vert,maximized_horz");
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              frames = framesOf(all);
                              return frames.count(clock) && fillsScreen(frames.at(clock)) &&
                                     maximizedAxes(clock) == 2 &&
                                     parkedOutOfSight(frames, clock, session.probe.screen()) &&
                                     session.home.read("arvelo.log").find("was maximised; zooming onto its tile") !=
                                         std::string::npos;
                          }))
        << "maximised: " << maximizedAxes(clock) << "\n"
        << describe(frames);
    // Held a few beats: the arranger leaves the manager's frame alone and resizes nothing.
    EXPECT_FALSE(waitUntil(3, [&] {
        frames = framesOf(all);
        return !frames.count(clock) || !fillsScreen(frames.at(clock)) || maximizedAxes(clock) != 2;
    })) << describe(frames);

    wmctrl(clock, "remove,maximized_vert,maximized_horz");
    EXPECT_TRUE(waitUntil(kFewBeats, allBack)) << "after un-maximising\n" << describe(frames);

    wmctrl(clock, "add,maximized_vert");
    // Seen as the manager sets it (the arranger undoes it only a beat or more later).
    EXPECT_TRUE(waitUntil(2, [&] { return maximizedAxes(clock) == 1; }))
        << manager << " did not maximise one axis: maximised " << maximizedAxes(clock);
    EXPECT_TRUE(waitUntil(kFewBeats, allBack))
        << "after the manager's edge tiling, maximised: " << maximizedAxes(clock) << "\n"
        << describe(frames);
}

// A tab group made by dropping a window by its title bar on the middle of another tile (its
// drop preview looked at while the window is held there), a switch to the other tab, a zoom
// onto the group and back, the hidden tab dragged out onto the left edge band, another window
// dropped on the middle of a tile, and quit: the zoom and the step out come back to the very
// same layout, and every window is back exactly where it opened.
TEST_F(WindowManagerEndToEnd, TabsZoomAndDropsLeaveEveryWindowBackExactly) {
    openXtPrograms();
    session.start("/usr/bin/xlogo", {"-geometry", "250x200+90+90"});
    const std::vector<std::string> classes = kXtPrograms;
    const auto original = settled(classes, 4);
    ASSERT_EQ(original.size(), 4u) << describe(original);
    const Frame screen = session.probe.screen();

    ChildProcess& arvelo = session.runArvelo();
    Frames frames = session.probe.settledFrames(
        classes, [&](const Frames& f) { return tiled(f, original, 4); }, kFewBeats);
    ASSERT_TRUE(tiled(frames, original, 4)) << describe(frames);

    // The clock dropped on the middle of the largest other tile: the two are tabs of that tile,
    // the clock shown.
    const xcb_window_t clock = framesOf({"XClock"}).begin()->first;
    const auto largestBut = [](const Frames& all, xcb_window_t except) {
        std::pair<xcb_window_t, Frame> best{0, {}};
        for (const auto& [window, frame] : all)
            if (window != except && frame.width * frame.height > best.second.width * best.second.height)
                best = {window, frame};
        return best;
    };
    const auto [target, targetFrame] = largestBut(frames, clock);
    // Held over the tile's middle, the clock shows the drop preview of the tile the two will
    // share: what the screen shows there now must show through (but where the clock was).
    const Frame tile = targetFrame;
    // Still within the work area only: a manager's own panel may tick (icewm's taskbar clock
    // shows seconds, its monitors graph the load).
    const auto under = steadyScreenImage(kFewBeats, session.probe.workArea());
    ASSERT_TRUE(under) << "the screen did not hold still";
    const Frame clockWas = frames.at(clock);
    // Grabbed near the left end of its title bar, the clock leaves the preview's left part clear.
    dropAndCompare(clock, clockWas.x + 60, clockWas.y + 10, tile.x + tile.width / 2, tile.y + tile.height / 2,
                   [&] { dropPreviewLooksRight(*under, tile, clock, clockWas); });
    std::optional<Tile> group;
    const auto groupShows = [&](xcb_window_t shown, xcb_window_t hidden) {
        frames = framesOf(classes);
        group = tileHolding(shown);
        return group && group->windows.size() == 2 && group->selected == shown &&
               std::find(group->windows.begin(), group->windows.end(), hidden) != group->windows.end() &&
               shownAsTab(shown, group->frame, frames) && frames.count(hidden) &&
               outOfSight(hidden, frames.at(hidden), screen);
    };
    ASSERT_TRUE(waitUntil(kFewBeats, [&, &target = target] { return groupShows(clock, target); }))
        << "a tab group of the clock and " << target << "\n"
        << describe(frames);

    // A click on the other tab shows that window in the tile and hides the clock.
    frames = session.probe.settledFrames(
        classes, [&, &target = target](const Frames&) { return groupShows(clock, target); }, kFewBeats, 1.0);
    const auto [tabX, tabY] = tabPoint(*group, target, frames.at(clock));
    xdotool({"mousemove", std::to_string(tabX), std::to_string(tabY), "click", "1"});
    ASSERT_TRUE(waitUntil(kFewBeats, [&, &target = target] { return groupShows(target, clock); }))
        << "the other tab clicked at " << tabX << ", " << tabY << "\n"
        << describe(frames);

    // Zoom onto the group and step out: the same layout as before, the clock still hidden.
    const Frames layout = session.probe.settledFrames(
        classes, [&, &target = target](const Frames&) { return groupShows(target, clock); }, kFewBeats, 1.0);
    const Frame shown = layout.at(target);
    xdotool({"mousemove", std::to_string(shown.x + shown.width / 2), std::to_string(shown.y + shown.height / 2)});
    xdotool({"key", "ctrl+alt+Return"});
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&, &target = target] {
                              frames = framesOf(classes);
                              return frames.count(target) && fillsScreen(frames.at(target)) &&
                                     parkedOutOfSight(frames, target, screen);
                          }))
        << "zoomed onto the group\n"
        << describe(frames);
    xdotool({"key", stepOutKey()});
    EXPECT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              frames = framesOf(classes);
                              for (const auto& [window, frame] : layout) {
                                  if (!frames.count(window)) return false;
                                  const bool hidden = outOfSight(window, frame, screen);
                                  if (hidden != outOfSight(window, frames.at(window), screen)) return false;
                                  if (!hidden && !frames.at(window).near(frame, kTolerance)) return false;
                              }
                              return true;
                          }))
        << "stepped back out with " << stepOutKey() << ", before the zoom:\n"
        << session.describe(layout) << "now " << describe(frames);

    // The clock's tab dragged out onto the left edge band: the clock docks on the left at the
    // whole height, the other windows beside it, the group's other window still shown.
    frames = session.probe.settledFrames(
        classes, [&, &target = target](const Frames&) { return groupShows(target, clock); }, kFewBeats, 1.0);
    ASSERT_TRUE(group) << describe(frames);
    const auto [dragX, dragY] = tabPoint(*group, clock, frames.at(target));
    const Frame area = session.probe.workArea();
    dropAndCompare(clock, dragX, dragY, area.x + 6, area.y + area.height / 2);
    const auto dockedLeft = [&] {
        frames = framesOf(classes);
        if (frames.size() != 4 || !frames.count(clock)) return false;
        const Frame& left = frames.at(clock);
        if (left.x > area.x + 20 || left.height < area.height * 8 / 10) return false;
        Frames visible;
        for (const auto& [window, frame] : frames)
            if (!outOfSight(window, frame, screen)) visible[window] = frame;
        return visible.size() == 4 && !anyOverlap(visible);
    };
    EXPECT_TRUE(waitUntil(kFewBeats, dockedLeft)) << "the tab dropped on the left edge band\n" << describe(frames);

    // Another window dropped by its title bar on the middle of the clock's tile: tabs there.
    frames = session.probe.settledFrames(
        classes, [&](const Frames&) { return dockedLeft(); }, kFewBeats, 1.0);
    xcb_window_t mover = 0;
    for (const auto& [window, frame] : framesOf({"XLogo"}))
        if (window != clock && window != target) mover = window;
    ASSERT_TRUE(mover && frames.count(clock)) << describe(frames);
    dropOnMiddle(mover, frames.at(mover), frames.at(clock));
    EXPECT_TRUE(waitUntil(kFewBeats, [&] { return groupShows(mover, clock); }))
        << mover << " dropped on the middle of the clock's tile; the group was " << target << "'s\n"
        << describe(frames);

    // The terminal dragged by its title bar and held 24 pixels above the bottom edge: below the
    // whole layout, as the preview showed while it was held (the steps before the hold crossed
    // tiles whose own sides would dock it elsewhere). The bottom, not a side: metacity and mutter
    // tile a window held at a side of the screen themselves.
    frames = session.probe.settledFrames(
        classes, [&](const Frames&) { return groupShows(mover, clock); }, kFewBeats, 1.0);
    const auto terminals = framesOf({"XTerm"});
    ASSERT_EQ(terminals.size(), 1u) << describe(frames);
    const auto [terminal, terminalFrame] = *terminals.begin();
    dropAndCompare(terminal, terminalFrame.x + terminalFrame.width / 2, terminalFrame.y + 10, area.x + area.width / 2,
                   area.y + area.height - 24);

    // Quit: every window back exactly where it opened.
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(15), 0) << describe({});
    EXPECT_TRUE(waitUntil(5, [&] { return notBack(original, framesOf(classes)).empty(); }))
        << notBack(original, framesOf(classes)) << describe(framesOf(classes));
}

// A layout saved with five windows in tiles of their own, then two tab groups made by dropping
// windows by their title bars on the middle of other tiles (the two windows behind are hidden
// tabs, minimised), then Ctrl+Alt+1: every window is back in the tile it had when the layout
// was saved, none minimised, and the log says what the recall did.
TEST_F(WindowManagerEndToEnd, ARecalledLayoutShowsAndPlacesTheWindowsThatWereHiddenTabs) {
    openXtPrograms();
    session.start("/usr/bin/xlogo", {"-geometry", "250x200+90+90"});
    session.start("/usr/bin/xclock", {"-geometry", "180x180+600+500"});
    const std::vector<std::string> classes = kXtPrograms;
    const auto original = settled(classes, 5);
    ASSERT_EQ(original.size(), 5u) << describe(original);
    const Frame screen = session.probe.screen();

    session.runArvelo();
    const Frames saved = session.probe.settledFrames(
        classes, [&](const Frames& f) { return tiled(f, original, 5); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(saved, original, 5)) << describe(saved);
    xdotool({"key", "ctrl+alt+shift+1"});
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("state-dir/saved-views.json").find("Layout 1") != std::string::npos;
    })) << session.home.read("arvelo.log");

    // Two drops by the title bar, each on the middle of another window's tile: two groups.
    Frames frames = saved;
    std::set<xcb_window_t> used;
    std::vector<xcb_window_t> hiddenTabs;
    for (int drop = 0; drop < 2; ++drop) {
        std::vector<xcb_window_t> free;
        for (const auto& [window, frame] : frames)
            if (!used.contains(window)) free.push_back(window);
        ASSERT_GE(free.size(), 2u) << describe(frames);
        const xcb_window_t mover = free[0], target = free[1];
        used.insert({mover, target});
        dropOnMiddle(mover, frames.at(mover), frames.at(target));
        ASSERT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  frames = framesOf(classes);
                                  const auto group = tileHolding(mover);
                                  return group && group->windows.size() == 2 && group->selected == mover &&
                                         frames.count(target) && outOfSight(target, frames.at(target), screen);
                              }))
            << mover << " dropped on the middle of " << target << "'s tile\n"
            << describe(frames);
        hiddenTabs.push_back(target);
        frames = session.probe.settledFrames(
            classes, [&](const Frames& f) { return f.size() == 5; }, kFewBeats, 1.0);
    }

    xdotool({"key", "ctrl+alt+1"});
    const auto minimised = [&](xcb_window_t window) {
        for (const Client& c : session.probe.clients())
            if (c.window == window) return c.hidden;
        return true;
    };
    const bool back = waitUntil(kFewBeats, [&] {
        frames = framesOf(classes);
        for (const auto& [window, frame] : saved)
            if (!frames.count(window) || !frames.at(window).near(frame, kTolerance) || minimised(window)) return false;
        return true;
    });
    EXPECT_TRUE(back) << "hidden tabs " << hiddenTabs[0] << ", " << hiddenTabs[1] << "; saved:\n"
                      << session.describe(saved) << "now " << describe(frames);
    EXPECT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("arvelo.log").find("Layout 1 recalled: 5 windows placed, 2 of them shown again.") !=
               std::string::npos;
    })) << session.home.read("arvelo.log");
}

// Double clicks on a window's title bar, four in a row: whichever of them the manager takes (a
// maximise, or an un-maximise) and whichever the arranger takes (a zoom onto the tile, or a step
// out of it, which un-maximises a window the manager maximised), after each one the screen is
// one a user can read: the windows on screen do not overlap, so a maximised window never stays
// under the tiles shown again.
TEST_F(WindowManagerEndToEnd, TitleBarDoubleClicksNeverLeaveAWindowMaximisedBehindTheLayout) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    const Frame screen = session.probe.screen();
    session.runArvelo();
    Frames frames = session.probe.settledFrames(
        kXtPrograms, [&](const Frames& f) { return tiled(f, original, 3); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(frames, original, 3)) << describe(frames);
    const xcb_window_t clock = framesOf({"XClock"}).begin()->first;
    const auto visibleApart = [&] {
        frames = framesOf(kXtPrograms);
        Frames visible;
        for (const auto& [window, frame] : frames)
            if (!outOfSight(window, frame, screen)) visible[window] = frame;
        return visible.count(clock) && !anyOverlap(visible);
    };

    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("double click " + std::to_string(round));
        ASSERT_TRUE(frames.count(clock)) << describe(frames);
        const Frame before = frames.at(clock);
        doubleClick(before.x + before.width / 2, before.y + 10);
        // Something happened: the clock took another frame (zoomed, maximised or stepped out).
        EXPECT_TRUE(waitUntil(kFewBeats,
                              [&] {
                                  frames = framesOf(kXtPrograms);
                                  return frames.count(clock) && !frames.at(clock).near(before, kTolerance);
                              }))
            << "the double click at the title bar of " << before.text() << " did nothing\n"
            << describe(frames);
        // Readable once the arranger has settled and, since it judges a manager's maximise at its
        // next beat (which a sync answer does not wait for), within a few beats after that.
        frames = session.probe.settledFrames(
            kXtPrograms, [](const Frames&) { return true; }, kFewBeats, 2.0);
        EXPECT_TRUE(waitUntil(kFewBeats, visibleApart)) << "maximised axes " << maximizedAxes(clock) << "\n"
                                                        << describe(frames) << session.home.read("arvelo.log");
        if (HasFailure()) break;
    }
}

// A title-bar double click on a window, another on the same window, then Ctrl+Alt+Space, on
// each window of four in turn: whichever of the clicks the manager takes (a maximise, an
// un-maximise) and whichever the arranger takes (a zoom onto the tile, a step back out), the
// sequence ends with the layout as it was: the same tiles holding the same windows, each window
// back in its own tile, none maximised. A manager's maximise is never read as a resize by hand.
TEST_F(WindowManagerEndToEnd, TwoTitleBarDoubleClicksAndTheStepOutKeyLeaveTheLayoutAsItWas) {
    openXtPrograms();
    session.start("/usr/bin/xcalc", {"-geometry", "+900+500"});
    std::vector<std::string> classes = kXtPrograms;
    classes.push_back("XCalc");
    const auto original = settled(classes, 4);
    ASSERT_EQ(original.size(), 4u) << describe(original);
    session.runArvelo();
    const Frames tiles = session.probe.settledFrames(
        classes, [&](const Frames& f) { return tiled(f, original, 4); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(tiles, original, 4)) << describe(tiles);
    const auto layoutTiles = diagnosedTiles();
    Frames frames;
    std::string why;
    // The same tiles holding the same windows, each window back in its own (within a character
    // cell: xfwm4 gives a terminal whole cells when it un-maximises it) and not maximised.
    const auto asBefore = [&] {
        why.clear();
        frames = framesOf(classes);
        for (const auto& [window, frame] : tiles) {
            if (!frames.count(window) || !frames.at(window).near(frame, 13))
                why += std::to_string(window) + " is not back at " + frame.text() + "\n";
            else if (maximizedAxes(window) != 0)
                why += std::to_string(window) + " is still maximised\n";
        }
        const auto now = diagnosedTiles();
        bool same = now.size() == layoutTiles.size();
        for (std::size_t i = 0; same && i < now.size(); ++i)
            same = now[i].windows == layoutTiles[i].windows && now[i].frame.near(layoutTiles[i].frame, kTolerance);
        if (!same) why += "the tiles moved or hold other windows\n";
        return why.empty();
    };

    for (const auto& [window, tile] : tiles) {
        SCOPED_TRACE("double clicks on the title bar of " + std::to_string(window));
        for (int press = 1; press <= 2; ++press) {
            frames = framesOf(classes);
            ASSERT_TRUE(frames.count(window)) << describe(frames);
            const Frame before = frames.at(window);
            // A quarter of the way along the title bar: clear of the zoom's pill in the middle.
            // The arranger may take a double click as a step out of a zoom that is not there.
            doubleClick(before.x + before.width / 4, before.y + 10);
            waitUntil(3, [&] {
                frames = framesOf(classes);
                return frames.count(window) && !frames.at(window).near(before, kTolerance);
            });
            // Settled, and past the beat at which the arranger judges a manager's maximise.
            frames = session.probe.settledFrames(
                classes, [](const Frames&) { return true; }, kFewBeats, 2.0);
            std::cout << "double click " << press << " on " << window << " under " << manager << ": maximised axes "
                      << maximizedAxes(window) << std::endl;
        }
        xdotool({"key", stepOutKey()});
        EXPECT_TRUE(waitUntil(kFewBeats, asBefore))
            << why << describe(frames) << readFile(session.home.displayState("layout-diagnostics.json"));
        if (HasFailure()) break;
    }
}

// The manager's maximise key (Alt+F10) pressed twice on a window, a few times over, each time
// at another moment after the arrangement's last placement: each maximise zooms onto the
// window's tile, and each un-maximise comes back to the very same tiles, the window in its own.
TEST_F(WindowManagerEndToEnd, TheMaximiseKeyTwiceLeavesTheLayoutAsItWas) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    session.runArvelo();
    const Frames tiles = session.probe.settledFrames(
        kXtPrograms, [&](const Frames& f) { return tiled(f, original, 3); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(tiles, original, 3)) << describe(tiles);
    const auto layoutTiles = diagnosedTiles();
    const xcb_window_t clock = framesOf({"XClock"}).begin()->first;
    const Frame tile = tiles.at(clock);
    // A click inside the clock gives it the focus the key acts on. The manager takes the key
    // for the window it last heard has the focus, which it hears from the server a moment after
    // the click (on a busy machine, after a key pressed at once): the keys wait for its word
    // that the clock is the active window.
    click(tile.x + tile.width / 2, tile.y + tile.height / 2);
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return session.probe.activeWindow() == clock; }))
        << manager << " never made the clicked clock the active window: " << session.probe.activeWindow();
    Frames frames;
    std::string why;
    const auto asBefore = [&] {
        why.clear();
        frames = framesOf(kXtPrograms);
        for (const auto& [window, frame] : tiles)
            if (!frames.count(window) || !frames.at(window).near(frame, kTolerance))
                why += std::to_string(window) + " is not back at " + frame.text() + "\n";
        const auto now = diagnosedTiles();
        bool same = now.size() == layoutTiles.size();
        for (std::size_t i = 0; same && i < now.size(); ++i) same = now[i].windows == layoutTiles[i].windows;
        if (!same) why += "the tiles hold other windows\n";
        if (maximizedAxes(clock) != 0) why += "the clock is still maximised\n";
        return why.empty();
    };
    // From at once after the last placement to well after its late check.
    for (const double pause : {0.0, 0.5, 1.0, 2.0, 2.6, 3.5}) {
        SCOPED_TRACE("Alt+F10 " + std::to_string(pause) + " s after the layout came back");
        xdotool({"sleep", std::to_string(pause), "key", "alt+F10"});
        EXPECT_TRUE(waitUntil(kFewBeats, [&] {
            frames = framesOf(kXtPrograms);
            return maximizedAxes(clock) == 2 && frames.count(clock) && fillsScreen(frames.at(clock));
        })) << describe(frames);
        xdotool({"key", "alt+F10"});
        EXPECT_TRUE(waitUntil(kFewBeats, asBefore))
            << why << describe(frames) << readFile(session.home.displayState("layout-diagnostics.json"));
        if (HasFailure()) break;
    }
}

// Windows dropped by their title bars at the left edge of the screen, twice, then one at the
// right edge, where metacity tiles a window to half of the screen itself and keeps it there
// against every request but a withdrawal (docs/x11.md): each drop docks where the arranger's
// preview showed while the window was held, and the window stands in that tile, out of the
// manager's; no window of the layout is hidden behind another (each tile's shown window has
// some part that no window the X server stacks above it covers, each other window of a tile is
// a hidden tab, out of sight); a window dragged from there onto another tile's middle shows the
// preview and docks there; so does one tiled by the manager's own key and dragged out of that
// tile at once; at the quit every window is back exactly where it opened.
TEST_F(WindowManagerEndToEnd, EdgeDropsDockWherePreviewedAndLeaveNoWindowInTheManagersTile) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    const Frame screen = session.probe.screen();
    const Frame area = session.probe.workArea();
    ChildProcess& arvelo = session.runArvelo();
    Frames frames = session.probe.settledFrames(
        kXtPrograms, [&](const Frames& f) { return tiled(f, original, 3); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(frames, original, 3)) << describe(frames);
    const xcb_window_t clock = framesOf({"XClock"}).begin()->first;
    const xcb_window_t logo = framesOf({"XLogo"}).begin()->first;
    const xcb_window_t terminal = framesOf({"XTerm"}).begin()->first;

    Stacking stacking;
    std::string why;
    // Every window in the layout, in its tile and not hidden behind another.
    const auto inTilesNoneHidden = [&] {
        why.clear();
        frames = framesOf(kXtPrograms);
        const std::vector<Client> clients = session.probe.clients();
        std::size_t arranged = 0;
        for (const Tile& tile : diagnosedTiles())
            for (const xcb_window_t window : tile.windows) {
                ++arranged;
                if (!frames.count(window)) {
                    why += std::to_string(window) + " is gone\n";
                } else if (window != tile.selected) {
                    if (!outOfSight(window, frames.at(window), screen))
                        why += std::to_string(window) + ", a hidden tab, shows at " + frames.at(window).text() + "\n";
                } else if (!standsIn(tile, frames.at(window)) || maximizedAxes(window) != 0) {
                    why += std::to_string(window) + " stands at " + frames.at(window).text() + " with " +
                           std::to_string(maximizedAxes(window)) + " maximised axes, its tile is " + tile.frame.text() +
                           "\n";
                } else if (const auto covered =
                               coveredFromAbove(stacking, clients, window, onScreen(frames.at(window), screen))) {
                    why += std::to_string(window) + " lies wholly under " + *covered + "\n";
                }
            }
        if (arranged != 3) why += std::to_string(arranged) + " windows in the layout\n";
        return why.empty();
    };

    const std::vector<std::pair<xcb_window_t, bool>> drops = {{clock, true}, {logo, true}, {terminal, false}};
    for (const auto& [dropped, left] : drops) {
        SCOPED_TRACE(std::string("dropped at the ") + (left ? "left" : "right") + " edge: " + std::to_string(dropped));
        frames = framesOf(kXtPrograms);
        ASSERT_TRUE(frames.count(dropped)) << describe(frames);
        const Frame from = frames.at(dropped);
        dropAndCompare(dropped, from.x + from.width / 2, from.y + 10, left ? area.x + 1 : area.x + area.width - 2,
                       area.y + area.height / 2);
        EXPECT_TRUE(waitUntil(kFewBeats, inTilesNoneHidden))
            << why << describe(frames) << readFile(session.home.displayState("layout-diagnostics.json"));
        frames = session.probe.settledFrames(
            kXtPrograms, [](const Frames&) { return true; }, kFewBeats, 1.0);
        if (HasFailure()) break;
    }

    // Dragged out of the tile the left edge drop gave it, onto the middle of the terminal's.
    if (!HasFailure()) {
        frames = framesOf(kXtPrograms);
        ASSERT_TRUE(frames.count(clock) && frames.count(terminal)) << describe(frames);
        dropOnMiddle(clock, frames.at(clock), frames.at(terminal));
        EXPECT_TRUE(waitUntil(kFewBeats, inTilesNoneHidden))
            << why << describe(frames) << readFile(session.home.displayState("layout-diagnostics.json"));
    }

    // The window in the top-left tile, tiled to the left half by the manager's own key and
    // dragged out of that tile at once (before the arranger takes it back into its own tile),
    // onto the middle of the rightmost tile: the manager lets it out at its size from before,
    // the preview shows where the pointer is while the button is held, and the drop lands there.
    if (!HasFailure()) {
        const std::string key = leftTileKey();
        std::vector<Tile> tiles = diagnosedTiles();
        ASSERT_GE(tiles.size(), 2u) << readFile(session.home.displayState("layout-diagnostics.json"));
        const auto byLeft = [](const Tile& a, const Tile& b) {
            return std::pair(a.frame.x, a.frame.y) < std::pair(b.frame.x, b.frame.y);
        };
        std::sort(tiles.begin(), tiles.end(), byLeft);
        const Tile from = tiles.front(), to = tiles.back();
        const xcb_window_t tiled = from.selected ? from.selected : from.windows.front();
        frames = framesOf(kXtPrograms);
        ASSERT_TRUE(frames.count(tiled)) << describe(frames);
        const Frame own = frames.at(tiled);
        click(own.x + own.width / 2, own.y + own.height / 2);
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return session.probe.activeWindow() == tiled; }))
            << manager << " never made the clicked " << tiled << " the active window";
        xdotool({"key", key});
        ASSERT_TRUE(waitUntil(kFewBeats, [&] { return maximizedAxes(tiled) == 1; }))
            << manager << " did not tile " << tiled << " to the left half with " << key << "\n"
            << describe(framesOf(kXtPrograms));
        // On the title bar both of the manager's tile and of the arranger's, whichever holds the
        // window when the press comes.
        const Frame half = framesOf(kXtPrograms).at(tiled);
        const int x = std::max(half.x, own.x) + std::min(half.width, own.width) / 2;
        // Held still a moment first, as a hand that has just pressed: the press is seen while the
        // manager still keeps the window in its tile, at the tile's size.
        dropAndCompare(tiled, x, std::max(half.y, own.y) + 10, to.frame.x + to.frame.width / 2,
                       to.frame.y + to.frame.height / 2, {}, 0.5);
        EXPECT_TRUE(waitUntil(kFewBeats, inTilesNoneHidden))
            << why << describe(frames) << readFile(session.home.displayState("layout-diagnostics.json"));
    }

    const auto quitAsked = std::chrono::steady_clock::now();
    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(15), 0) << describe({});
    std::cout << "the quit after edge tiling under " << manager << " took "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - quitAsked).count() << " s"
              << std::endl;
    EXPECT_TRUE(waitUntil(5, [&] { return notBack(original, framesOf(kXtPrograms)).empty(); }))
        << notBack(original, framesOf(kXtPrograms)) << describe(framesOf(kXtPrograms))
        << session.home.read("arvelo.log");
    for (const Client& c : session.probe.clients()) EXPECT_FALSE(c.hidden) << c.className << " " << c.frame.text();
}

// The drop preview over `tile` while a window dragged by its title bar is held there: what lies
// under it shows through, but where the window was at `dragStart` (without a compositing
// manager only the preview's frame and label box are
// painted, with one a light tint), its label reads, and it has an alpha channel exactly while
// the manager composites. What the screen shows is kept as wm-drop-preview-<manager>.png in
// the build folder.
void WindowManagerEndToEnd::dropPreviewLooksRight(const ScreenImage& under, const Frame& tile, xcb_window_t dragged,
                                                  const Frame& dragStart) {
    Stacking stacking;
    const pid_t arvelo = session.arvelo()->pid();
    std::optional<Panel> preview;
    const auto previewOverTile = [&] {
        preview.reset();
        for (const Panel& p : stacking.panelsOf(arvelo))
            if (p.frame.intersects(tile) && p.frame.width >= tile.width / 2 && p.frame.height >= tile.height / 2)
                preview = p;
        return preview.has_value();
    };
    ASSERT_TRUE(waitUntil(kFewBeats, previewOverTile)) << "no drop preview over " << tile.text() << "\n"
                                                       << describe(framesOf(kXtPrograms));
    const bool composited = stacking.compositing();
    EXPECT_EQ(preview->depth, composited ? 32 : 24)
        << "the drop preview under " << manager << (composited ? ", compositing" : ", not compositing");
    // The preview may come a moment later than the manager's frame of the dragged window, and
    // above it only once arvelo has put it back on top.
    std::string faults = "the screen did not hold still";
    const bool looksRight = waitUntil(kFewBeats, [&] {
        faults = "the preview left the tile";
        if (!previewOverTile()) return false;
        const Frame was = preview->frame;
        const auto shown = steadyScreenImage(kStillScreen, was);
        faults = shown ? "the preview left the tile" : "the screen did not hold still";
        if (!shown || !previewOverTile()) return false;
        faults = "the preview moved from " + was.text() + " to " + preview->frame.text();
        if (preview->frame != was) return false;
        const Frames now = framesOf(kXtPrograms);
        std::vector<Frame> away{dragStart};
        if (now.count(dragged)) away.push_back(now.at(dragged));
        faults = dropPreviewFaults(under, *shown, preview->frame, composited, away);
        return faults.empty();
    });
    saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/wm-drop-preview-" + manager + ".png");
    EXPECT_TRUE(looksRight) << "the drop preview " << preview->frame.text() << " under " << manager << ":\n"
                            << faults << "\n"
                            << describe(framesOf(kXtPrograms))
                            << readFile(session.home.displayState("layout-diagnostics.json"));
}

// The five programs of a desktop (xterm, xclock, xlogo, xcalc and gtk3-demo, whose least visible
// width is 382 pixels), arranged and the layout saved; then a title-bar drop at the left edge and
// another at the right edge, the layout recalled, and xlogo docked on the left of the whole
// layout by the dashboard's "Dock beside" Left button, pressed as a user presses it. Each
// squeezes some tile below its window's least size: the window is tucked away as a tab or the
// split solved again in that same apply. From each action until well past the check a few
// seconds after the last placement, no shown window lies over another for longer than an apply
// takes, none does once the arranger has settled, and none moves after that.
TEST_F(WindowManagerEndToEnd, AWindowWhoseMinimumNoLongerFitsIsTuckedOrGivenRoomAtOnce) {
    openXtPrograms();
    session.start("/usr/bin/xcalc", {"-geometry", "+900+500"});
    if (!openGtkProgram()) GTEST_SKIP() << "gtk3-demo is not installed";
    std::vector<std::string> classes = kXtPrograms;
    classes.insert(classes.end(), {"XCalc", kGtkClass});
    const auto original = settled(classes, 5);
    ASSERT_EQ(original.size(), 5u) << describe(original);
    const Frame screen = session.probe.screen();
    const Frame area = session.probe.workArea();
    const std::string dump = session.home.path("texts.txt").string();
    ChildProcess& arvelo = session.runArvelo({}, "arvelo.log", {{"ARVELO_TEXT_DUMP", dump}});
    Frames frames = session.probe.settledFrames(
        classes, [&](const Frames& f) { return tiled(f, original, 5); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(frames, original, 5)) << describe(frames);
    xdotool({"key", "ctrl+alt+shift+1"});
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("state-dir/saved-views.json").find("Layout 1") != std::string::npos;
    })) << session.home.read("arvelo.log");

    // The shown windows (hidden tabs are out of sight) that lie over one another now.
    const auto overlapping = [&](const Frames& now) {
        std::string pairs;
        for (auto a = now.begin(); a != now.end(); ++a)
            for (auto b = std::next(a); b != now.end(); ++b)
                if (a->second.intersects(b->second) && !outOfSight(a->first, a->second, screen) &&
                    !outOfSight(b->first, b->second, screen))
                    pairs += std::to_string(a->first) + " " + a->second.text() + " over " + std::to_string(b->first) +
                             " " + b->second.text() + "\n";
        return pairs;
    };
    // Looks at the windows while the arranger acts: an overlap that lasts longer than an apply
    // takes (two seconds, on a busy machine) is a window left over its neighbours; once the
    // arranger answers a sync request none may lie over another, and none moves for the few
    // seconds after (past the check that once taught a least size 3 s after the placement).
    const auto expectApartFromNowOn = [&](const std::string& action) {
        SCOPED_TRACE(action);
        std::string since, fault;
        auto overlapSince = std::chrono::steady_clock::now();
        waitUntil(6, [&] {
            const std::string now = overlapping(framesOf(classes));
            if (now.empty() || now != since) {
                since = now;
                overlapSince = std::chrono::steady_clock::now();
                return false;
            }
            if (std::chrono::steady_clock::now() - overlapSince > std::chrono::seconds(2)) fault = now;
            return !fault.empty();
        });
        EXPECT_TRUE(fault.empty()) << "for more than 2 s:\n" << fault << describe(framesOf(classes));
        EXPECT_NE(session.probe.sync(kFewBeats), SyncRequester::Answer::none) << session.home.read("arvelo.log");
        const Frames settledFrames = framesOf(classes);
        EXPECT_EQ(overlapping(settledFrames), "") << "once settled\n" << describe(settledFrames);
        std::string moved;
        waitUntil(4, [&] {
            const Frames now = framesOf(classes);
            moved = notBack(settledFrames, now, 13);
            return !moved.empty();
        });
        EXPECT_EQ(moved, "") << "moved after the arranger settled\n" << describe(framesOf(classes));
    };

    // A title-bar drop at the left edge, then one at the right edge, each held on the band.
    const xcb_window_t logo = framesOf({"XLogo"}).begin()->first;
    const xcb_window_t calculator = framesOf({"XCalc"}).begin()->first;
    for (const auto& [window, left] : {std::pair{logo, true}, std::pair{calculator, false}}) {
        frames = framesOf(classes);
        ASSERT_TRUE(frames.count(window)) << describe(frames);
        const Frame from = frames.at(window);
        dragTo(from.x + from.width / 2, from.y + 10, left ? area.x + 3 : area.x + area.width - 4,
               area.y + area.height / 2);
        expectApartFromNowOn(std::string("a drop at the ") + (left ? "left" : "right") + " edge");
    }

    // The layout recalled, then the dashboard's Dock beside Left for xlogo, with the pointer.
    xdotool({"key", "ctrl+alt+1"});
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("arvelo.log").find("Layout 1 recalled") != std::string::npos;
    })) << session.home.read("arvelo.log");
    expectApartFromNowOn("the layout recalled");
    ChildProcess& second = session.start(environmentValue("ARVELO"), {"arvelo://"}, session.home.environment(),
                                         session.home.path("second.log").string());
    EXPECT_EQ(second.waitForExit(10), 0) << session.home.read("second.log");
    // The middle of a shown button or list row of the dashboard whose text is `text` (or, for a
    // row, starts with it and a line break), as the text dump gives it, and whether the row is
    // selected; none while the dump's dashboard stands elsewhere than the X server shows it (the
    // manager places a window after it is mapped).
    struct Press {
        int x = 0, y = 0;
        bool selected = false;
    };
    const auto pressPoint = [&](const std::string& text) -> std::optional<Press> {
        std::optional<Frame> shown;
        for (const Client& c : session.probe.clients())
            if (c.title == "Vomira") shown = c.frame;
        std::istringstream lines(readFile(dump));
        bool dashboard = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("window ")) {
                Frame dumped;
                const auto at = line.find(" frame=");
                dashboard = line.starts_with("window \"Vomira\"") && at != std::string::npos && shown &&
                            std::sscanf(line.c_str() + at, " frame=%d,%d,%dx%d", &dumped.x, &dumped.y, &dumped.width,
                                        &dumped.height) == 4 &&
                            dumped.near(*shown, kTolerance);
            }
            Press press;
            int used = 0;
            if (!dashboard || std::sscanf(line.c_str(), "  press at %d,%d%n", &press.x, &press.y, &used) != 2) continue;
            std::string rest = line.substr(used);
            press.selected = rest.starts_with(", selected");
            if (press.selected) rest = rest.substr(std::string(", selected").size());
            if (rest == ": " + text || rest.starts_with(": " + text + "\\n")) return press;
        }
        return std::nullopt;
    };
    std::optional<Press> row, button;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return (row = pressPoint("xlogo")).has_value(); }))
        << "no row of xlogo in the dashboard where the X server shows it:\n"
        << readFile(dump);
    const Press clicked = *row;
    click(clicked.x, clicked.y);
    ASSERT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              row = pressPoint("xlogo");
                              button = pressPoint("Left");
                              return row && row->selected && button;
                          }))
        << "xlogo's row clicked at " << clicked.x << ", " << clicked.y
        << " is not selected with the Dock beside row shown:\n"
        << readFile(dump);
    click(button->x, button->y);
    ASSERT_TRUE(waitUntil(kFewBeats,
                          [&] {
                              frames = framesOf(classes);
                              return frames.count(logo) && frames.at(logo).x <= area.x + kGap + kTolerance &&
                                     frames.at(logo).height >= area.height * 9 / 10;
                          }))
        << "xlogo never docked on the left at the whole height\n"
        << describe(frames);
    expectApartFromNowOn("xlogo docked on the left of the whole layout from the dashboard");
    // Every window of the layout is in a tile: the shown one stands there, the others are out of sight.
    frames = framesOf(classes);
    std::size_t arranged = 0;
    for (const Tile& tile : diagnosedTiles())
        for (const xcb_window_t window : tile.windows) {
            ++arranged;
            ASSERT_TRUE(frames.count(window)) << describe(frames);
            if (window == tile.selected)
                EXPECT_FALSE(outOfSight(window, frames.at(window), screen)) << window << " " << describe(frames);
            else
                EXPECT_TRUE(outOfSight(window, frames.at(window), screen)) << window << " " << describe(frames);
        }
    EXPECT_EQ(arranged, 5u) << readFile(session.home.displayState("layout-diagnostics.json"));
    saveScreenshot(std::string(SCREENSHOT_FOLDER) + "/wm-minimum-misfit-" + manager + ".png");

    arvelo.signal(SIGTERM);
    EXPECT_EQ(arvelo.waitForExit(15), 0) << describe({});
}

// A title-bar drag held in the 8-pixel gap between two tiles, 2 pixels from one of them: the
// preview shows beside that tile, and the release docks the window there, its tile the preview
// (the gap once had no destination, and the seams moved by the whole drag).
TEST_F(WindowManagerEndToEnd, ADropInTheGapBetweenTwoTilesDocksWhereThePreviewShowed) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    session.runArvelo();
    const Frames frames = session.probe.settledFrames(
        kXtPrograms, [&](const Frames& f) { return tiled(f, original, 3); }, kFewBeats, 1.0);
    ASSERT_TRUE(tiled(frames, original, 3)) << describe(frames);
    // Two tiles side by side with the gap between them; the third window is dragged there.
    const auto tiles = diagnosedTiles();
    std::optional<std::pair<Tile, Tile>> sides;
    for (const Tile& left : tiles)
        for (const Tile& right : tiles)
            if (right.frame.x - (left.frame.x + left.frame.width) == kGap &&
                right.frame.y < left.frame.y + left.frame.height && left.frame.y < right.frame.y + right.frame.height)
                sides = {left, right};
    ASSERT_TRUE(sides) << readFile(session.home.displayState("layout-diagnostics.json"));
    const auto& [left, right] = *sides;
    xcb_window_t dragged = 0;
    for (const auto& [window, frame] : frames)
        if (window != left.selected && window != right.selected) dragged = window;
    ASSERT_TRUE(dragged) << describe(frames);
    const Frame from = frames.at(dragged);
    const int top = std::max(left.frame.y, right.frame.y);
    const int bottom = std::min(left.frame.y + left.frame.height, right.frame.y + right.frame.height);
    dropAndCompare(dragged, from.x + from.width / 2, from.y + 10, left.frame.x + left.frame.width + 2,
                   (top + bottom) / 2);
    const Frames after = session.probe.settledFrames(
        kXtPrograms, [](const Frames& f) { return f.size() == 3; }, kFewBeats, 1.0);
    EXPECT_FALSE(anyOverlap(after)) << describe(after);
}

TEST_F(WindowManagerEndToEnd, ThreeArrangeAndQuitCyclesLeaveEveryWindowExactlyWhereItWas) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    const auto exact = xwininfoOf(original);

    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::string log = "arvelo-" + std::to_string(cycle) + ".log";
        ChildProcess& arvelo = session.runArvelo({}, log);
        Frames frames;
        ASSERT_TRUE(waitUntil(kFewBeats, [&] {
            frames = framesOf(kXtPrograms);
            return tiled(frames, original, 3);
        })) << describe(frames);
        arvelo.signal(SIGTERM);
        ASSERT_EQ(arvelo.waitForExit(15), 0) << session.home.read(log);
        EXPECT_TRUE(waitUntil(5, [&] { return notBack(original, framesOf(kXtPrograms)).empty(); }))
            << notBack(original, framesOf(kXtPrograms)) << session.home.read(log);
        EXPECT_EQ(xwininfoOf(original), exact);
    }
}

// About twenty windows of the three Xt programs (seven terminals, with their character cells),
// arranged and then put back at the quit, twice: the first arrangement shows each window's
// tile, and before the second each clock and logo is made a pixel or two larger than its tile
// on one side and much smaller on the other, sizes whose restore the staged write used to end a
// pixel or two short (the side within the write tolerance). At each quit every window comes
// back exactly where xwininfo saw it, each confirmed back before the program ends (nothing is
// left in restore.json for the next start to put back).
TEST_F(WindowManagerEndToEnd, TwentyWindowsArrangedAndQuitComeBackExactly) {
    constexpr int kWindows = 20;
    for (int i = 0; i < kWindows; ++i) {
        // Five columns of four, overlapping, of assorted sizes.
        const std::string at = "+" + std::to_string(40 + (i % 5) * 330) + "+" + std::to_string(60 + (i / 5) * 220);
        const auto size = [&](int w, int h) { return std::to_string(w) + "x" + std::to_string(h) + at; };
        if (i % 3 == 0)
            session.start("/usr/bin/xterm", {"-geometry", size(40 + i, 10 + i % 7)}, {},
                          session.home.path("xterm.log").string());
        else
            session.start(i % 3 == 1 ? "/usr/bin/xclock" : "/usr/bin/xlogo",
                          {"-geometry", size(150 + 7 * i, 140 + 5 * i)});
    }
    auto original = settled(kXtPrograms, kWindows);
    ASSERT_EQ(original.size(), std::size_t(kWindows)) << describe(original);
    // Off a tile's size by these pixels (width, height), in turn: much smaller on one side, a
    // pixel or two larger on the other.
    const std::vector<std::pair<int, int>> kOff = {{-60, 2}, {1, -50}, {-40, 1}, {2, -30}};

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto exact = xwininfoOf(original);
        const std::string log = "arvelo-" + std::to_string(round) + ".log";
        ChildProcess& arvelo = session.runArvelo({}, log);
        // Arranged: every window moved from where it was, and the arrangement holds still.
        const Frames tiles = session.probe.settledFrames(
            kXtPrograms,
            [&](const Frames& now) {
                if (now.size() != std::size_t(kWindows)) return false;
                for (const auto& [window, frame] : now)
                    if (original.at(window) == frame) return false;
                return true;
            },
            kFewBeats, 2.0);
        ASSERT_FALSE(notBack(original, tiles).empty()) << describe(tiles);
        // Windows arranged a pixel or two from their own size on one side and further on the other.
        int nearTile = 0;
        for (const auto& [window, frame] : tiles) {
            const Frame& was = original.at(window);
            const int dw = std::abs(frame.width - was.width), dh = std::abs(frame.height - was.height);
            nearTile += (dw >= 1 && dw <= 2 && dh > 2) || (dh >= 1 && dh <= 2 && dw > 2);
        }
        arvelo.signal(SIGTERM);
        ASSERT_EQ(arvelo.waitForExit(15), 0) << session.home.read(log);
        const auto now = xwininfoOf(original);
        int back = 0;
        std::string differing;
        for (const auto& [window, text] : exact) {
            if (now.at(window) == text)
                ++back;
            else
                differing += std::to_string(window) + " was " + text + "\n  is " + now.at(window) + "\n";
        }
        EXPECT_EQ(back, kWindows) << "under " << manager << "\n" << differing << session.home.read(log);
        if (round == 2) {
            EXPECT_GT(nearTile, 0) << "no window was arranged a pixel or two from its own size";
        }
        EXPECT_FALSE(fs::exists(session.home.displayState("restore.json")))
            << readFile(session.home.displayState("restore.json"));
        if (round == 2) break;

        // Each clock and logo resized (where it stands) to its tile's size off by the next pair.
        std::size_t turn = 0;
        for (const Client& c : session.probe.clients()) {
            if (c.className == "XTerm" || !original.count(c.window) || !tiles.count(c.window)) continue;
            const auto [dw, dh] = kOff[turn++ % kOff.size()];
            // The client's own size differs from its frame's by the decorations.
            const Frame& frame = original.at(c.window);
            const auto [width, height] = clientSize(c.window);
            xdotool({"windowsize", std::to_string(c.window),
                     std::to_string(width + tiles.at(c.window).width - frame.width + dw),
                     std::to_string(height + tiles.at(c.window).height - frame.height + dh)});
        }
        original = session.probe.settledFrames(
            kXtPrograms, [&](const Frames& frames) { return frames.size() == std::size_t(kWindows); }, kFewBeats, 1.0);
    }
}

// A client that quits hands its X id range to the next client that connects, so a new xlogo
// started then gets the closed one's window id (and, having no _NET_WM_PID, the same stand-in
// process id): the test holds the server's other free client slots so that it does. At quit
// the new xlogo must go back where it opened, not where the closed one was.
TEST_F(WindowManagerEndToEnd, ANewClientUnderAClosedWindowsIdGoesBackToItsOwnPlace) {
    ChildProcess& first = session.start("/usr/bin/xlogo", {"-geometry", "300x300+100+100"});
    session.start("/usr/bin/xclock", {"-geometry", "200x200+650+150"});
    const auto original = settled({"XLogo", "XClock"}, 2);
    ASSERT_EQ(original.size(), 2u) << describe(original);
    xcb_window_t closedId = 0, clockId = 0;
    for (const Client& c : session.probe.clients()) (c.className == "XLogo" ? closedId : clockId) = c.window;

    // A session bus that does not answer: without one, D-Bus launches a bus for arvelo on the
    // spot, and that launcher connects to the X server as a client of its own, at a moment of
    // its own, where it can take the slot freed for the new xlogo.
    const std::map<std::string, std::string> noBusLaunch{
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.home.path("no-session-bus").string()}};
    ChildProcess& arvelo = session.runArvelo({}, "arvelo.log", noBusLaunch);
    Frames frames;
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        frames = framesOf({"XLogo", "XClock"});
        return tiled(frames, original, 2);
    })) << describe(frames);
    // The press helper that the canvas's input tap starts after the first arrangement is a
    // client of its own too: held only once it has connected.
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        const auto report =
            nlohmann::json::parse(readFile(session.home.displayState("layout-diagnostics.json")), nullptr, false);
        return report.is_object() && report.value("inputTapInstalled", false);
    })) << readFile(session.home.displayState("layout-diagnostics.json"));

    // The swap happens between two looks of the arranger: it is held while the old client goes
    // and the new one maps its window, as a busy main thread would be.
    arvelo.signal(SIGSTOP);
    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitForExit(10).has_value());
    ClientSlots heldSlots;
    Frames opened;
    const auto openedAlone = [&] {
        opened = framesOf({"XLogo"});
        return opened.size() == 1;
    };
    ASSERT_TRUE(waitUntil(kFewBeats, [&] { return framesOf({"XLogo"}).empty(); })) << "the closed xlogo is listed";
    const bool freed = heldSlots.freeFor(closedId);
    session.start("/usr/bin/xlogo", {"-geometry", "250x250+300+420"});
    const bool mapped = waitUntil(kFewBeats, openedAlone);
    arvelo.signal(SIGCONT);
    ASSERT_TRUE(freed) << "no new client was given the range of " << closedId;
    ASSERT_TRUE(mapped);
    const xcb_window_t newId = opened.begin()->first;
    ASSERT_EQ(newId, closedId) << "the new xlogo did not get the closed one's window id";
    // Docked beside the clock, then the arranger quits.
    ASSERT_TRUE(waitUntil(kFewBeats, [&] {
        frames = framesOf({"XLogo", "XClock"});
        return frames.size() == 2 && !anyOverlap(frames) && frames.at(newId) != opened.at(newId);
    })) << describe(frames);
    arvelo.signal(SIGTERM);
    ASSERT_EQ(arvelo.waitForExit(15), 0) << session.home.read("arvelo.log");
    Frames back;
    EXPECT_TRUE(waitUntil(5,
                          [&] {
                              back = framesOf({"XLogo", "XClock"});
                              return back.size() == 2 && back.at(newId) == opened.at(newId) &&
                                     back.at(clockId) == original.at(clockId);
                          }))
        << "new xlogo opened at " << opened.at(newId).text() << ", the closed one was at "
        << original.at(closedId).text() << "\n"
        << describe(back) << session.home.read("arvelo.log");
    // Every window confirmed back before the quit went through: nothing is left to recover.
    // What the arranger kept is the user's alone.
    const auto state = session.home.displayState("").parent_path();
    EXPECT_FALSE(fs::exists(state / "restore.json"));
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(fs::exists(state / "last-view.json"));
    EXPECT_EQ(fs::status(state / "last-view.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Under a manager that tiles every window itself (i3), the arranger says so instead of
// reporting windows it never moved.
TEST_F(WindowManagerEndToEnd, UnderATilingManagerTheUserIsToldNothingCanBeArranged) {
    openXtPrograms();
    const auto original = settled(kXtPrograms, 3);
    ASSERT_EQ(original.size(), 3u) << describe(original);
    session.runArvelo();
    EXPECT_TRUE(waitUntil(kFewBeats, [&] {
        return session.home.read("arvelo.log").find(kManagerTiles) != std::string::npos;
    })) << session.home.read("arvelo.log");
    const std::string log = session.home.read("arvelo.log");
    EXPECT_EQ(log.find("Applied 3 windows"), std::string::npos) << log;

    // Once told, nothing more is written: no pass is logged while windows come and beats pass.
    const auto passes = [&] {
        const std::string text = session.home.read("arvelo.log");
        std::size_t count = 0;
        for (auto at = text.find("Applied "); at != std::string::npos; at = text.find("Applied ", at + 1)) ++count;
        return count;
    };
    const std::size_t told = passes();
    session.start("/usr/bin/xlogo", {"-geometry", "250x200+90+90"});
    EXPECT_FALSE(waitUntil(6, [&] { return passes() != told; })) << session.home.read("arvelo.log");
    std::size_t said = 0;
    const std::string later = session.home.read("arvelo.log");
    for (auto at = later.find(kManagerTiles); at != std::string::npos; at = later.find(kManagerTiles, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << later;
}
