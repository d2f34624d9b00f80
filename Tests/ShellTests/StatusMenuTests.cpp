// SPDX-License-Identifier: MIT
// StatusMenuTests.cpp: the status menu's titles, order, states, menu shortcuts and the
// saved-layout submenus, read from the menu model.
#include "Arvelo/Shell/StatusMenu.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace arvelo;

namespace {

std::vector<std::string> titles(const Menu& menu) {
    std::vector<std::string> result;
    for (const MenuItem& item : menu) result.push_back(item.separator ? "-" : item.title);
    return result;
}

const MenuItem* find(const Menu& menu, const std::string& title) {
    for (const MenuItem& item : menu)
        if (item.title == title) return &item;
    return nullptr;
}

struct Recorder {
    std::vector<std::string> calls;
    StatusMenuActions actions() {
        StatusMenuActions a;
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        a.openDashboard = record("openDashboard");
        a.openPermissions = record("openPermissions");
        a.arrange = record("arrange");
        a.restore = record("restore");
        a.recallLayout = [this](int slot) { calls.push_back("recall " + std::to_string(slot)); };
        a.saveLayout = [this](int slot) { calls.push_back("save " + std::to_string(slot)); };
        a.toggleWindowMap = record("toggleWindowMap");
        a.overview = record("overview");
        a.toggleLogin = record("toggleLogin");
        a.quit = record("quit");
        return a;
    }
};

}  // namespace

TEST(StatusMenu, ListsEveryItemInOrderWithItsAction) {
    Recorder recorder;
    const Menu menu = buildStatusMenu({}, recorder.actions());
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Open Vomira…", "Desktop Check…", "-", "Set Windows",
                                                      "Free All Windows", "Saved Layouts", "Save Current Layout",
                                                      "Window Map", "-", "-", "Open at Login", "Quit Vomira"}));
    for (const MenuItem& item : menu) {
        // Only the Window Map shows a key in the top level.
        EXPECT_EQ(item.shortcutText(), item.title == "Window Map" ? "Ctrl+Alt+W" : "") << item.title;
        if (!item.separator && item.submenu.empty()) item.trigger();
    }
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openDashboard", "openPermissions", "arrange", "restore",
                                                        "toggleWindowMap", "toggleLogin", "quit"}));
    EXPECT_EQ(find(menu, "Saved Layouts")->action, "");
    EXPECT_EQ(find(menu, "Save Current Layout")->action, "");
    EXPECT_EQ(find(menu, "Window Map")->toolTip,
              "Press Ctrl+Alt+W for a map of every window, including tabs and minimized ones.");
}

TEST(StatusMenu, MenuShortcutsReadAsTheDesktopWritesThem) {
    const struct {
        std::string key;
        std::uint32_t mask;
        std::string text;
    } cases[] = {
        {"w", kMenuControlKey | kMenuAltKey, "Ctrl+Alt+W"},
        {"2", kMenuControlKey | kMenuAltKey, "Ctrl+Alt+2"},
        {"9", kMenuControlKey | kMenuAltKey | kMenuShiftKey, "Ctrl+Alt+Shift+9"},
        {"p", kMenuSuperKey | kMenuAltKey, "Super+Alt+P"},
        {"k", kMenuSuperKey | kMenuShiftKey, "Super+Shift+K"},
        {",", 0, ","},
        {"", kMenuSuperKey, ""},
        {"no key", kMenuSuperKey, ""},
    };
    for (const auto& c : cases) {
        MenuItem item;
        item.shortcutKey = c.key;
        item.shortcutModifiers = c.mask;
        EXPECT_EQ(item.shortcutText(), c.text) << c.key;
    }
}

TEST(StatusMenu, ShowEverythingAndTheKitItemsAppearOnlyWhenThereIsSomethingToShow) {
    Recorder recorder;
    StatusMenuActions actions = recorder.actions();
    actions.populateKit = [](Menu& menu) {
        MenuItem header;
        header.title = "Rev & Uzidu";
        header.enabled = false;
        menu.push_back(header);
    };
    StatusMenuState state;
    state.showEverything = true;
    const Menu menu = buildStatusMenu(state, actions);
    EXPECT_EQ(titles(menu),
              (std::vector<std::string>{"Open Vomira…", "Desktop Check…", "-", "Set Windows", "Free All Windows",
                                        "Saved Layouts", "Save Current Layout", "Window Map", "Show Everything", "-",
                                        "Rev & Uzidu", "-", "Open at Login", "Quit Vomira"}));
    find(menu, "Show Everything")->trigger();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"overview"});
}

TEST(StatusMenu, SwitchesReflectTheirState) {
    for (bool on : {false, true}) {
        StatusMenuState state;
        state.windowMapEnabled = on;
        state.openAtLogin = !on;
        const Menu menu = buildStatusMenu(state, {});
        EXPECT_EQ(find(menu, "Window Map")->on, on);
        EXPECT_EQ(find(menu, "Open at Login")->on, !on);
        EXPECT_FALSE(find(menu, "Set Windows")->on);
        // Switches stay switches when off.
        EXPECT_TRUE(find(menu, "Window Map")->checkable);
        EXPECT_TRUE(find(menu, "Open at Login")->checkable);
        EXPECT_FALSE(find(menu, "Set Windows")->checkable);
    }
}

TEST(StatusMenu, WithoutSavedLayoutsTheRecallSubmenuSaysSoAndEverySlotCanBeSaved) {
    const MenuItem recall = buildRecallItem({}, {});
    EXPECT_EQ(recall.title, "Saved Layouts");
    EXPECT_EQ(titles(recall.submenu), std::vector<std::string>{"No Saved Layouts"});
    EXPECT_FALSE(recall.submenu[0].enabled);
    EXPECT_FALSE(recall.submenu[0].trigger());

    const MenuItem save = buildSaveItem({}, {});
    EXPECT_EQ(save.title, "Save Current Layout");
    EXPECT_EQ(save.action, "");
    ASSERT_EQ(save.submenu.size(), 9u);
    for (int slot = 1; slot <= 9; ++slot) {
        const MenuItem& item = save.submenu[static_cast<std::size_t>(slot - 1)];
        EXPECT_EQ(item.title, "Layout " + std::to_string(slot));
        EXPECT_EQ(item.shortcutKey, std::to_string(slot));
        EXPECT_EQ(item.shortcutModifiers, 0xE0000u);
        EXPECT_EQ(item.tag, slot);
        EXPECT_EQ(item.action, "saveLayout:");
    }
}

TEST(StatusMenu, AKeyAnotherProgramHoldsIsNotOfferedAndItsItemSaysWhoHoldsIt) {
    // icewm's stock bindings hold Ctrl+Alt+1 and Ctrl+Alt+Shift+2 (and Ctrl+Alt+W here).
    StatusMenuState state;
    state.saved = {{1, "Layout 1", false, std::nullopt}, {2, "Layout 2", false, std::nullopt}};
    state.heldShortcuts = {{"Ctrl+Alt+1", "Ctrl+Alt+1 is held by icewm's default key bindings"},
                           {"Ctrl+Alt+Shift+2", "Ctrl+Alt+Shift+2 is held by icewm's default key bindings"},
                           {"Ctrl+Alt+W", "Ctrl+Alt+W is held by another program"}};
    const Menu menu = buildStatusMenu(state, {});
    std::vector<const MenuItem*> all;
    for (const MenuItem& item : menu) {
        all.push_back(&item);
        for (const MenuItem& inner : item.submenu) all.push_back(&inner);
    }
    for (const MenuItem* item : all) EXPECT_FALSE(state.heldShortcuts.contains(item->shortcutText())) << item->title;
    const struct {
        const char* parent;
        std::size_t row;
        std::string shortcut;
        std::string toolTipMentions;
    } rows[] = {
        {"Saved Layouts", 0, "", "Ctrl+Alt+1 is held by icewm's default key bindings."},
        {"Saved Layouts", 1, "Ctrl+Alt+2", ""},
        {"Save Current Layout", 0, "Ctrl+Alt+Shift+1", ""},
        {"Save Current Layout", 1, "", "Ctrl+Alt+Shift+2 is held by icewm's default key bindings."},
    };
    for (const auto& r : rows) {
        const MenuItem& item = find(menu, r.parent)->submenu.at(r.row);
        EXPECT_EQ(item.shortcutText(), r.shortcut) << r.parent << " " << r.row;
        EXPECT_NE(item.toolTip.find(r.toolTipMentions), std::string::npos) << item.toolTip;
        if (r.toolTipMentions.empty()) {
            EXPECT_EQ(item.toolTip, "");
        }
    }
    const MenuItem* map = find(menu, "Window Map");
    EXPECT_EQ(map->shortcutText(), "");
    EXPECT_EQ(map->toolTip.find("Press Ctrl+Alt+W"), std::string::npos) << map->toolTip;
    EXPECT_NE(map->toolTip.find("Ctrl+Alt+W is held by another program."), std::string::npos) << map->toolTip;
}

TEST(StatusMenu, NoMenuIsMoreThanTwoLevelsDeep) {
    StatusMenuState state;
    state.saved = {{1, "Layout 1", false, std::nullopt}, {4, "Layout 4", false, 1765368000.0}};
    const Menu menu = buildStatusMenu(state, {});
    for (const MenuItem& item : menu)
        for (const MenuItem& inner : item.submenu)
            EXPECT_TRUE(inner.submenu.empty()) << item.title << " > " << inner.title;
}

TEST(StatusMenu, SavedSlotsAreListedForRecallAndMarkedForReplacement) {
    Recorder recorder;
    const double savedAt = 1765368000;  // seconds since 1970
    const std::vector<SavedLayoutEntry> saved = {
        {3, "Layout 3", false, savedAt},
        {5, "Focus set", true, savedAt},  // a focus-window record: neither listed nor counted
        {7, "Layout 7", false, std::nullopt},
    };
    const MenuItem layouts = buildRecallItem(saved, recorder.actions());
    ASSERT_EQ(titles(layouts.submenu),
              (std::vector<std::string>{"Layout 3  ·  " + formatSavedLayoutDate(savedAt), "Layout 7"}));
    const MenuItem& recall = layouts.submenu[0];
    EXPECT_EQ(recall.shortcutKey, "3");
    EXPECT_EQ(recall.shortcutModifiers, 0xC0000u);
    EXPECT_EQ(recall.tag, 3);
    EXPECT_EQ(recall.action, "recallLayout:");

    const Menu save = buildSaveItem(saved, recorder.actions()).submenu;
    EXPECT_EQ(save[2].title, "Layout 3 (replace)");
    EXPECT_EQ(save[4].title, "Layout 5");
    EXPECT_EQ(save[6].title, "Layout 7 (replace)");

    recall.trigger();
    save[4].trigger();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"recall 3", "save 5"}));
}

TEST(StatusMenu, SavedDatesReadAsMediumDateAndShortTime) {
    const std::string previousZone = std::getenv("TZ") ? std::getenv("TZ") : "";
    const bool hadZone = std::getenv("TZ") != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string previousLocale = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");

    EXPECT_EQ(formatSavedLayoutDate(1765368000), "10 Dec 2025, 12:00");
    EXPECT_EQ(formatSavedLayoutDate(0), "1 Jan 1970, 00:00");

    std::setlocale(LC_TIME, previousLocale.c_str());
    if (hadZone)
        setenv("TZ", previousZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
