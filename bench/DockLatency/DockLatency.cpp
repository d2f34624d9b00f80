// SPDX-License-Identifier: MIT
// arvelo-dock-latency: times what arvelo does to the frames of a desktop where it arranges
// windows, trial after trial, from the X server's events alone. Three kinds of trial:
//   open      a new window (xlogo or xterm) is opened: from the map of its window manager frame
//             to the first change of that frame (docked) and to its last change (final frame);
//   hot-key   Ctrl+Alt+Return over a tile (focus), then Ctrl+Alt+Space (show everything): from the
//             first frame change after each key to the last;
//   drop      the rightmost window is dragged by its title bar onto the left edge band and
//             released: from the first frame change after the release to the last.
// Each trial watches the frames for a few seconds; with --pid it also reads the CPU time arvelo
// used meanwhile and how often each of its threads woke (context switches), in all and by
// thread. With --peer (hot-key trials, --pid needed) each Ctrl+Alt+Return is followed, once
// Ctrl+Alt+Space showed everything again, by a peer's turn while arvelo is stopped (SIGSTOP): a
// client that sends the frames arvelo's key left, all at once, the park moves of the windows
// it hid and then their minimising (WM_CHANGE_STATE), and waits for nothing; the frames are
// put back and arvelo continued (SIGCONT) before the next trial. The key's figures and the
// peer's are timed from the key press and from the first request, to the last change of every
// frame and of the frames shown at the end.
// With --manager-pid, it also reads the CPU time the window manager used over the same trial
// (what managing the new window cost it, the yardstick of arvelo's own).
// Prints one line per trial, then the median and the maximum of each figure. With
// --trace, each trial also lists every frame change it saw (ms from the first change, the
// frame, its place and size), so a window written more than once shows by name. Frames hidden
// by the end of a trial (a parked window minimised: openbox animates its frame towards the icon
// in about ten steps) are told apart: the spread of the frames still shown at the end is
// printed beside the spread of all.
//
// Usage: arvelo-dock-latency [--mode open|hot-key|drop] [--open PROGRAM] [--trials N]
//                            [--settle SECONDS] [--watch SECONDS] [--pid PID] [--manager-pid PID]
//                            [--trace] [--peer]
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

struct Options {
    std::string mode = "open";
    std::string program = "xlogo";
    int trials = 30;
    double settle = 2.0;
    double watch = 4.0;
    pid_t pid = 0;
    pid_t managerPid = 0;
    bool trace = false;
    bool peer = false;
};

// What a process used so far: the CPU time of its threads in milliseconds
// (/proc/<pid>/task/<tid>/schedstat, nanoseconds), and how often each thread was switched out
// (voluntary and involuntary context switches of /proc/<pid>/task/<tid>/status: each wake-up
// of a thread that slept ends in one), by thread name. Absent without a process to read.
struct Usage {
    double cpu = 0;
    std::map<std::string, long> switches;
    std::map<std::string, double> cpuByThread;  // ms
};

std::optional<Usage> usageOf(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(tasks.c_str()), &closedir);
    if (!dir) return std::nullopt;
    Usage usage;
    double nanoseconds = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream schedstat(task + "/schedstat");
        double running = 0;
        if (schedstat >> running) nanoseconds += running;
        std::ifstream comm(task + "/comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream status(task + "/status");
        long switches = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::atol(line.c_str() + line.find(':') + 1);
        usage.switches[name] += switches;
        usage.cpuByThread[name] += running / 1e6;
    }
    usage.cpu = nanoseconds / 1e6;
    return usage;
}

using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

// The desktop as the X server's events describe it: the root's children, where they are and
// which are mapped (window manager frames; override-redirect windows are left out).
struct Desktop {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    int width = 0, height = 0;
    std::map<xcb_window_t, Geometry> geometry;
    std::set<xcb_window_t> mapped;

    // Reads the root's children once; events keep the picture from then on.
    void load() {
        std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> g(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
            if (!attributes || !g) continue;
            geometry[w] = {g->x, g->y, g->width, g->height};
            if (attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect) mapped.insert(w);
        }
    }

    // Waits for the next event until the deadline; null when none came. The caller notes it.
    Event next(Clock::time_point deadline) {
        for (;;) {
            if (auto* event = xcb_poll_for_event(c)) return Event(event, &std::free);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(c)) return Event(nullptr, &std::free);
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
    }

    // The frame whose place or size the event changes (a mapped frame); absent for any other
    // event. Asked before the event is noted.
    std::optional<xcb_window_t> frameChange(const xcb_generic_event_t& event) const {
        if ((event.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return std::nullopt;
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.event != root || e.override_redirect || !mapped.contains(e.window)) return std::nullopt;
        const auto was = geometry.find(e.window);
        if (was != geometry.end() && was->second == Geometry{e.x, e.y, e.width, e.height}) return std::nullopt;
        return e.window;
    }

    void note(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
                if (e.parent == root) geometry[e.window] = {e.x, e.y, e.width, e.height};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                if (e.event == root) geometry[e.window] = {e.x, e.y, e.width, e.height};
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                if (e.event == root && !e.override_redirect) mapped.insert(e.window);
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
                if (e.event == root) mapped.erase(e.window);
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
                geometry.erase(e.window);
                mapped.erase(e.window);
                break;
            }
            default:
                break;
        }
    }

    void drain(double seconds) {
        const auto until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (auto event = next(until)) note(*event);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, void (*)(void*)> reply(
            xcb_get_keyboard_mapping_reply(
                c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr),
            &std::free);
        if (!reply) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int k = 0; k < count; ++k)
            for (int j = 0; j < reply->keysyms_per_keycode; ++j)
                if (syms[k * reply->keysyms_per_keycode + j] == keysym)
                    return static_cast<xcb_keycode_t>(setup->min_keycode + k);
        return 0;
    }

    // A key, button or motion through XTest; a motion with `relative` moves by (x, y).
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root : xcb_window_t{XCB_WINDOW_NONE}, x, y, 0);
        xcb_flush(c);
    }

    // The mapped frame that reaches furthest right; small ones (a tray) left out.
    std::optional<xcb_window_t> rightmost() const {
        std::optional<xcb_window_t> best;
        int reach = -1;
        for (const xcb_window_t w : mapped) {
            const Geometry& g = geometry.at(w);
            if (g.width < kSmallestFrame || g.height < kSmallestFrame || g.x >= width) continue;
            if (g.x + g.width / 2 > reach) {
                reach = g.x + g.width / 2;
                best = w;
            }
        }
        return best;
    }

    static constexpr int kSmallestFrame = 60;
};

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// One frame change: when, which frame, and where it went.
struct Change {
    Clock::time_point at;
    xcb_window_t frame = 0;
    Geometry geometry;
};

// The frame changes seen from a start (a map, a key, a release) on.
struct Watch {
    Clock::time_point start;
    std::optional<xcb_window_t> subject;  // the new window's frame, in open trials
    std::optional<Clock::time_point> firstSubject, lastSubject, firstAny, lastAny;
    std::optional<Usage> usageAtStart;
    std::optional<Usage> managerAtStart;
    std::vector<Change> changes;

    void see(xcb_window_t frame, Clock::time_point at, const Geometry& geometry) {
        changes.push_back({at, frame, geometry});
        if (!firstAny) firstAny = at;
        lastAny = at;
        if (subject && frame == *subject) {
            if (!firstSubject) firstSubject = at;
            lastSubject = at;
        }
    }

    // Follows the frames until `end`.
    void follow(Desktop& desktop, Clock::time_point end) {
        while (auto event = desktop.next(end)) {
            if (const auto frame = desktop.frameChange(*event)) {
                const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(*event);
                see(*frame, Clock::now(), {e.x, e.y, e.width, e.height});
            }
            desktop.note(*event);
        }
    }

    std::optional<double> since(const std::optional<Clock::time_point>& at) const {
        if (!at) return std::nullopt;
        return millisecondsBetween(start, *at);
    }
};

// One trial's figures; absent where the trial saw nothing.
struct Outcome {
    std::optional<double> first;        // ms from the start to the first change (open: of the new window)
    std::optional<double> last;         // ms from the start to the last change (open: of the new window)
    std::optional<double> spread;       // ms from the first change of any frame to the last
    std::optional<double> shownSpread;  // the same over the frames still shown at the end
    std::optional<double> lastShown;    // ms from the start to the last change of a frame shown at the end
    std::optional<double> cpu;          // ms of arvelo's CPU over the trial
    std::optional<double> managerCpu;   // ms of the window manager's CPU over the trial
    std::optional<double> wakes;        // context switches of arvelo's threads over the trial
    std::map<std::string, long> wakesByThread;
    std::map<std::string, double> cpuByThread;  // ms
    std::vector<Change> changes;                // every frame change, in order
};

Outcome outcomeOf(const Watch& watch, bool bySubject, pid_t pid, pid_t managerPid,
                  const std::set<xcb_window_t>& shownAtEnd) {
    Outcome o;
    const auto manager = usageOf(managerPid);
    if (manager && watch.managerAtStart) o.managerCpu = manager->cpu - watch.managerAtStart->cpu;
    std::optional<Clock::time_point> firstShown, lastShown;
    for (const Change& change : watch.changes) {
        if (!shownAtEnd.contains(change.frame)) continue;
        if (!firstShown) firstShown = change.at;
        lastShown = change.at;
    }
    if (firstShown && lastShown) o.shownSpread = millisecondsBetween(*firstShown, *lastShown);
    o.lastShown = watch.since(lastShown);
    o.first = watch.since(bySubject ? watch.firstSubject : watch.firstAny);
    o.last = watch.since(bySubject ? watch.lastSubject : watch.lastAny);
    if (watch.firstAny && watch.lastAny) o.spread = millisecondsBetween(*watch.firstAny, *watch.lastAny);
    const auto now = usageOf(pid);
    if (now && watch.usageAtStart) {
        o.cpu = now->cpu - watch.usageAtStart->cpu;
        long wakes = 0;
        for (const auto& [name, count] : now->switches) {
            const auto before = watch.usageAtStart->switches.find(name);
            const long since = count - (before == watch.usageAtStart->switches.end() ? 0 : before->second);
            if (since <= 0) continue;
            o.wakesByThread[name] = since;
            wakes += since;
        }
        for (const auto& [name, ms] : now->cpuByThread) {
            const auto before = watch.usageAtStart->cpuByThread.find(name);
            const double since = ms - (before == watch.usageAtStart->cpuByThread.end() ? 0 : before->second);
            if (since > 0) o.cpuByThread[name] = since;
        }
        o.wakes = static_cast<double>(wakes);
    }
    o.changes = watch.changes;
    return o;
}

pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

Clock::time_point after(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Opens a window and follows it from the map of its frame.
std::optional<Outcome> openTrial(Desktop& desktop, const Options& options, int number) {
    const std::string place =
        "+" + std::to_string(100 + (number % 5) * 37) + "+" + std::to_string(80 + (number % 3) * 29);
    const bool terminal = options.program == "xterm";
    const pid_t pid = spawn({options.program, "-geometry", (terminal ? "80x24" : "240x240") + place});
    if (!pid) return std::nullopt;
    Watch watch;
    watch.usageAtStart = usageOf(options.pid);
    watch.managerAtStart = usageOf(options.managerPid);
    const auto deadline = after(Clock::now(), 10);
    while (!watch.subject) {
        auto event = desktop.next(deadline);
        if (!event) break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(*event);
            if (e.event == desktop.root && !e.override_redirect) {
                watch.subject = e.window;
                watch.start = Clock::now();
            }
        }
        desktop.note(*event);
    }
    std::optional<Outcome> outcome;
    if (watch.subject) {
        watch.follow(desktop, after(watch.start, options.watch));
        outcome = outcomeOf(watch, true, options.pid, options.managerPid, desktop.mapped);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return outcome;
}

void pressKeys(Desktop& desktop, const std::vector<xcb_keycode_t>& keys) {
    for (const xcb_keycode_t key : keys) desktop.fake(XCB_KEY_PRESS, key);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) desktop.fake(XCB_KEY_RELEASE, *it);
}

// Presses the keys and follows the frames they change.
Outcome keyTrial(Desktop& desktop, const Options& options, const std::vector<xcb_keycode_t>& keys) {
    Watch watch;
    watch.usageAtStart = usageOf(options.pid);
    watch.managerAtStart = usageOf(options.managerPid);
    watch.start = Clock::now();
    pressKeys(desktop, keys);
    watch.follow(desktop, after(watch.start, options.watch));
    return outcomeOf(watch, false, options.pid, options.managerPid, desktop.mapped);
}

// Drags the rightmost window by its title bar onto the left edge band, and follows the frames
// from the release.
std::optional<Outcome> dropTrial(Desktop& desktop, const Options& options) {
    const auto frame = desktop.rightmost();
    if (!frame) return std::nullopt;
    const Geometry g = desktop.geometry.at(*frame);
    int x = g.x + g.width / 2, y = g.y + 8;
    desktop.fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    pause(0.1);
    desktop.fake(XCB_BUTTON_PRESS, 1);
    pause(0.05);
    // Relative steps, so every one is a raw motion the arranger's drag sees.
    const int targetX = 10, targetY = desktop.height / 2;
    constexpr int kSteps = 40;
    for (int i = 1; i <= kSteps; ++i) {
        const int nx = x + (targetX - x) / (kSteps - i + 1), ny = y + (targetY - y) / (kSteps - i + 1);
        desktop.fake(XCB_MOTION_NOTIFY, 1, static_cast<std::int16_t>(nx - x), static_cast<std::int16_t>(ny - y));
        x = nx;
        y = ny;
        pause(0.01);
    }
    // A few small moves in the band, so a look at the pointer finds it there.
    for (int i = 0; i < 10; ++i) {
        desktop.fake(XCB_MOTION_NOTIFY, 1, 0, static_cast<std::int16_t>(i % 2 ? -1 : 1));
        pause(0.05);
    }
    desktop.drain(0);
    Watch watch;
    watch.usageAtStart = usageOf(options.pid);
    watch.managerAtStart = usageOf(options.managerPid);
    watch.start = Clock::now();
    desktop.fake(XCB_BUTTON_RELEASE, 1);
    watch.follow(desktop, after(watch.start, options.watch));
    return outcomeOf(watch, false, options.pid, options.managerPid, desktop.mapped);
}

// The peer: a client that sends the frames a key trial left, the park moves of the windows it
// hid and their minimising, all at once, waiting for nothing; then puts every frame back.
class Peer {
public:
    explicit Peer(Desktop& desktop)
        : desktop_(desktop),
          moveResize_(atom("_NET_MOVERESIZE_WINDOW")),
          changeState_(atom("WM_CHANGE_STATE")),
          wmState_(atom("WM_STATE")) {}

    // The peer's turn after a key trial whose changes are `key` and which left `shownAtEnd`
    // mapped; arvelo (`pid`) stopped meanwhile. Absent when a frame's client cannot be found.
    std::optional<Outcome> turn(const Options& options, const Outcome& key, const std::set<xcb_window_t>& shownAtEnd) {
        kill(options.pid, SIGSTOP);
        desktop_.drain(0.2);
        struct Subject {
            xcb_window_t client = 0;
            Inset inset;
            Geometry back;    // where the frame stands now
            Geometry target;  // where the key left it (shown) or parked it (hidden)
            bool hidden = false;
        };
        std::map<xcb_window_t, Subject> subjects;
        for (const Change& change : key.changes) {
            auto [it, added] = subjects.try_emplace(change.frame);
            Subject& subject = it->second;
            if (added) {
                const auto client = clientOf(change.frame);
                const auto inset = client ? insetOf(change.frame, *client) : std::nullopt;
                if (!inset || !desktop_.geometry.contains(change.frame)) {
                    kill(options.pid, SIGCONT);
                    return std::nullopt;
                }
                subject = {*client, *inset, desktop_.geometry.at(change.frame), change.geometry,
                           !shownAtEnd.contains(change.frame)};
            } else if (!subject.hidden) {
                subject.target = change.geometry;  // a shown frame: its last change
            }
        }
        Watch watch;
        watch.start = Clock::now();
        for (const bool hidden : {false, true})
            for (const auto& [frame, subject] : subjects)
                if (subject.hidden == hidden) moveResize(subject.client, subject.target, subject.inset);
        for (const auto& [frame, subject] : subjects)
            if (subject.hidden) iconify(subject.client);
        xcb_flush(desktop_.c);
        watch.follow(desktop_, after(watch.start, options.watch));
        Outcome outcome = outcomeOf(watch, false, 0, 0, desktop_.mapped);
        // Every frame back, shown, as it stood.
        for (const auto& [frame, subject] : subjects)
            if (subject.hidden) xcb_map_window(desktop_.c, subject.client);
        for (const auto& [frame, subject] : subjects) moveResize(subject.client, subject.back, subject.inset);
        xcb_flush(desktop_.c);
        desktop_.drain(options.settle);
        kill(options.pid, SIGCONT);
        return outcome;
    }

private:
    // Where the client stands inside its frame, and how much larger the frame is.
    struct Inset {
        int left = 0, top = 0, width = 0, height = 0;
    };

    xcb_atom_t atom(const char* name) const {
        std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
            xcb_intern_atom_reply(desktop_.c,
                                  xcb_intern_atom(desktop_.c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The window with WM_STATE at or below the frame (the client), a few levels down.
    std::optional<xcb_window_t> clientOf(xcb_window_t window, int depth = 3) const {
        std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> state(
            xcb_get_property_reply(desktop_.c, xcb_get_property(desktop_.c, 0, window, wmState_, XCB_ATOM_ANY, 0, 1),
                                   nullptr),
            &std::free);
        if (state && state->type != XCB_ATOM_NONE) return window;
        if (depth == 0) return std::nullopt;
        std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
            xcb_query_tree_reply(desktop_.c, xcb_query_tree(desktop_.c, window), nullptr), &std::free);
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (const auto client = clientOf(children[i], depth - 1)) return client;
        return std::nullopt;
    }

    std::optional<Inset> insetOf(xcb_window_t frame, xcb_window_t client) const {
        using Geo = std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)>;
        Geo f(xcb_get_geometry_reply(desktop_.c, xcb_get_geometry(desktop_.c, frame), nullptr), &std::free);
        Geo w(xcb_get_geometry_reply(desktop_.c, xcb_get_geometry(desktop_.c, client), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void*)> at(
            xcb_translate_coordinates_reply(desktop_.c, xcb_translate_coordinates(desktop_.c, client, frame, 0, 0),
                                            nullptr),
            &std::free);
        if (!f || !w || !at) return std::nullopt;
        return Inset{at->dst_x + f->border_width, at->dst_y + f->border_width, f->width - w->width,
                     f->height - w->height};
    }

    void send(xcb_window_t client, xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = client;
        message.type = type;
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(desktop_.c, 0, desktop_.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    // _NET_MOVERESIZE_WINDOW of the client to where it stands in `frame` (static gravity, x, y,
    // width and height given, from a pager-like source).
    void moveResize(xcb_window_t client, const Geometry& frame, const Inset& inset) {
        constexpr std::uint32_t kStaticGravity = 10, kAllFields = 0xf << 8, kOtherSource = 2 << 12;
        send(client, moveResize_,
             {kStaticGravity | kAllFields | kOtherSource, static_cast<std::uint32_t>(frame.x + inset.left),
              static_cast<std::uint32_t>(frame.y + inset.top),
              static_cast<std::uint32_t>(std::max(1, frame.width - inset.width)),
              static_cast<std::uint32_t>(std::max(1, frame.height - inset.height))});
    }

    void iconify(xcb_window_t client) {
        constexpr std::uint32_t kIconicState = 3;
        send(client, changeState_, {kIconicState, 0, 0, 0, 0});
    }

    Desktop& desktop_;
    xcb_atom_t moveResize_, changeState_, wmState_;
};

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void summarise(const char* what, const std::vector<Outcome>& outcomes, std::optional<double> Outcome::*field,
               const char* unit = "ms") {
    std::vector<double> values;
    for (const Outcome& o : outcomes)
        if (o.*field) values.push_back(*(o.*field));
    if (values.empty()) {
        std::printf("%s: none\n", what);
        return;
    }
    const std::size_t n = values.size();
    double sum = 0;
    for (const double v : values) sum += v;
    std::printf("%s over %zu trials: median %.1f %s, mean %.1f %s, maximum %.1f %s\n", what, n, medianOf(values), unit,
                sum / static_cast<double>(n), unit, *std::max_element(values.begin(), values.end()), unit);
}

// One line of the median of a per-thread figure over the trials (0 in a trial where the thread
// did not count), thread by thread.
template <class T>
void printMediansByThread(const char* what, const std::vector<Outcome>& outcomes, const std::set<std::string>& names,
                          std::map<std::string, T> Outcome::*field, int decimals, const char* unit) {
    std::string line;
    for (const std::string& name : names) {
        std::vector<double> values;
        for (const Outcome& o : outcomes) {
            const auto it = (o.*field).find(name);
            values.push_back(it == (o.*field).end() ? 0.0 : static_cast<double>(it->second));
        }
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s%s %.*f%s", line.empty() ? "" : ", ", name.c_str(), decimals,
                      medianOf(values), unit);
        line += buffer;
    }
    if (!line.empty()) std::printf("  %s: %s\n", what, line.c_str());
}

// The median wake-ups and CPU time of each of arvelo's threads over the trials.
void summariseWakes(const char* what, const std::vector<Outcome>& outcomes) {
    summarise(what, outcomes, &Outcome::wakes, "wake-ups");
    std::set<std::string> names;
    for (const Outcome& o : outcomes) {
        for (const auto& [name, count] : o.wakesByThread) names.insert(name);
        for (const auto& [name, ms] : o.cpuByThread) names.insert(name);
    }
    printMediansByThread("median by thread", outcomes, names, &Outcome::wakesByThread, 1, "");
    printMediansByThread("median CPU by thread", outcomes, names, &Outcome::cpuByThread, 2, " ms");
}

std::string text(const std::optional<double>& value) {
    if (!value) return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f ms", *value);
    return buffer;
}

void printTrial(const char* label, int number, const Outcome& o, bool trace, const std::set<xcb_window_t>& shownAtEnd) {
    std::string wakes = o.wakes ? std::to_string(static_cast<long>(*o.wakes)) : "-";
    if (!o.wakesByThread.empty()) {
        wakes += " (";
        for (const auto& [name, count] : o.wakesByThread)
            wakes += (wakes.back() == '(' ? "" : ", ") + name + " " + std::to_string(count);
        wakes += ")";
    }
    std::printf(
        "trial %d %s: first %s, last %s, first to last change %s (frames shown at the end: %s), cpu %s, wakes %s\n",
        number, label, text(o.first).c_str(), text(o.last).c_str(), text(o.spread).c_str(), text(o.shownSpread).c_str(),
        text(o.cpu).c_str(), wakes.c_str());
    if (trace && !o.changes.empty()) {
        // Each change, and how many times its frame had changed in this trial by then.
        std::map<xcb_window_t, int> seen;
        for (const Change& change : o.changes)
            std::printf("  +%7.1f ms  frame 0x%08x  %d,%d %dx%d  (change %d of this frame%s)\n",
                        millisecondsBetween(o.changes.front().at, change.at), change.frame, change.geometry.x,
                        change.geometry.y, change.geometry.width, change.geometry.height, ++seen[change.frame],
                        shownAtEnd.contains(change.frame) ? "" : ", hidden by the end");
    }
    std::fflush(stdout);
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--trace") {
            o.trace = true;
            continue;
        }
        if (flag == "--peer") {
            o.peer = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        if (flag == "--mode")
            o.mode = value;
        else if (flag == "--open")
            o.program = value;
        else if (flag == "--trials")
            o.trials = std::atoi(value);
        else if (flag == "--settle")
            o.settle = std::atof(value);
        else if (flag == "--watch")
            o.watch = std::atof(value);
        else if (flag == "--pid")
            o.pid = static_cast<pid_t>(std::atoi(value));
        else if (flag == "--manager-pid")
            o.managerPid = static_cast<pid_t>(std::atoi(value));
        else
            return std::nullopt;
    }
    if (o.trials <= 0 || o.watch <= 0 || (o.mode != "open" && o.mode != "hot-key" && o.mode != "drop"))
        return std::nullopt;
    if (o.peer && (o.mode != "hot-key" || o.pid <= 0)) return std::nullopt;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: arvelo-dock-latency [--mode open|hot-key|drop] [--open PROGRAM] [--trials N] "
                     "[--settle SECONDS] [--watch SECONDS] [--pid PID] [--manager-pid PID] [--trace] [--peer]\n");
        return 2;
    }
    Desktop desktop;
    desktop.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(desktop.c)) {
        std::fprintf(stderr, "arvelo-dock-latency: no X server\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(desktop.c)).data;
    desktop.root = screen->root;
    desktop.width = screen->width_in_pixels;
    desktop.height = screen->height_in_pixels;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(desktop.c, desktop.root, XCB_CW_EVENT_MASK, &mask);
    desktop.load();
    xcb_flush(desktop.c);

    // Keysyms: Control_L, Alt_L, space, Return.
    const xcb_keycode_t control = desktop.keycode(0xffe3), alt = desktop.keycode(0xffe9), space = desktop.keycode(0x20),
                        enter = desktop.keycode(0xff0d);

    std::vector<Outcome> outcomes, showing, peers;
    Peer peer(desktop);
    int missed = 0;
    for (int i = 1; i <= options->trials; ++i) {
        desktop.drain(options->settle);
        if (options->mode == "open") {
            const auto outcome = openTrial(desktop, *options, i);
            if (!outcome || !outcome->first) ++missed;
            if (outcome) {
                outcomes.push_back(*outcome);
                printTrial("map", i, *outcome, options->trace, desktop.mapped);
            } else {
                std::printf("trial %d: no window mapped within 10 s\n", i);
            }
        } else if (options->mode == "hot-key") {
            // Focus the tile under the pointer (the middle of the screen), then show everything.
            desktop.fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(desktop.width / 2),
                         static_cast<std::int16_t>(desktop.height / 2));
            const Outcome focus = keyTrial(desktop, *options, {control, alt, enter});
            printTrial("Ctrl+Alt+Return", i, focus, options->trace, desktop.mapped);
            const std::set<xcb_window_t> shownAfterFocus = desktop.mapped;
            desktop.drain(options->settle);
            const Outcome all = keyTrial(desktop, *options, {control, alt, space});
            printTrial("Ctrl+Alt+Space", i, all, options->trace, desktop.mapped);
            outcomes.push_back(focus);
            showing.push_back(all);
            if (options->peer) {
                desktop.drain(options->settle);
                if (const auto turn = peer.turn(*options, focus, shownAfterFocus)) {
                    printTrial("peer of Ctrl+Alt+Return", i, *turn, options->trace, shownAfterFocus);
                    peers.push_back(*turn);
                } else {
                    std::printf("trial %d: the peer found no client for a frame\n", i);
                }
            }
        } else {
            const auto outcome = dropTrial(desktop, *options);
            if (!outcome || !outcome->first) ++missed;
            if (outcome) {
                outcomes.push_back(*outcome);
                printTrial("drop", i, *outcome, options->trace, desktop.mapped);
            }
        }
    }
    if (options->mode == "open") {
        summarise("map to docked", outcomes, &Outcome::first);
        summarise("map to final frame", outcomes, &Outcome::last);
        summarise("first to last frame change", outcomes, &Outcome::spread);
        summarise("arvelo CPU per docking", outcomes, &Outcome::cpu);
        summarise("window manager CPU per docking", outcomes, &Outcome::managerCpu);
        summariseWakes("arvelo wake-ups per docking", outcomes);
        std::printf("not docked: %d\n", missed);
    } else if (options->mode == "hot-key") {
        summarise("Ctrl+Alt+Return: key to last frame change", outcomes, &Outcome::last);
        summarise("Ctrl+Alt+Return: key to last change of a frame shown at the end", outcomes, &Outcome::lastShown);
        if (options->peer) {
            summarise("peer: requests to last frame change", peers, &Outcome::last);
            summarise("peer: requests to last change of a frame shown at the end", peers, &Outcome::lastShown);
            summarise("peer: first to last frame change", peers, &Outcome::spread);
        }
        summarise("Ctrl+Alt+Return: first to last frame change", outcomes, &Outcome::spread);
        summarise("Ctrl+Alt+Return: the same, frames shown at the end", outcomes, &Outcome::shownSpread);
        summarise("Ctrl+Alt+Return: arvelo CPU", outcomes, &Outcome::cpu);
        summariseWakes("Ctrl+Alt+Return: arvelo wake-ups", outcomes);
        summarise("Ctrl+Alt+Space: key to first frame change", showing, &Outcome::first);
        summarise("Ctrl+Alt+Space: first to last frame change", showing, &Outcome::spread);
        summarise("Ctrl+Alt+Space: the same, frames shown at the end", showing, &Outcome::shownSpread);
        summarise("Ctrl+Alt+Space: arvelo CPU", showing, &Outcome::cpu);
        summariseWakes("Ctrl+Alt+Space: arvelo wake-ups", showing);
    } else {
        summarise("release to first frame change", outcomes, &Outcome::first);
        summarise("drop: first to last frame change", outcomes, &Outcome::spread);
        summarise("drop: the same, frames shown at the end", outcomes, &Outcome::shownSpread);
        summarise("drop: arvelo CPU", outcomes, &Outcome::cpu);
        summariseWakes("drop: arvelo wake-ups", outcomes);
        std::printf("drops that moved nothing: %d\n", missed);
    }
    xcb_disconnect(desktop.c);
    return outcomes.empty() ? 1 : 0;
}
