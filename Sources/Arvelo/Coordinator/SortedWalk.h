// SPDX-License-Identifier: MIT
// SortedWalk.h: the records of a sorted set of window keys, found by walking the set and the
// window table (a map by the same keys, in the same order) side by side: one step per key instead of
// a lookup each. The beat asks this of every arranged window several times.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace arvelo {

// Calls `visit(key, record)` for each key of `keys` that `table` holds, in key order, until a
// call answers true; answers whether one did. `visit` may change the records, not which keys
// the table holds, unless it answers true.
template <class Record, class Visit>
bool walkSorted(const std::set<std::string>& keys, const std::map<std::string, std::shared_ptr<Record>>& table,
                Visit&& visit) {
    auto entry = table.begin();
    for (const std::string& key : keys) {
        while (entry != table.end() && entry->first < key) ++entry;
        if (entry == table.end()) return false;
        if (entry->first != key) continue;
        if (visit(key, entry->second)) return true;
    }
    return false;
}

}  // namespace arvelo
