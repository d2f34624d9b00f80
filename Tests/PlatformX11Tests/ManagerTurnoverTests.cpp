// SPDX-License-Identifier: MIT
// ManagerTurnoverTests.cpp: what the window manager's selection and the root's properties say
// while a manager changes hands: every change counts, and the desktop is settled only once a
// manager owns the selection and has listed its clients since.
#include "Platform/X11/ManagerTurnover.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::x11;

namespace {

TEST(ManagerTurnover, SettledOnlyOnceAManagerOwnsTheDesktopAndHasListedItsClients) {
    using Step = std::function<void(TurnoverState&)>;
    const Step taken = [](TurnoverState& s) { s.ownerChanged(true); };
    const Step released = [](TurnoverState& s) { s.ownerChanged(false); };
    const Step announced = [](TurnoverState& s) { s.checkChanged(); };
    const Step listed = [](TurnoverState& s) { s.clientsListed(); };
    struct Case {
        const char* name;
        bool ownedAtStart;
        std::vector<Step> steps;
        std::uint64_t changes;
        bool settled;
    };
    const Case cases[] = {
        {"a running manager", true, {}, 0, true},
        {"its clients listed again", true, {listed, listed}, 0, true},
        {"replaced: the new owner claims it", true, {taken}, 1, false},
        {"replaced: the old one lists what it lets go", true, {taken, listed}, 1, true},
        {"replaced: the new one announces itself", true, {taken, listed, announced}, 2, false},
        {"replaced: and lists its clients", true, {taken, listed, announced, listed}, 2, true},
        {"restarted: gone", true, {listed, released}, 1, false},
        {"restarted: gone, its list written late", true, {released, listed}, 1, false},
        {"restarted: back", true, {released, taken, announced, listed}, 3, true},
        {"killed", true, {released}, 1, false},
        {"a manager that never takes the selection", false, {announced, listed}, 1, true},
        {"no manager yet", false, {announced}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnoverState state;
        state.ownerRead(c.ownedAtStart);
        for (const Step& step : c.steps) step(state);
        const auto turnover = state.turnover();
        EXPECT_EQ(turnover.changes, c.changes);
        EXPECT_EQ(turnover.settled, c.settled);
    }
}

}  // namespace
