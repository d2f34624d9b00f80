// SPDX-License-Identifier: MIT
// AtomNames.cpp: the names of atoms already asked of the server.
#include "Platform/X11/AtomNames.h"

namespace platform::x11 {

std::optional<std::string> AtomNames::find(xcb_atom_t atom) const {
    std::lock_guard lock(mutex_);
    const auto it = names_.find(atom);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

void AtomNames::store(xcb_atom_t atom, std::string name) {
    std::lock_guard lock(mutex_);
    names_.insert_or_assign(atom, std::move(name));
}

}  // namespace platform::x11
