// SPDX-License-Identifier: MIT
// The XInput2 handshake over a real X server when its first answer comes too late (here: the
// start waits for none): unknown is not absent. The mouse monitor is there from the start, the
// handshake is asked again, the answer is told once, and from then on a drag with the left
// button (XTest presses and relative moves) reaches the monitor: docking by drag is on.
#include "Wait.h"

#include "Platform/Qt/QtDispatcher.h"
#include "Platform/Services.h"
#include "Platform/X11/X11Backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using platform::MouseEventType;
using Answer = platform::x11::RawInput::Answer;

TEST(X11InputHandshake, AHandshakeAnsweredLateTurnsTheMouseMonitorOn) {
    const auto dispatch = std::make_shared<platform::qt::QtDispatcher>();
    platform::x11::X11Backend::Options late;
    late.inputHandshakeTimeout = 0;
    const auto backend = platform::x11::X11Backend::connect(dispatch, nullptr, late);
    ASSERT_TRUE(backend) << "no X server to run on (run under scripts/with-xvfb)";
    ASSERT_EQ(backend->rawInputAnswer(), Answer::unknown);
    platform::Services services;
    backend->fill(services);
    ASSERT_TRUE(services.mouseMonitor) << "an unanswered handshake is not a server without XInput2";
    EXPECT_TRUE(backend->eventTap());

    std::vector<Answer> told;
    const auto answers = backend->rawInputDidAnswer.connect([&told](Answer answer) { told.push_back(answer); });
    std::vector<MouseEventType> seen;
    const auto token = services.mouseMonitor->addGlobalMonitor(
        platform::kAllMouseEventsMask, [&seen](const platform::MouseEvent& e) { seen.push_back(e.type); });
    ASSERT_TRUE(e2e::waitWithEvents(15, [&] { return !told.empty(); })) << "the handshake was not asked again";
    EXPECT_EQ(told, std::vector<Answer>{Answer::on});
    EXPECT_EQ(backend->rawInputAnswer(), Answer::on);

    std::system(
        "xdotool mousemove 900 700 mousedown 1 mousemove_relative -- 20 10 mousemove_relative -- 20 10 "
        "mouseup 1");
    ASSERT_TRUE(e2e::waitWithEvents(5, [&] { return !seen.empty() && seen.back() == MouseEventType::leftMouseUp; }));
    EXPECT_EQ(seen.front(), MouseEventType::leftMouseDown);
    EXPECT_NE(std::find(seen.begin(), seen.end(), MouseEventType::leftMouseDragged), seen.end());
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace
