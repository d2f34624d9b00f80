// SPDX-License-Identifier: MIT
// The backend's requests against a real X server: a pending request awaited late, moved, awaited
// twice or dropped without an await (its reply then discarded, nothing left with xcb); and the
// climb from nested windows to their top-level windows, many windows at once.
#include "Platform/X11/Connection.h"
#include "Platform/X11/Pending.h"
#include "Platform/X11/TopLevel.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace platform::x11;

constexpr double kTimeout = 5.0;

class X11Requests : public testing::Test {
protected:
    void SetUp() override {
        connection_ = Connection::open(nullptr, kTimeout, Connection::Events::none);
        ASSERT_TRUE(connection_) << "no X server to run on (run under scripts/with-xvfb)";
    }

    Connection& c() { return *connection_; }

    xcb_get_property_cookie_t askRootName() {
        return xcb_get_property(c().xcb(), 0, c().root(), XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64);
    }

    // Whether xcb still keeps an answer (reply or error) to the request `sequence` once the
    // server has answered every request sent so far. Takes it if so.
    bool kept(unsigned int sequence) {
        EXPECT_TRUE(c().sync(Deadline::in(kTimeout)));
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        xcb_poll_for_reply(c().xcb(), sequence, &reply, &error);
        const bool any = reply != nullptr || error != nullptr;
        std::free(reply);
        std::free(error);
        return any;
    }

    // An unmapped window, a child of `parent` (the root when none).
    xcb_window_t makeWindow(std::optional<xcb_window_t> parent = std::nullopt) {
        const xcb_window_t w = xcb_generate_id(c().xcb());
        xcb_create_window(c().xcb(), XCB_COPY_FROM_PARENT, w, parent.value_or(c().root()), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }

    std::shared_ptr<Connection> connection_;
};

TEST_F(X11Requests, APendingRequestIsAwaitedOnceAndItsReplyIsNeverLeftBehind) {
    {
        // Held without an await, the answer waits with xcb (what the next case relies on).
        const auto cookie = askRootName();
        Pending held(c(), cookie);
        EXPECT_TRUE(kept(cookie.sequence)) << "held";
    }
    {
        const auto cookie = askRootName();
        { Pending dropped(c(), cookie); }
        EXPECT_FALSE(kept(cookie.sequence)) << "dropped without an await: discarded";
    }
    {
        Pending first(c(), askRootName());
        auto moved = std::move(first);
        first = Pending<xcb_get_property_reply_t>();  // the moved-from one discards nothing
        EXPECT_FALSE(first.outstanding());
        EXPECT_TRUE(moved.outstanding());
        const auto reply = moved.await(Deadline::in(kTimeout));
        EXPECT_EQ(reply.status, ReplyStatus::answered) << "moved, then awaited";
        EXPECT_FALSE(moved.outstanding());
        EXPECT_EQ(moved.await(Deadline::in(kTimeout)).status, ReplyStatus::lost) << "awaited twice";
    }
    {
        const xcb_window_t gone = makeWindow();
        xcb_destroy_window(c().xcb(), gone);
        Pending attributes(c(), xcb_get_window_attributes(c().xcb(), gone));
        const auto reply = attributes.await(Deadline::in(kTimeout));
        EXPECT_EQ(reply.status, ReplyStatus::xError) << "a window gone";
        EXPECT_EQ(reply.errorCode(), XCB_WINDOW);
    }
    EXPECT_EQ(Pending<xcb_query_tree_reply_t>().await(Deadline::in(kTimeout)).status, ReplyStatus::lost)
        << "nothing asked";
}

TEST_F(X11Requests, EveryWindowClimbsToItsTopLevelWindowInOneBatch) {
    const xcb_window_t frame = makeWindow();
    const xcb_window_t client = makeWindow(frame);
    const xcb_window_t inner = makeWindow(client);
    const xcb_window_t other = makeWindow();
    const xcb_window_t otherClient = makeWindow(other);
    xcb_window_t deep = makeWindow();
    for (int depth = 0; depth <= kMaxFrameDepth; ++depth) deep = makeWindow(deep);
    const xcb_window_t gone = makeWindow();
    xcb_destroy_window(c().xcb(), gone);

    const auto tops = topLevelsOf(c(), {inner, client, frame, otherClient, deep, gone}, Deadline::in(kTimeout));
    struct Case {
        const char* what;
        xcb_window_t window;
        std::optional<xcb_window_t> top;
        ReplyStatus status;
    };
    const Case cases[] = {
        {"two below its top", inner, frame, ReplyStatus::answered},
        {"a child of a top-level window", client, frame, ReplyStatus::answered},
        {"a top-level window itself", frame, frame, ReplyStatus::answered},
        {"under another top", otherClient, other, ReplyStatus::answered},
        {"deeper than any frame", deep, std::nullopt, ReplyStatus::answered},
        {"gone", gone, std::nullopt, ReplyStatus::xError},
    };
    ASSERT_EQ(tops.size(), std::size(cases));
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.what);
        const TopLevel& top = tops.at(expected.window);
        EXPECT_EQ(top.window, expected.top);
        if (!expected.top) {
            EXPECT_EQ(top.status, expected.status);
        }
        const TopLevel alone = climbToTopLevel(c(), expected.window, Deadline::in(kTimeout));
        EXPECT_EQ(alone.window, expected.top) << "climbed alone";
    }
    EXPECT_EQ(tops.at(gone).errorCode, XCB_WINDOW);
    EXPECT_TRUE(topLevelsOf(c(), {}, Deadline::in(kTimeout)).empty());
}

}  // namespace
