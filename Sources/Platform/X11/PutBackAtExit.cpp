// SPDX-License-Identifier: MIT
// PutBackAtExit.cpp: the requests that show a window and send it its frame, sent to every window
// before the first read back, and the reads back that confirm them or send them again.
#include "Platform/X11/PutBackAtExit.h"

#include "Platform/X11/Connection.h"
#include "Platform/X11/FactBatch.h"
#include "Platform/X11/FrameRequest.h"
#include "Platform/X11/WindowManagerInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace platform::x11 {

namespace {

std::atomic<bool> gWritesHalted{false};

// How long the handshake and the first reads may take of the deadline, at most.
constexpr double kConnectBound = 2;
// The reads back follow one another at least this far apart, and at least a few times as far as
// the last read took: on a starved machine the reads of hundreds of windows would otherwise take
// the X server from the window manager whose work they wait for.
constexpr auto kReadInterval = std::chrono::milliseconds(150);
constexpr int kReadShare = 4;
// A window still away is sent its requests again once the manager minimised or showed it since
// they went (a minimise still queued before ours; a show that came while the manager was still
// minimising it is lost), or once no window has changed for this long (a request lost); at most
// once this long after the last. Never for a mere move (each step of a minimising animation is
// one), nor because the manager is slow: either would only lengthen the queue it works through.
constexpr auto kQuietBeforeSendingAgain = std::chrono::seconds(1);
// How far (pixels, each edge) a window may stand from its frame and count as back.
constexpr double kBackTolerance = 1;

constexpr unsigned kFacts =
    fact::kOwner | fact::kState | fact::kGeometry | fact::kExtents | fact::kHints | fact::kAttributes;

enum class Standing { gone, unanswered, away, back };

struct Look {
    Standing standing = Standing::unanswered;
    bool hidden = false;
    bool atFrame = false;
    // What was read of it, to tell whether the manager changed it since.
    std::optional<arvelo::Rect> frame;
    std::uint8_t mapState = 0;

    bool sameAs(const Look& other) const {
        return standing == other.standing && hidden == other.hidden && frame == other.frame &&
               mapState == other.mapState;
    }
};

using Clock = Deadline::Clock;

class PutBack {
public:
    PutBack(Connection& connection, const std::vector<WindowToPutBack>& windows, Deadline deadline)
        : connection_(connection), windows_(windows), deadline_(deadline) {
        const auto manager = readWindowManagerFacts(connection, deadline.earlier(Deadline::in(kConnectBound)));
        const xcb_atom_t moveResize = connection.ewmh()->_NET_MOVERESIZE_WINDOW;
        // A manager that lists nothing (or does not answer) is asked the EWMH way.
        moveResizeSupported_ = !manager.answered || manager.supported.empty() || manager.supports(moveResize);
        for (const WindowToPutBack& w : windows) numbers_.push_back(w.window);
        shown_.assign(windows.size(), false);
        sent_.assign(windows.size(), false);
        looks_.resize(windows.size());
        changedSinceSent_.assign(windows.size(), true);
        lastSent_.assign(windows.size(), Clock::time_point());
    }

    // How many windows were shown again, and sent their frames, at least once.
    std::size_t shown() const { return std::size_t(std::count(shown_.begin(), shown_.end(), true)); }
    std::size_t sent() const { return std::size_t(std::count(sent_.begin(), sent_.end(), true)); }
    // How many times a read found a window changed since the read before.
    std::size_t changes() const { return changes_; }
    const std::vector<Look>& looks() const { return looks_; }

    // Reads every window, and shows and sends its frame to each one that is away and due.
    void pass() {
        FactBatch batch(connection_, 0, numbers_, kFacts, true);
        const std::vector<WindowFacts>& facts = batch.windows(deadline_);
        const xcb_setup_t& setup = *xcb_get_setup(connection_.xcb());
        const arvelo::Rect bounds{0, 0, double(connection_.screen().width_in_pixels),
                                  double(connection_.screen().height_in_pixels)};
        const Clock::time_point now = Clock::now();
        const bool quiet = now - lastChange_ >= kQuietBeforeSendingAgain;
        for (std::size_t i = 0; i < windows_.size() && i < facts.size(); ++i) {
            const WindowFacts& f = facts[i];
            const WindowToPutBack& w = windows_[i];
            Look look;
            const auto request = read(f, w, setup, bounds, look);
            if (read_ && !look.sameAs(looks_[i])) {
                ++changes_;
                lastChange_ = now;
                if (look.hidden != looks_[i].hidden || look.mapState != looks_[i].mapState) changedSinceSent_[i] = true;
            }
            looks_[i] = look;
            if (look.standing != Standing::away) continue;
            if ((!changedSinceSent_[i] && !quiet) || now - lastSent_[i] < kQuietBeforeSendingAgain) continue;
            changedSinceSent_[i] = false;
            lastSent_[i] = now;
            // The frame first: managers move an iconified window as any other, and a window
            // shown afterwards appears where it belongs.
            if (!look.atFrame && request) {
                sendFrame(f, *request);
                sent_[i] = true;
            }
            if (look.hidden) {
                show(f);
                shown_[i] = true;
            }
        }
        read_ = true;
        connection_.flush();
    }

private:
    // What `f` says of the window; the request that would send it its frame.
    std::optional<FrameRequest> read(const WindowFacts& f, const WindowToPutBack& w, const xcb_setup_t& setup,
                                     const arvelo::Rect& bounds, Look& look) const {
        if (!f.exists || (f.answered && w.pid != 0 && ownerPid(f, setup) != w.pid)) {
            look.standing = Standing::gone;
            return std::nullopt;
        }
        if (!f.answered || !f.client) return std::nullopt;
        const arvelo::Rect target = boundedFrame(w.frame, bounds);
        look.hidden = f.hasState(connection_.ewmh()->_NET_WM_STATE_HIDDEN);
        look.frame = f.frame();
        look.mapState = f.mapState;
        auto request = frameRequest(f, target, moveResizeSupported_);
        const auto& frame = look.frame;
        look.atFrame = !request || (frame && std::abs(frame->x - target.x) <= kBackTolerance &&
                                    std::abs(frame->y - target.y) <= kBackTolerance &&
                                    std::abs(frame->maxX() - target.maxX()) <= kBackTolerance &&
                                    std::abs(frame->maxY() - target.maxY()) <= kBackTolerance);
        look.standing = look.atFrame && !look.hidden ? Standing::back : Standing::away;
        return request;
    }

    void sendFrame(const WindowFacts& f, const FrameRequest& r) {
        if (r.form == FrameRequest::Form::moveResize) {
            const auto all = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
                XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
            xcb_ewmh_request_moveresize_window(connection_.ewmh(), connection_.screenNumber(), f.window,
                                               static_cast<xcb_gravity_t>(r.gravity), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                               all, static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                               r.width, r.height);
            return;
        }
        const std::uint32_t values[] = {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), r.width,
                                        r.height};
        xcb_configure_window(
            connection_.xcb(), f.window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }

    void show(const WindowFacts& f) {
        if (f.mapState == XCB_MAP_STATE_VIEWABLE) {
            // A manager that keeps a minimised client mapped (mutter) restores it only when
            // it is activated.
            xcb_ewmh_request_change_active_window(connection_.ewmh(), connection_.screenNumber(), f.window,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
            return;
        }
        // A map request on an iconic client asks the window manager to restore it.
        xcb_map_window(connection_.xcb(), f.window);
    }

    Connection& connection_;
    const std::vector<WindowToPutBack>& windows_;
    Deadline deadline_;
    std::vector<xcb_window_t> numbers_;
    std::vector<bool> shown_, sent_;
    std::vector<Look> looks_;
    std::vector<bool> changedSinceSent_;
    std::vector<Clock::time_point> lastSent_;
    Clock::time_point lastChange_ = Clock::now();
    std::size_t changes_ = 0;
    bool read_ = false;
    bool moveResizeSupported_ = true;
};

void count(const std::vector<Look>& looks, PutBackCount& into) {
    into.gone = into.unanswered = into.confirmed = 0;
    for (const Look& look : looks) {
        if (look.standing == Standing::gone) ++into.gone;
        if (look.standing == Standing::unanswered) ++into.unanswered;
        if (look.standing == Standing::back) ++into.confirmed;
    }
}

}  // namespace

PutBackCount putBackAtExit(const std::string& display, const std::vector<WindowToPutBack>& windows, Deadline deadline,
                           const std::function<void(const PutBackCount&)>& progress,
                           std::shared_ptr<Connection> ready) {
    PutBackCount result;
    const auto tell = [&] {
        if (progress) progress(result);
    };
    if (windows.empty()) return result;
    const double left = std::chrono::duration<double>(deadline.when() - Deadline::Clock::now()).count();
    const auto connection = ready && !ready->broken()
                                ? ready
                                : Connection::open(display.empty() ? nullptr : display.c_str(),
                                                   std::clamp(left, 0.0, kConnectBound), Connection::Events::none);
    if (!connection) return result;
    result.connected = true;
    result.unanswered = windows.size();
    tell();

    PutBack putBack(*connection, windows, deadline);
    const auto took = [&] {
        count(putBack.looks(), result);
        result.shown = putBack.shown();
        result.sent = putBack.sent();
        result.changes = putBack.changes();
        tell();
    };
    Clock::duration lastRead{};
    const auto pass = [&] {
        const Clock::time_point started = Clock::now();
        putBack.pass();
        lastRead = Clock::now() - started;
        took();
    };
    pass();
    while (!deadline.passed() && result.confirmed + result.gone < windows.size()) {
        const Clock::duration pause = std::max<Clock::duration>(kReadInterval, kReadShare * lastRead);
        std::this_thread::sleep_until(std::min(Clock::now() + pause, deadline.when()));
        if (deadline.passed()) break;
        pass();
    }
    return result;
}

void haltWindowWrites() { gWritesHalted.store(true); }

bool windowWritesHalted() { return gWritesHalted.load(); }

}  // namespace platform::x11
