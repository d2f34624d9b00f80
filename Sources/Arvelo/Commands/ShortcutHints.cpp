// SPDX-License-Identifier: MIT
// ShortcutHints.cpp: the arranger's key hints from its key table and the keys held elsewhere.
#include "Arvelo/Commands/ShortcutHints.h"

#include "Arvelo/Commands/ArrangerHotKeyTable.h"
#include "Platform/KeyNotation.h"

#include <optional>
#include <vector>

namespace arvelo {

namespace {

// Every key that runs `kind`, by name, in table order.
std::vector<std::string> keysOf(ArrangerShortcut::Kind kind) {
    std::vector<std::string> names;
    for (const ArrangerHotKey& key : arrangerHotKeys()) {
        const auto shortcut = arrangerShortcut(key.id);
        if (shortcut && shortcut->kind == kind) names.push_back(platform::hotKeyName(key.keyCode, key.modifiers));
    }
    return names;
}

// The first key for `kind` that no other program holds.
std::optional<std::string> workingKey(ArrangerShortcut::Kind kind, const HeldShortcuts& held) {
    for (const std::string& name : keysOf(kind))
        if (!held.contains(name)) return name;
    return std::nullopt;
}

// "<key> <what>", or "<what>: <who holds its key>" when every key for it is held.
std::string hint(ArrangerShortcut::Kind kind, const char* what, const HeldShortcuts& held) {
    if (const auto key = workingKey(kind, held)) return *key + " " + what;
    const std::vector<std::string> keys = keysOf(kind);
    const auto holder = keys.empty() ? held.end() : held.find(keys.front());
    return std::string(what) + (holder == held.end() ? std::string() : ": " + holder->second);
}

}  // namespace

std::string overviewKeysHint(const HeldShortcuts& held) {
    using Kind = ArrangerShortcut::Kind;
    constexpr const char* kSeparator = "   \u00b7   ";
    return hint(Kind::focusUnderPointer, "focus", held) + kSeparator + hint(Kind::zoomOut, "step out", held) +
           kSeparator + hint(Kind::back, "back", held) + kSeparator + hint(Kind::forward, "forward", held);
}

std::string showEverythingKeyHint(const HeldShortcuts& held) {
    const auto key = workingKey(ArrangerShortcut::Kind::showEverything, held);
    return key ? *key + "  show everything" : hint(ArrangerShortcut::Kind::showEverything, "show everything", held);
}

std::string zoomBarToolTip(const HeldShortcuts& held) {
    const auto key = workingKey(ArrangerShortcut::Kind::showEverything, held);
    return key ? "Back to all your windows (" + *key + ")" : "Back to all your windows";
}

}  // namespace arvelo
