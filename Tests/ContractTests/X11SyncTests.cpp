// SPDX-License-Identifier: MIT
// Sync requests over a real X server: a request reaches the program only after every event
// that came before it has been handled (a change of the root's work area that the requester
// made just before asking is already told to the screens' observers), and the answer reaches
// the requester with its serial and whether the program settled; a process without a sync
// window is told apart from one that does not answer.
#include "SyncRequester.h"
#include "Wait.h"

#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/X11Backend.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using e2e::SyncRequester;

constexpr double kAnswerSeconds = 10;

TEST(X11Sync, ARequestComesAfterTheEventsBeforeItAndItsAnswerReturnsToTheRequester) {
    auto dispatch = std::make_shared<platform::qt::QtDispatcher>();
    const auto backend = platform::x11::X11Backend::connect(dispatch);
    ASSERT_TRUE(backend) << "no X server to run on (run under scripts/with-xvfb)";
    platform::Services services;
    backend->fill(services);
    ASSERT_TRUE(services.syncRequests);

    int workAreaChanges = 0;
    const auto screens = services.screens->didChangeParameters.connect([&] { ++workAreaChanges; });
    std::vector<int> changesWhenAsked;
    const auto asked = services.syncRequests->didAsk.connect([&](const platform::SyncRequest& request) {
        changesWhenAsked.push_back(workAreaChanges);
        // Every other request is answered as one the program stopped waiting for.
        services.syncRequests->answer(request, request.serial % 2 == 1);
    });

    // The requester on a connection of its own, in a thread of its own: the backend delivers
    // on this thread's event loop.
    constexpr int kRequests = 6;
    std::vector<SyncRequester::Answer> answers;
    std::atomic<bool> finished = false;
    std::thread requester([&] {
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char* name = "_NET_WORKAREA";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        {
            SyncRequester sync(c, root);
            for (int i = 0; i < kRequests; ++i) {
                const std::uint32_t area[4] = {0, 0, 640 + static_cast<std::uint32_t>(i), 480};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 32, 4, area);
                answers.push_back(sync.ask(getpid(), kAnswerSeconds));
            }
            answers.push_back(sync.ask(getpid() + 100000, kAnswerSeconds));
        }
        std::free(atom);
        xcb_disconnect(c);
        finished = true;
    });
    e2e::waitWithEvents(kRequests * kAnswerSeconds, [&] { return finished.load(); });
    requester.join();

    ASSERT_EQ(changesWhenAsked.size(), static_cast<std::size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_GE(changesWhenAsked[static_cast<std::size_t>(i)], i + 1) << "request " << i + 1 << " came first";
        EXPECT_EQ(answers[static_cast<std::size_t>(i)],
                  i % 2 == 0 ? SyncRequester::Answer::settled : SyncRequester::Answer::unsettled);
    }
    EXPECT_EQ(answers.back(), SyncRequester::Answer::noProgram);
}

}  // namespace
