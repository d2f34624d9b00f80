// SPDX-License-Identifier: MIT
// AtomNames: the names of atoms already asked of the server. An atom keeps its name for the
// server's life, so a name read once is never asked again (a monitor's name, read with the
// monitors on every change of the screens). Thread-safe.
#pragma once

#include <xcb/xcb.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::x11 {

class AtomNames {
public:
    std::optional<std::string> find(xcb_atom_t atom) const;
    void store(xcb_atom_t atom, std::string name);

private:
    mutable std::mutex mutex_;
    std::unordered_map<xcb_atom_t, std::string> names_;
};

}  // namespace platform::x11
