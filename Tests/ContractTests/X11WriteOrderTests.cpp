// SPDX-License-Identifier: MIT
// The order of the backend's writes to one window when the window manager leaves a move
// unanswered (as openbox does with some parks): the test plays a manager that answers nothing,
// on a desktop started without one. A state write right after the move goes out at once, a
// frame write after it starts from the frame the move asked for, and the un-maximise of a
// window written where it stands is followed by its frame.
// (That a frame write still waits for the answer to the frame request before it is held by
// PlatformContract.WrittenFrameIsReadBack under openbox.)
#include "Wait.h"

#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/WindowManagerRequests.h"
#include "Platform/X11/X11Backend.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using platform::AccessElement;
using platform::AccessError;
using platform::AccessValue;
using platform::x11::Deadline;
namespace ax = platform::ax;

constexpr double kTimeout = 5.0;

// A window manager that takes the root's redirection and answers no request: the clients it
// manages are its own windows, listed in _NET_CLIENT_LIST; it only notes the client messages
// that reach it.
class SilentManager {
public:
    SilentManager() : c_(xcb_connect(nullptr, nullptr)), screen_(xcb_setup_roots_iterator(xcb_get_setup(c_)).data) {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_change_window_attributes_checked(c_, screen_->root, XCB_CW_EVENT_MASK, &mask));
        redirects_ = error == nullptr;
        std::free(error);
    }
    ~SilentManager() { xcb_disconnect(c_); }
    SilentManager(const SilentManager&) = delete;
    SilentManager& operator=(const SilentManager&) = delete;

    // Whether it holds the redirection (no other manager runs).
    bool redirects() const { return redirects_; }

    // A mapped client window of this process at (100, 100), 300 x 200.
    xcb_window_t manage() {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c_, w);
        clients_.push_back(w);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            static_cast<std::uint32_t>(clients_.size()), clients_.data());
        sync();
        return w;
    }

    // Sets the client's _NET_WM_STATE to the one state named, as a manager that maximised it.
    void setState(xcb_window_t window, const char* state) {
        const xcb_atom_t value = atom(state);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &value);
        sync();
    }

    // The names of the client messages about `window` that reached it so far, in order.
    std::vector<std::string> messagesAbout(xcb_window_t window) {
        sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                const auto& d = message->data.data32;
                messages_.push_back({message->window, nameOf(message->type),
                                     arvelo::Rect(std::int32_t(d[1]), std::int32_t(d[2]), d[3], d[4])});
            }
            std::free(event);
        }
        std::vector<std::string> names;
        for (const Message& m : messages_)
            if (m.window == window) names.push_back(m.name);
        return names;
    }

    // The frames asked of `window` by _NET_MOVERESIZE_WINDOW so far, in order (this manager
    // draws no decorations: the client's frame is the visible one).
    std::vector<arvelo::Rect> framesAskedOf(xcb_window_t window) {
        messagesAbout(window);
        std::vector<arvelo::Rect> frames;
        for (const Message& m : messages_)
            if (m.window == window && m.name == "_NET_MOVERESIZE_WINDOW") frames.push_back(m.frame);
        return frames;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_atom_t atom(const char* name) {
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }
    std::string nameOf(xcb_atom_t a) {
        auto* reply = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr);
        std::string name =
            reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : "";
        std::free(reply);
        return name;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    bool redirects_ = false;
    std::vector<xcb_window_t> clients_;
    struct Message {
        xcb_window_t window;
        std::string name;
        arvelo::Rect frame;  // the values of a _NET_MOVERESIZE_WINDOW
    };
    std::vector<Message> messages_;
};

class X11WriteOrder : public testing::Test {
protected:
    void SetUp() override {
        const char* wm = std::getenv("VOMIRA_XVFB_WM");
        if (!wm || std::string(wm) != "none")
            GTEST_SKIP() << "needs a desktop without a window manager (scripts/with-xvfb --wm none)";
        manager_ = std::make_unique<SilentManager>();
        ASSERT_TRUE(manager_->redirects()) << "another window manager runs";
        backend_ = platform::x11::X11Backend::connect(dispatch_);
        ASSERT_TRUE(backend_) << "no X server to run on";
        backend_->fill(services_);
    }

    platform::Accessibility& ax() { return *services_.accessibility; }

    // A new client window of the manager, once the backend lists it among this process's.
    AccessElement managedWindow() {
        const xcb_window_t window = manager_->manage();
        const AccessElement element = AccessElement::windowOf(getpid(), window);
        const bool listed = e2e::waitWithEvents(kTimeout, [&] {
            const auto windows = ax().copyAttributeValue(AccessElement::application(getpid()), ax::kWindows, kTimeout);
            const auto elements = windows.value.elements().value_or(std::vector<AccessElement>{});
            return std::find(elements.begin(), elements.end(), element) != elements.end();
        });
        EXPECT_TRUE(listed) << "the backend never listed the window";
        return element;
    }

    std::shared_ptr<platform::qt::QtDispatcher> dispatch_ = std::make_shared<platform::qt::QtDispatcher>();
    std::unique_ptr<SilentManager> manager_;
    std::shared_ptr<platform::x11::X11Backend> backend_;
    platform::Services services_;
};

// The manager takes requests in the order they come, so a state write need not wait for the
// move before it: given less time than the move's settle bound, it still goes out, after the
// move, and answers success.
TEST_F(X11WriteOrder, AStateWriteGoesOutRightAfterAMoveTheManagerLeavesUnanswered) {
    struct Case {
        std::string_view attribute;
        const char* message;
    };
    const Case cases[] = {
        {ax::kMinimized, "WM_CHANGE_STATE"},
        {ax::kFullScreen, "_NET_WM_STATE"},
        {ax::kMain, "_NET_ACTIVE_WINDOW"},
    };
    const double shorterThanTheSettleBound = platform::x11::WindowManagerTransaction::kSettleBound / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute));
        const AccessElement element = managedWindow();
        ASSERT_EQ(ax().setAttributeValue(element, ax::kPosition, AccessValue(arvelo::Point{400, 300}), kTimeout),
                  AccessError::success);
        EXPECT_EQ(ax().setAttributeValue(element, c.attribute, AccessValue(true), shorterThanTheSettleBound),
                  AccessError::success);
        ASSERT_TRUE(backend_->connection().sync(Deadline::in(kTimeout)));
        EXPECT_EQ(manager_->messagesAbout(element.window),
                  (std::vector<std::string>{"_NET_MOVERESIZE_WINDOW", c.message}));
    }
}

// A manager that has not answered a move yet still shows the window where it stood: the size
// written next goes with the moved-to place, not back to the old one (a restore's shrink, move
// and size under a busy manager ended with the window at its old place or size).
TEST_F(X11WriteOrder, AFrameWriteStartsFromTheFrameAnUnansweredMoveAskedFor) {
    const AccessElement element = managedWindow();
    ASSERT_EQ(ax().setAttributeValue(element, ax::kPosition, AccessValue(arvelo::Point{400, 300}), kTimeout),
              AccessError::success);
    ASSERT_EQ(ax().setAttributeValue(element, ax::kSize, AccessValue(arvelo::Size{500, 400}), kTimeout),
              AccessError::success);
    ASSERT_TRUE(backend_->connection().sync(Deadline::in(kTimeout)));
    EXPECT_EQ(manager_->framesAskedOf(element.window),
              (std::vector<arvelo::Rect>{{400, 300, 300, 200}, {400, 300, 500, 400}}));
}

// A window the manager keeps maximised on one axis while it stands where it is asked to be
// (fluxbox keeps the state when a move that crossed its maximise put the window back): the
// un-maximise is followed by the frame all the same, or the manager would put back the frame
// it kept from before the maximise.
TEST_F(X11WriteOrder, AMaximisedWindowWrittenWhereItStandsIsUnmaximisedAndGivenItsFrame) {
    const AccessElement element = managedWindow();
    manager_->setState(element.window, "_NET_WM_STATE_MAXIMIZED_VERT");
    ASSERT_TRUE(e2e::waitWithEvents(kTimeout, [&] {
        const auto axes = ax().copyAttributeValue(element, ax::kMaximized, kTimeout);
        return axes.ok() && axes.value.number().value_or(0) == 1;
    }));
    ASSERT_EQ(ax().setAttributeValue(element, ax::kPosition, AccessValue(arvelo::Point{100, 100}), kTimeout),
              AccessError::success);
    ASSERT_TRUE(backend_->connection().sync(Deadline::in(kTimeout)));
    EXPECT_EQ(manager_->messagesAbout(element.window),
              (std::vector<std::string>{"_NET_WM_STATE", "_NET_MOVERESIZE_WINDOW"}));
}

}  // namespace
