// SPDX-License-Identifier: MIT
// HotKey.h: one global shortcut of the kit: a key code of the fixed key table and the modifier
// mask (Super 0x100, Shift 0x200, Alt 0x800, Ctrl 0x1000). Its text ("Super+Alt+P", also its
// stored form) and that text read back, its shortcut for a menu item, and the encoded
// form earlier builds stored ({"keyCode": 35, "modifiers": 2304}, or null for no shortcut).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvik {

// Modifier flags of a menu item's shortcut.
inline constexpr std::uint32_t kMenuShiftFlag = 0x20000;
inline constexpr std::uint32_t kMenuControlFlag = 0x40000;
inline constexpr std::uint32_t kMenuAltFlag = 0x80000;
inline constexpr std::uint32_t kMenuSuperFlag = 0x100000;

struct MenuShortcut {
    std::string key;  // one lower-case letter or digit
    std::uint32_t modifierFlags = 0;
    friend bool operator==(const MenuShortcut&, const MenuShortcut&) = default;
};

struct HotKey {
    static constexpr std::uint32_t kSuper = 0x100;
    static constexpr std::uint32_t kShift = 0x200;
    static constexpr std::uint32_t kAlt = 0x800;
    static constexpr std::uint32_t kControl = 0x1000;

    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    friend bool operator==(const HotKey&, const HotKey&) = default;

    // Holds Super, Ctrl or Alt: only such a shortcut may be taken from every application (a
    // plain key, or one with Shift alone, would be grabbed for the whole desktop).
    bool holdsGrabModifier() const { return (modifiers & (kSuper | kAlt | kControl)) != 0; }

    // The shortcut as the desktop writes it: "Super+Alt+P", "Ctrl+Shift+F1" ("Key <code>" for
    // a key without a name).
    std::string displayString() const;
    // A text such as displayString() writes, read back; none for anything else.
    static std::optional<HotKey> fromText(std::string_view text);
    // A single letter or digit key: that character in lower case with the menu flags of the
    // modifiers; anything else has none.
    std::optional<MenuShortcut> menuShortcut() const;

    // The name shown for each key a shortcut of the kit may use (58 keys).
    static const std::map<std::uint32_t, std::string>& keyGlyphs();

    // The encoded form of an optional shortcut earlier builds stored, and back: decode() answers false when the bytes
    // are no such form (an absent shortcut is the JSON literal null and decodes as nullopt).
    static std::vector<std::uint8_t> encode(const std::optional<HotKey>& hotKey);
    static bool decode(const std::vector<std::uint8_t>& bytes, std::optional<HotKey>& hotKey);
};

}  // namespace tenvik
