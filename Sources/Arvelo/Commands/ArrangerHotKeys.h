// SPDX-License-Identifier: MIT
// ArrangerHotKeys.h: the arranger's global hot keys at run time: registers the fixed table
// under the arranger's owner (telling the arranger which keys another program holds), keeps the
// window-map key in line with its user default, takes presses of its own keys (declining the
// kit's) and runs each id's command on the
// arranger after selecting the display under the pointer.
#pragma once

#include "Arvelo/Commands/ArrangerHotKeyTable.h"
#include "Platform/Services.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arvelo {

class CommandHost;

class ArrangerHotKeys {
public:
    ArrangerHotKeys(std::shared_ptr<CommandHost> arranger, platform::Services services);
    // Unregisters every key and removes the handler.
    ~ArrangerHotKeys();
    ArrangerHotKeys(const ArrangerHotKeys&) = delete;
    ArrangerHotKeys& operator=(const ArrangerHotKeys&) = delete;

    // Installs the handler and registers every key of the table, then the window-map key
    // when it is switched on. A key that cannot be had sets the arranger's status line.
    void installShortcuts();
    // Registers or releases the window-map key to follow "windowMapEnabled".
    void updateWindowMapShortcut();
    // Releases every key, then the window-map key, then removes the handler.
    void uninstall();
    // Runs the command of one id.
    void shortcut(std::uint32_t id);

    // What opens the window map, or closes it when it is open (set by the shell, from the
    // window map).
    void setToggleWindowMap(std::function<void()> toggle) { toggleWindowMap_ = std::move(toggle); }

    // How many keys of the table are registered, and whether the window-map key is.
    std::size_t registeredKeys() const { return shortcuts_.size(); }
    bool mapKeyRegistered() const { return mapShortcut_.has_value(); }

private:
    platform::StatusCode handle(platform::HotKeyID identity);
    // Registers one key; when it cannot, logs and answers the sentence saying why.
    std::optional<std::string> registerKey(const ArrangerHotKey& key, platform::HotKeyRef& ref);
    void focusTileUnderPointer();

    std::shared_ptr<CommandHost> arranger_;
    platform::Services services_;
    platform::Logger logger_;
    std::function<void()> toggleWindowMap_;
    // Registered references: the table's keys in registration order, and the window-map key.
    std::vector<platform::HotKeyRef> shortcuts_;
    std::optional<platform::HotKeyRef> mapShortcut_;
    // The keys that could not be had, by name, each with the sentence saying who holds it.
    std::map<std::string, std::string> held_;
    platform::HotKeyHandlerRef handler_ = 0;
};

}  // namespace arvelo
