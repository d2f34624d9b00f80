// SPDX-License-Identifier: MIT
// HotKeyManager.h: the kit's three global hot keys (toggle pin, toggle focus, release all)
// over the platform's hot-key service, under owner 2 with ids counted from 1 and never reused.
// Its handler declines presses of other owners' keys (the arranger's, owner 1), so both sets
// share the keyboard. A press of a registered id becomes an Action for the owner.
// Failures are logged and kept as the last registration error. Main thread only.
#pragma once

#include "Platform/HotKeys.h"
#include "TenvikKit/Settings/HotKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvik {

class HotKeyManager {
public:
    enum class Action { togglePin, toggleFocus, releaseAll };

    // The owner the kit's keys are registered under.
    static constexpr std::uint32_t kOwner = 2;
    // The status reported when the desktop offers no global hot keys at all.
    static constexpr platform::StatusCode kNoHotKeyServiceStatus = -50;

    explicit HotKeyManager(std::shared_ptr<platform::HotKeys> hotKeys);
    // Releases the keys and removes the handler.
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    void installEventHandlerIfNeeded();
    void removeEventHandler();
    // Registers one shortcut for an action; an absent shortcut registers nothing and uses no id.
    void registerHotKey(const std::optional<HotKey>& hotKey, Action action);
    void unregisterAll();
    // A press of one of this manager's ids.
    void handleHotKey(std::uint32_t id);

    std::function<void(Action)> onAction;
    // Why the last registration failed (the sentence shown to the user); absent when none did
    // since the error was last cleared.
    const std::optional<std::string>& lastRegistrationError() const { return lastRegistrationError_; }
    void clearRegistrationError() { lastRegistrationError_.reset(); }

    bool hasEventHandler() const { return eventHandler_ != 0; }
    const std::map<std::uint32_t, Action>& actionsByID() const { return actionsByID_; }
    std::uint32_t nextHotKeyID() const { return nextHotKeyID_; }

private:
    platform::StatusCode hotKeyEventHandler(platform::HotKeyID identity);

    std::shared_ptr<platform::HotKeys> hotKeys_;
    platform::HotKeyHandlerRef eventHandler_ = 0;
    std::vector<platform::HotKeyRef> hotKeyReferences_;
    std::map<std::uint32_t, Action> actionsByID_;
    std::uint32_t nextHotKeyID_ = 1;
    std::optional<std::string> lastRegistrationError_;
};

std::string_view toString(HotKeyManager::Action action);

}  // namespace tenvik
