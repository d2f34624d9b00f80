// SPDX-License-Identifier: MIT
// X11Screens: monitors read with the struts of every client and of the root's children, converted
// to screen space.
#include "Platform/X11/X11Screens.h"

#include "Platform/X11/ClientTable.h"
#include "Platform/X11/Monitors.h"
#include "Platform/X11/Pending.h"
#include "Platform/X11/PropertyValue.h"
#include "Platform/X11/RootChildStruts.h"

#include <algorithm>

namespace platform::x11 {

namespace {
constexpr double kReadTimeout = 0.5;

// Answered, or answered with an error (a window gone meanwhile): either way the server told.
template <class T>
bool told(const Reply<T>& reply) {
    return reply.status == ReplyStatus::answered || reply.status == ReplyStatus::xError;
}
}  // namespace

X11Screens::X11Screens(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events)
    : connection_(std::move(connection)) {
    const xcb_atom_t workArea = connection_->ewmh()->_NET_WORKAREA;
    const xcb_window_t root = connection_->root();
    subscription_ = events->didReceive.connect([this, workArea, root](const std::vector<EventRecord>& batch) {
        const bool changed = std::any_of(batch.begin(), batch.end(), [&](const EventRecord& r) {
            return r.kind == EventRecord::Kind::screenChange ||
                   (r.kind == EventRecord::Kind::property && r.window == root && r.atom == workArea);
        });
        if (changed) {
            monitorsChanged_ = true;
            didChangeParameters.notify();
        }
    });
}

namespace {
Pending<xcb_get_property_reply_t> askProperty(Connection& connection, xcb_window_t window, xcb_atom_t atom) {
    return {connection, xcb_get_property(connection.xcb(), 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 12)};
}
}  // namespace

struct X11Screens::RoomAsked {
    Pending<xcb_query_tree_reply_t> tree;
    Pending<xcb_get_property_reply_t> area, desktop;
};

X11Screens::RoomAsked X11Screens::askDesktopRoom() {
    const xcb_ewmh_connection_t& e = *connection_->ewmh();
    const xcb_window_t root = connection_->root();
    return {Pending(*connection_, xcb_query_tree(connection_->xcb(), root)),
            askProperty(*connection_, root, e._NET_WORKAREA), askProperty(*connection_, root, e._NET_CURRENT_DESKTOP)};
}

// The struts of the windows the window manager does not frame (a panel of its own, such as
// icewm's taskbar, is a mapped child of the root outside the client list), and its work area.
bool X11Screens::readDesktopRoom(RoomAsked& root, Deadline deadline, std::vector<Strut>& struts,
                                 std::optional<arvelo::Rect>& workArea) {
    xcb_connection_t* c = connection_->xcb();
    const xcb_ewmh_connection_t& e = *connection_->ewmh();
    auto tree = root.tree.await(deadline);
    auto area = root.area.await(deadline);
    auto desktop = root.desktop.await(deadline);
    bool complete = told(tree) && told(area) && told(desktop);
    const auto values = cardinals(area.value.get());
    const std::size_t index = 4 * firstCardinal(desktop.value.get()).value_or(0);
    if (values.size() >= index + 4)
        workArea = arvelo::Rect(static_cast<std::int32_t>(values[index]), static_cast<std::int32_t>(values[index + 1]),
                                values[index + 2], values[index + 3]);
    if (!tree) return false;
    const xcb_window_t* first = xcb_query_tree_children(tree.value.get());
    const std::vector<xcb_window_t> children(first, first + xcb_query_tree_children_length(tree.value.get()));
    // Only children not known since an earlier read are asked (a new frame, a panel whose
    // strut changed); events keep the others exact.
    RootChildStruts& kept = connection_->rootChildren();
    const std::uint64_t changes = kept.changes();
    auto known = kept.known(children);
    struct Asked {
        std::size_t index;
        Pending<xcb_get_window_attributes_reply_t> attributes;
        Pending<xcb_get_property_reply_t> partial, plain;
    };
    std::vector<Asked> asked;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (known[i]) continue;
        // Followed before it is read: a change of its strut after the read is heard.
        connection_->follow(children[i]);
        asked.push_back({i, Pending(*connection_, xcb_get_window_attributes(c, children[i])),
                         askProperty(*connection_, children[i], e._NET_WM_STRUT_PARTIAL),
                         askProperty(*connection_, children[i], e._NET_WM_STRUT)});
    }
    for (Asked& a : asked) {
        auto attributes = a.attributes.await(deadline);
        auto partialRead = a.partial.await(deadline);
        auto plainRead = a.plain.await(deadline);
        auto partial = cardinals(partialRead.value.get());
        auto plain = cardinals(plainRead.value.get());
        // Gone, or no answer in time: not kept, asked again next time. A child unanswered may
        // hold a strut: the room is not known.
        if (!told(attributes) || (attributes && (!told(partialRead) || !told(plainRead)))) complete = false;
        if (!attributes) continue;
        RootChildStruts::Child child;
        child.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (partial.size() >= 12)
            child.strut = std::move(partial);
        else if (plain.size() >= 4)
            child.strut = std::move(plain);
        kept.store(children[a.index], child, changes);
        known[a.index] = std::move(child);
    }
    for (const auto& child : known)
        if (child && child->viewable && !child->strut.empty()) struts.push_back(child->strut);
    kept.keepOnly(children);
    return complete;
}

std::vector<Screen> X11Screens::screens() {
    std::lock_guard lock(mutex_);
    // Taken before the reads: a change while they are out makes the next call read again.
    // Windows moving, frames and menus coming and going and this program's writes change no
    // struts and no work area.
    const std::uint64_t generation = connection_->cache().roomChanges();
    const std::uint64_t childChanges = connection_->rootChildren().roomChanges();
    const bool monitorsChanged = monitorsChanged_.exchange(false);
    if (kept_ && keptGeneration_ == generation && keptChildChanges_ == childChanges && !monitorsChanged &&
        !connection_->broken())
        return *kept_;
    kept_.reset();
    const Deadline deadline = Deadline::in(kReadTimeout);
    // One wait across every read: the event thread is handed the socket back once at the end,
    // not woken after each reply.
    const Connection::Waiting waiting(*connection_);
    // The monitors change only with RandR's word (or the work area's): a window coming or
    // going reads the room again, not them.
    if (monitorsChanged || connection_->broken()) keptMonitors_.reset();
    if (!keptMonitors_) {
        auto read = readMonitors(*connection_, deadline);
        if (read.empty()) return {};
        keptMonitors_ = std::move(read);
    }
    const std::vector<Monitor>& monitors = *keptMonitors_;
    RoomAsked roomAsked = askDesktopRoom();
    const ClientTable table = ClientTable::read(*connection_, 0, fact::kStrut, deadline);
    std::vector<Strut> struts;
    for (const WindowFacts& f : table.clients)
        if (!f.strut.empty()) struts.push_back(f.strut);
    std::optional<arvelo::Rect> workArea;
    const bool roomRead = readDesktopRoom(roomAsked, deadline, struts, workArea);
    // A read the server did not answer in full in time says nothing of the room (no strut is
    // gone for it): the room last read in full stands, and the next call reads again.
    const bool complete = table.answered && roomRead;
    if (complete) {
        knownRoom_ = KnownRoom{struts, workArea};
    } else if (knownRoom_) {
        struts = knownRoom_->struts;
        workArea = knownRoom_->workArea;
    }
    // One rectangle cannot say which monitor a panel is on: with several monitors the struts
    // alone decide (a strut along the bottom of one would cut every monitor's work area).
    if (monitors.size() > 1) workArea.reset();
    const xcb_screen_t& s = connection_->screen();
    const arvelo::Rect whole(0, 0, s.width_in_pixels, s.height_in_pixels);
    const double primaryMaxY = monitors.front().frame.maxY();

    std::vector<Screen> out;
    for (const Monitor& m : monitors) {
        Screen screen;
        screen.number = m.nameAtom;
        screen.name = m.name;
        screen.frame = flipRect(m.frame, primaryMaxY);
        screen.visibleFrame = flipRect(withinWorkArea(visibleFrame(m.frame, struts, whole), workArea), primaryMaxY);
        out.push_back(screen);
    }
    if (!complete) return out;
    kept_ = out;
    keptGeneration_ = generation;
    keptChildChanges_ = childChanges;
    return out;
}

}  // namespace platform::x11
