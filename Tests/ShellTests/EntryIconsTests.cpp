// SPDX-License-Identifier: MIT
// EntryIconsTests.cpp: the views' desktop-entry icons, on the virtual clock: the first question
// asks for one background read and is answered "" until it arrives; then identities find
// their entries' icons, letter case aside, and each read that brings news replaces the table
// and tells the views.
#include "Arvelo/Shell/EntryIcons.h"
#include "Platform/Sim/VirtualClock.h"

#include <gtest/gtest.h>

using namespace arvelo;

namespace {

TEST(EntryIcons, NoIconUntilTheOneReadArrivesThenFromItsTable) {
    auto clock = std::make_shared<platform::sim::VirtualClock>();
    std::vector<tenvik::DesktopEntry> onDisk = {
        {"debian-xterm", "XTerm", "utilities-terminal", "XTerm"},
        {"org.gnome.Nautilus", "Files", "system-file-manager", "org.gnome.Nautilus"}};
    int reads = 0;
    auto reader = std::make_shared<tenvik::InstalledApplicationsReader>(clock, [&] {
        ++reads;
        return onDisk;
    });
    int told = 0;
    auto icons = std::make_shared<EntryIcons>(reader, [&] { ++told; });
    const auto lookup = icons->lookup();
    const auto settle = [&] {
        clock->runBackground(tenvik::InstalledApplicationsReader::kQueueLabel);
        clock->drain();
    };
    EXPECT_EQ(clock->pendingBackground(), 0u) << "nothing is read before an icon is asked for";

    EXPECT_EQ(lookup("org.gnome.Nautilus"), "");
    EXPECT_EQ(lookup("xterm"), "");
    EXPECT_EQ(clock->pendingBackground(), 1u) << "one read for every question before it arrives";
    settle();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(told, 1);
    const struct {
        const char* identity;
        const char* icon;
    } cases[] = {
        {"org.gnome.Nautilus", "system-file-manager"},  // the identifier
        {"xterm", "utilities-terminal"},                // the identifier, letter case aside
        {"DEBIAN-XTERM", "utilities-terminal"},         // the desktop ID
        {"org.example.Missing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup(c.identity), c.icon) << c.identity;
    EXPECT_EQ(clock->pendingBackground(), 0u) << "known entries are not read again by a question";

    // A later read (the Focus tab's) that brings news replaces the table and tells the views.
    onDisk[1].icon = "org.gnome.Nautilus";
    reader->refresh();
    settle();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(lookup("org.gnome.Nautilus"), "org.gnome.Nautilus");

    // The views' lookup outlives the table: it answers "" then.
    icons.reset();
    EXPECT_EQ(lookup("xterm"), "");
}

}  // namespace
