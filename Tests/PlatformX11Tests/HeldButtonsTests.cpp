// SPDX-License-Identifier: MIT
// HeldButtonsTests.cpp: the held buttons kept from raw events over the answer of a pointer
// query: unknown until a query anchors them, events the answer already holds not counted twice,
// events handled before the anchor that came after its query counted, a button held on two
// devices, a mapping that is not the identity or that changed, too many events to replay, and
// raw events selected only after a late answer of the XInput2 handshake.
#include "Platform/Pointer.h"
#include "Platform/X11/HeldButtons.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::x11;

namespace {

struct Step {
    enum class Kind { press, release, anchor, anchorOtherMapping, mappingChanged, awaitSelection, selected };
    Kind kind;
    std::uint32_t sequence;
    std::uint32_t button = 1;  // press and release: X's button; anchor: platform bits
    std::uint16_t source = 2;
};

Step press(std::uint32_t sequence, std::uint32_t button = 1, std::uint16_t source = 2) {
    return {Step::Kind::press, sequence, button, source};
}
Step release(std::uint32_t sequence, std::uint32_t button = 1, std::uint16_t source = 2) {
    return {Step::Kind::release, sequence, button, source};
}
Step anchor(std::uint32_t sequence, std::uint32_t bits) { return {Step::Kind::anchor, sequence, bits}; }

void run(HeldButtons& held, const Step& step) {
    switch (step.kind) {
        case Step::Kind::press:
        case Step::Kind::release: {
            RawInputEvent event;
            event.kind =
                step.kind == Step::Kind::press ? RawInputEvent::Kind::buttonPress : RawInputEvent::Kind::buttonRelease;
            event.button = step.button;
            event.source = step.source;
            event.sequence = step.sequence;
            held.take(event);
            break;
        }
        case Step::Kind::anchor:
        case Step::Kind::anchorOtherMapping:
            held.anchor(step.button, step.sequence, step.kind == Step::Kind::anchor);
            break;
        case Step::Kind::mappingChanged:
            held.mappingChanged(step.sequence);
            break;
        case Step::Kind::awaitSelection:
            held.awaitSelection();
            break;
        case Step::Kind::selected:
            held.selected(step.sequence);
            break;
    }
}

TEST(HeldButtons, RawEventsCountOverTheAnswerOfAQuery) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::optional<std::uint32_t> held;
    };
    const std::vector<Case> cases = {
        {"nothing known before a query", {press(5), release(6)}, std::nullopt},
        {"the query's answer",
         {anchor(10, kLeftMouseButton | kRightMouseButton)},
         kLeftMouseButton | kRightMouseButton},
        {"an event the answer holds is not counted again", {press(9), anchor(10, 0)}, 0u},
        {"an event after the query handled before its answer counts", {release(10), anchor(10, kLeftMouseButton)}, 0u},
        {"events after the anchor", {anchor(10, 0), press(11), press(12, 3), release(13, 3)}, kLeftMouseButton},
        {"middle and right buttons, the wheel left out",
         {anchor(10, 0), press(11, 2), press(12, 3), press(13, 4)},
         kOtherMouseButton | kRightMouseButton},
        {"held on two devices: up once both let go",
         {anchor(10, 0), press(11, 1, 2), press(12, 1, 3), release(13, 1, 2)},
         kLeftMouseButton},
        {"held on two devices, both released",
         {anchor(10, 0), press(11, 1, 2), press(12, 1, 3), release(13, 1, 2), release(14, 1, 3)},
         0u},
        {"held at the query, another device presses and lets go",
         {anchor(10, kLeftMouseButton), press(11, 1, 3), release(12, 1, 3)},
         kLeftMouseButton},
        {"held at the query, let go by its device", {anchor(10, kLeftMouseButton), release(11, 1, 2)}, 0u},
        {"a mapping that is not the identity", {{Step::Kind::anchorOtherMapping, 10, 0}}, std::nullopt},
        {"the mapping changed after the anchor", {anchor(10, 0), {Step::Kind::mappingChanged, 12}}, std::nullopt},
        {"a query not after the mapping's change", {{Step::Kind::mappingChanged, 12}, anchor(12, 0)}, std::nullopt},
        {"a query after the mapping's change", {{Step::Kind::mappingChanged, 12}, anchor(13, 0)}, 0u},
        {"raw events not selected yet: a query's answer does not count",
         {{Step::Kind::awaitSelection, 0}, anchor(10, kLeftMouseButton)},
         std::nullopt},
        {"a query answered before the selection does not count",
         {{Step::Kind::awaitSelection, 0}, anchor(10, kLeftMouseButton), {Step::Kind::selected, 12}, anchor(12, 0)},
         std::nullopt},
        {"a query after the selection anchors the events that follow",
         {{Step::Kind::awaitSelection, 0}, {Step::Kind::selected, 12}, anchor(13, 0), press(14)},
         kLeftMouseButton},
        {"the sequence numbers wrap around",
         {anchor(0xfffffffeu, 0), press(0xffffffffu), release(0), press(1)},
         kLeftMouseButton},
    };
    for (const Case& c : cases) {
        HeldButtons held;
        for (const Step& step : c.steps) run(held, step);
        EXPECT_EQ(held.held(), c.held) << c.name;
    }
}

TEST(HeldButtons, MoreEventsAfterAQueryThanAreKeptLeaveTheButtonsUnknown) {
    HeldButtons held;
    for (std::uint32_t i = 0; i < 40; ++i) run(held, i % 2 == 0 ? press(20 + i) : release(20 + i));
    run(held, anchor(10, 0));
    EXPECT_EQ(held.held(), std::nullopt);
    // A later query finds every event after it kept.
    run(held, anchor(100, kLeftMouseButton));
    EXPECT_EQ(held.held(), kLeftMouseButton);
}

}  // namespace
