// SPDX-License-Identifier: MIT
// AccessEndToEndTests.cpp: window access on a real X server with openbox: the fixture
// application's and xlogo's windows are scanned (on the scan queue), placed at tiles and read
// back, the fixture's large minimum is learnt from what the window manager allowed, and every
// window is restored to its original frame. The window list asks the server nothing while nothing
// changed, and a window hidden leaves what it knows of the other top-level windows.
#include "Arvelo/Windows/WindowAccess.h"
#include "Arvelo/Windows/WindowScan.h"
#include "Platform/Qt/QtDispatcher.h"
#include "Platform/X11/X11Backend.h"

#include "ChildProcess.h"
#include "RectChecks.h"
#include "Wait.h"
#include "X11ServicesTest.h"

#include <QStandardPaths>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace arvelo {
namespace {

using RecordPtr = WindowAccess::RecordPtr;

using e2e::waitWithEvents;
using e2e::X11ServicesTest;

// Waits on the real X server run the event loop until the condition holds, at most this long.
constexpr double kWaitSeconds = 6;

using arvelo::testing::nearFrame;

class AccessEndToEnd : public X11ServicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(connectX11()) << "no X server";
        scanQueue = dispatch->makeSerialQueue("org.vomira.Arvelo.window-scan");
    }

    std::shared_ptr<WindowAccess> makeAccess(bool fixture) {
        auto access = WindowAccess::make(services);
        access->setIncludeFixture(fixture);
        return access;
    }

    // One scan on the scan queue, merged on the main thread.
    std::vector<RecordPtr> scan(WindowAccess& access) {
        auto result = std::make_shared<std::optional<ScanSnapshot>>();
        scanQueue->async([this, result, applications = access.applications(), retained = access.retainedWindows(),
                          diagnostic = access.includeFixture()] {
            auto snapshot =
                WindowScan::capture(*services.accessibility, *services.windowList, applications, retained, diagnostic);
            dispatch->async([result, snapshot = std::move(snapshot)]() mutable { *result = std::move(snapshot); });
        });
        if (!waitWithEvents(kWaitSeconds, [&] { return result->has_value(); })) return {};
        std::vector<RecordPtr> listed;
        for (const auto& record : access.merge(**result)) listed.push_back(access.records().at(record->id));
        return listed;
    }

    // Scans until `count` windows are found.
    std::vector<RecordPtr> scanFor(WindowAccess& access, std::size_t count) {
        std::vector<RecordPtr> records;
        waitWithEvents(kWaitSeconds, [&] { return (records = scan(access)).size() == count; });
        return records;
    }

    std::shared_ptr<platform::SerialQueue> scanQueue;
};

TEST_F(AccessEndToEnd, ScansPlacesLearnsAndRestoresRealWindows) {
    if (QStandardPaths::findExecutable("xlogo").isEmpty()) GTEST_SKIP() << "xlogo is not installed";
    e2e::ChildProcess fixture(ARVELO_FIXTURE_PATH);
    e2e::ChildProcess xlogo("xlogo");

    // Fixture mode scans only the fixture application, and normal mode everything else.
    auto fixtureAccess = makeAccess(true);
    const auto fixtureWindows = scanFor(*fixtureAccess, 3);
    ASSERT_EQ(fixtureWindows.size(), 3u);
    EXPECT_EQ(fixtureWindows[0]->title, "ArveloFixture 1");
    EXPECT_EQ(fixtureWindows[2]->title, "ArveloFixture 3");
    auto otherAccess = makeAccess(false);
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] {
        for (const auto& record : scan(*otherAccess))
            if (record->applicationID() == "XLogo") return true;
        return false;
    }));
    RecordPtr logo;
    for (const auto& [key, record] : otherAccess->records()) {
        EXPECT_NE(record->applicationID(), std::string(kFixtureApplicationID));
        if (record->applicationID() == "XLogo") logo = record;
    }
    ASSERT_TRUE(logo);

    // Keys stay the same from one scan to the next.
    const std::string firstKey = fixtureWindows[0]->id;
    ASSERT_EQ(scan(*fixtureAccess).size(), 3u);
    EXPECT_TRUE(fixtureAccess->records().contains(firstKey));

    // Place: three windows that fit their tiles, and the fixture's third, whose minimum size
    // is larger than its tile.
    int minimumChanges = 0;
    fixtureAccess->setOnMinimumChange([&] { ++minimumChanges; });
    const std::vector<std::pair<RecordPtr, Rect>> placements{
        {fixtureWindows[0], {0, 0, 960, 540}},
        {fixtureWindows[1], {960, 0, 960, 540}},
        {logo, {960, 540, 960, 540}},
        {fixtureWindows[2], {0, 540, 640, 400}},
    };
    std::vector<std::pair<RecordPtr, Rect>> originals;
    for (const auto& [record, target] : placements) {
        const auto frame = fixtureAccess->rect(record->element);
        ASSERT_TRUE(frame) << record->title;
        originals.emplace_back(record, *frame);
        (record == logo ? otherAccess : fixtureAccess)->place(record, target);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [record, target] = placements[i];
        std::optional<Rect> frame;
        EXPECT_TRUE(waitWithEvents(kWaitSeconds,
                                   [&, &record = record, &target = target] {
                                       return (frame = fixtureAccess->rect(record->element)) &&
                                              nearFrame(*frame, target);
                                   }))
            << record->title << " is at " << (frame ? toString(*frame) : "nowhere") << ", not " << toString(target);
    }

    // The window manager keeps the third window at its minimum; 3 s after the place the
    // minimum is learnt from the frame it kept.
    const RecordPtr large = fixtureWindows[2];
    EXPECT_TRUE(waitWithEvents(8, [&] { return large->minimum.width > 1000; }));
    const auto kept = fixtureAccess->rect(large->element);
    ASSERT_TRUE(kept);
    EXPECT_GE(kept->width, 1100);
    EXPECT_GE(kept->height, 760);
    EXPECT_EQ(large->minimum, kept->size());
    EXPECT_EQ(minimumChanges, 1);

    // Restore everything, and see each window back where it was.
    fixtureAccess->restoreAll();
    otherAccess->restoreAll();
    for (const auto& [record, original] : originals) {
        std::optional<Rect> frame;
        EXPECT_TRUE(waitWithEvents(kWaitSeconds,
                                   [&, &original = original, &record = record] {
                                       return (frame = fixtureAccess->rect(record->element)) &&
                                              nearFrame(*frame, original);
                                   }))
            << record->title << " is at " << (frame ? toString(*frame) : "nowhere") << ", not " << toString(original);
        EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&, &record = record] {
            return !record->originalFrame && !record->restoreTarget;
        })) << record->title;
    }
}

TEST_F(AccessEndToEnd, TheWindowListAsksOnlyForWhatChanged) {
    if (QStandardPaths::findExecutable("xlogo").isEmpty()) GTEST_SKIP() << "xlogo is not installed";
    e2e::ChildProcess xlogo("xlogo");
    // Another client's top-level window of its own (a menu: no window manager frames it).
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t menu = xcb_generate_id(other);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(other, XCB_COPY_FROM_PARENT, menu, screen->root, 10, 10, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(other, menu);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    const auto listed = [&](const std::string& name) {
        for (const auto& info : services.windowList->windows({true, true}))
            if (info.name == name) return true;
        return false;
    };
    ASSERT_TRUE(waitWithEvents(kWaitSeconds, [&] { return listed("xlogo"); }));
    platform::x11::Connection& connection = backend->connection();
    // The requests one list sends, once every event sent so far has been heard, and whether it
    // lists the menu.
    bool menuListed = false;
    const auto requestsListing = [&](platform::WindowListOptions options = {true, true}) {
        EXPECT_TRUE(connection.sync(platform::x11::Deadline::in(kWaitSeconds)));
        EXPECT_TRUE(waitWithEvents(kWaitSeconds, [&] { return connection.keptEvents() == 0; }));
        const unsigned before = xcb_no_operation(connection.xcb()).sequence;
        const auto windows = services.windowList->windows(options);
        const unsigned requests = xcb_no_operation(connection.xcb()).sequence - before - 1;
        menuListed = std::any_of(windows.begin(), windows.end(), [&](const auto& info) { return info.number == menu; });
        return requests;
    };
    requestsListing();
    // Nothing changed since the last list: the same list again, and a list of another kind
    // taken from it, without a request.
    EXPECT_EQ(requestsListing(), 0u);
    EXPECT_TRUE(menuListed);
    for (const platform::WindowListOptions options : {platform::WindowListOptions{false, true}, {false, false}}) {
        EXPECT_EQ(requestsListing(options), 0u);
        EXPECT_TRUE(menuListed);
    }
    // The root's other children: each would be asked again if the menu's going dropped what is
    // kept of it.
    auto* tree = xcb_query_tree_reply(other, xcb_query_tree(other, screen->root), nullptr);
    ASSERT_TRUE(tree);
    const unsigned children = tree->children_len;
    std::free(tree);
    ASSERT_GE(children, 10u) << "too few top-level windows to tell";

    xcb_unmap_window(other, menu);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    // The root's children and whether the menu is still shown, nothing of the others.
    EXPECT_LE(requestsListing(), 2u) << children << " top-level windows";
    EXPECT_FALSE(menuListed);
    // A window hidden is in no list of any kind: hidden windows are listed only as clients.
    EXPECT_EQ(requestsListing({false, false}), 0u);
    EXPECT_FALSE(menuListed);
    xcb_disconnect(other);
}

}  // namespace
}  // namespace arvelo
