// SPDX-License-Identifier: MIT
// arvelo-arrange-timing: times, from the X server's events alone, what a program does to the
// frames of every window of a desktop when it starts and when it quits, beside the floor: a
// client that sends every window one _NET_MOVERESIZE_WINDOW to the bottom-right corner at once
// and waits for nothing. In order:
//   floor  every window sent to the corner; from the requests to the first and the last frame
//          change, until the frames hold still; then every window sent back where it was;
//   start  the program started; from its start to the first and the last frame change, until
//          the frames hold still, and to the last park (the first change of each frame hidden
//          or beyond the screen's edges at the end: what comes after it is the window manager
//          minimising, its animation);
//   quit   after a hold, SIGTERM; from it to the process's end and to the last frame change
//          (moves, maps and unmaps), and how many windows are back at their frame from before
//          the start, shown as they were.
// Frames are the root's children that hold a window of the desktop's client list when the
// tool starts; every ConfigureNotify that changes one, every map and unmap, is a change.
//
// Usage: arvelo-arrange-timing [--quiet S] [--hold S] [--limit S] [--class NAME] [--trace N] -- PROGRAM [ARGS...]
//   --quiet S   the frames hold still this long once they changed (default 1.5)
//   --hold S    seconds between the start holding still and the SIGTERM (default 3)
//   --limit S   the longest any stage is followed (default 60)
//   --class N   only windows of this WM_CLASS class (default: every client)
//   --trace N   list the last N frame changes of the start (time, frame, place and size)
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

Clock::time_point after(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

template <class T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

struct Options {
    double quiet = 1.5;
    double hold = 3;
    double limit = 60;
    std::string windowClass;
    int trace = 0;
    std::vector<std::string> command;
};

// One change: when, which frame, and what it became (unmapped: none).
struct Change {
    Clock::time_point at;
    xcb_window_t frame = 0;
    std::optional<Geometry> geometry;
};

// The changes of one stage: when each frame changed first and last.
struct Stage {
    Clock::time_point start;
    std::optional<Clock::time_point> first, last;
    std::map<xcb_window_t, Clock::time_point> firstOf;
    std::vector<Change> changes;

    void see(xcb_window_t frame, Clock::time_point at, std::optional<Geometry> geometry) {
        changes.push_back({at, frame, geometry});
        if (!first) first = at;
        last = at;
        firstOf.try_emplace(frame, at);
    }
};

struct Desktop {
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    xcb_window_t root = 0;
    int width = 0, height = 0;
    std::vector<xcb_window_t> clients;             // the windows timed
    std::map<xcb_window_t, xcb_window_t> frameOf;  // client -> its frame (a root child)
    std::map<xcb_window_t, Geometry> geometry;     // frame -> where it stands
    std::set<xcb_window_t> mapped;                 // frames mapped

    bool connect() {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
        if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr)) return false;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        return true;
    }

    std::string classOf(xcb_window_t window) const {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                                   nullptr),
            &std::free);
        if (!reply) return {};
        const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        const int split = static_cast<int>(strnlen(text, static_cast<std::size_t>(length)));
        return split + 1 < length
                   ? std::string(text + split + 1, strnlen(text + split + 1, std::size_t(length - split - 1)))
                   : std::string();
    }

    xcb_window_t topLevel(xcb_window_t window) const {
        for (int depth = 0; depth < 16; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
            if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) return window;
            window = tree->parent;
        }
        return window;
    }

    // The clients and their frames, read once.
    void load(const std::string& windowClass) {
        xcb_ewmh_get_windows_reply_t list;
        if (!xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &list, nullptr)) return;
        for (std::uint32_t i = 0; i < list.windows_len; ++i) {
            const xcb_window_t client = list.windows[i];
            if (!windowClass.empty() && classOf(client) != windowClass) continue;
            const xcb_window_t frame = topLevel(client);
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr),
                                              &std::free);
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr), &std::free);
            if (!g || !a) continue;
            clients.push_back(client);
            frameOf[client] = frame;
            geometry[frame] = {g->x, g->y, g->width, g->height};
            if (a->map_state == XCB_MAP_STATE_VIEWABLE) mapped.insert(frame);
        }
        xcb_ewmh_get_windows_reply_wipe(&list);
    }

    // Notes the event; answers whether it changed a frame timed.
    bool note(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_CONFIGURE_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                const auto it = geometry.find(e.window);
                if (e.event != root || it == geometry.end()) return false;
                const Geometry now{e.x, e.y, e.width, e.height};
                if (it->second == now) return false;
                it->second = now;
                return true;
            }
            case XCB_MAP_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                return e.event == root && geometry.contains(e.window) && mapped.insert(e.window).second;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
                return e.event == root && geometry.contains(e.window) && mapped.erase(e.window) > 0;
            }
            default:
                return false;
        }
    }

    // Follows the frames from `stage.start` until they held still for `quiet` seconds after a
    // change (and, with `waitFor`, that process ended: `ended` says when), at most `limit`
    // seconds.
    void follow(Stage& stage, double quiet, double limit, pid_t waitFor = 0,
                std::optional<Clock::time_point>* ended = nullptr) {
        const auto end = after(stage.start, limit);
        for (;;) {
            while (auto* raw = xcb_poll_for_event(c)) {
                Reply<xcb_generic_event_t> event(raw, &std::free);
                // A configure, map and unmap event all name their window at the same place.
                if (note(*event)) {
                    const xcb_window_t frame = reinterpret_cast<const xcb_map_notify_event_t&>(*event).window;
                    stage.see(frame, Clock::now(),
                              mapped.contains(frame) ? std::optional(geometry.at(frame)) : std::nullopt);
                }
            }
            const auto now = Clock::now();
            if (waitFor > 0 && ended && !*ended && waitpid(waitFor, nullptr, WNOHANG) == waitFor) *ended = now;
            const bool exited = waitFor == 0 || (ended && *ended);
            if (exited && stage.last && secondsBetween(*stage.last, now) >= quiet) return;
            if (exited && !stage.last && secondsBetween(stage.start, now) >= quiet * 4) return;
            if (now >= end || xcb_connection_has_error(c)) return;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, 5);
        }
    }

    // Whether the frame stands mostly beyond the screen's edges (parked there).
    bool parked(xcb_window_t frame) const {
        const Geometry& g = geometry.at(frame);
        const int midX = g.x + g.width / 2, midY = g.y + g.height / 2;
        return midX < 0 || midY < 0 || midX >= width || midY >= height;
    }

    void moveAll(const std::map<xcb_window_t, std::pair<int, int>>& to) {
        for (const auto& [client, place] : to)
            xcb_ewmh_request_moveresize_window(&ewmh, 0, client, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                               static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
                                                   XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y),
                                               place.first, place.second, 0, 0);
        xcb_flush(c);
    }

    // Where each client stands on the root.
    std::map<xcb_window_t, std::pair<int, int>> clientPlaces() const {
        std::map<xcb_window_t, std::pair<int, int>> places;
        for (const xcb_window_t client : clients) {
            Reply<xcb_translate_coordinates_reply_t> t(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, root, 0, 0), nullptr),
                &std::free);
            if (t) places[client] = {t->dst_x, t->dst_y};
        }
        return places;
    }
};

std::string ms(const Stage& stage, const std::optional<Clock::time_point>& at) {
    if (!at) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", secondsBetween(stage.start, *at) * 1000);
    return text;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        if (flag == "--quiet")
            o.quiet = std::atof(value);
        else if (flag == "--hold")
            o.hold = std::atof(value);
        else if (flag == "--limit")
            o.limit = std::atof(value);
        else if (flag == "--class")
            o.windowClass = value;
        else if (flag == "--trace")
            o.trace = std::atoi(value);
        else
            return std::nullopt;
    }
    for (; i < argc; ++i) o.command.emplace_back(argv[i]);
    if (o.command.empty() || o.quiet <= 0 || o.limit <= 0) return std::nullopt;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: arvelo-arrange-timing [--quiet S] [--hold S] [--limit S] [--class NAME] [--trace N] -- PROGRAM "
            "[ARGS...]\n");
        return 2;
    }
    Desktop desktop;
    if (!desktop.connect()) {
        std::fprintf(stderr, "arvelo-arrange-timing: no X server\n");
        return 1;
    }
    desktop.load(options->windowClass);
    std::printf("windows: %zu\n", desktop.clients.size());

    // The floor, and every window back where it was.
    const auto places = desktop.clientPlaces();
    std::map<xcb_window_t, std::pair<int, int>> corner;
    for (const auto& [client, place] : places) corner[client] = {desktop.width - 1, desktop.height - 1};
    Stage floor;
    floor.start = Clock::now();
    desktop.moveAll(corner);
    desktop.follow(floor, options->quiet, options->limit);
    std::printf("floor: first change %s, last %s (%d changes)\n", ms(floor, floor.first).c_str(),
                ms(floor, floor.last).c_str(), int(floor.changes.size()));
    Stage back;
    back.start = Clock::now();
    desktop.moveAll(places);
    desktop.follow(back, options->quiet, options->limit);

    // The program's start; where the frames stand now is where its quit must leave them.
    const std::map<xcb_window_t, Geometry> before = desktop.geometry;
    const std::set<xcb_window_t> shownBefore = desktop.mapped;
    std::vector<char*> arguments;
    for (const std::string& a : options->command) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    Stage start;
    start.start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::fprintf(stderr, "arvelo-arrange-timing: %s cannot be started\n", arguments[0]);
        return 1;
    }
    desktop.follow(start, options->quiet, options->limit);
    std::optional<Clock::time_point> lastPark;
    for (const auto& [frame, at] : start.firstOf)
        if (!desktop.mapped.contains(frame) || desktop.parked(frame)) lastPark = std::max(lastPark.value_or(at), at);
    std::printf("start: first change %s, last %s, last park %s (%d changes)\n", ms(start, start.first).c_str(),
                ms(start, start.last).c_str(), ms(start, lastPark).c_str(), int(start.changes.size()));

    // The last changes of the start, latest last.
    const std::size_t shown = std::min<std::size_t>(start.changes.size(), std::size_t(options->trace));
    for (std::size_t i = start.changes.size() - shown; i < start.changes.size(); ++i) {
        const Change& c = start.changes[i];
        if (c.geometry)
            std::printf("  +%8.1f ms  frame 0x%08x  %d,%d %dx%d\n", secondsBetween(start.start, c.at) * 1000, c.frame,
                        c.geometry->x, c.geometry->y, c.geometry->width, c.geometry->height);
        else
            std::printf("  +%8.1f ms  frame 0x%08x  unmapped\n", secondsBetween(start.start, c.at) * 1000, c.frame);
    }

    // The quit.
    Stage idle;
    idle.start = Clock::now();
    desktop.follow(idle, options->hold, options->hold);
    Stage quit;
    quit.start = Clock::now();
    kill(pid, SIGTERM);
    std::optional<Clock::time_point> ended;
    desktop.follow(quit, options->quiet, options->limit, pid, &ended);
    int restored = 0;
    for (const auto& [frame, geometry] : before)
        if (desktop.geometry[frame] == geometry && desktop.mapped.contains(frame) == shownBefore.contains(frame))
            ++restored;
    std::printf("quit: exit %s, last change %s (%d changes), back as they were: %d of %zu\n", ms(quit, ended).c_str(),
                ms(quit, quit.last).c_str(), int(quit.changes.size()), restored, before.size());
    if (!ended) kill(pid, SIGKILL);
    xcb_ewmh_connection_wipe(&desktop.ewmh);
    xcb_disconnect(desktop.c);
    return 0;
}
