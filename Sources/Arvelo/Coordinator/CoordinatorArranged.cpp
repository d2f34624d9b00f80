// SPDX-License-Identifier: MIT
// CoordinatorArranged.cpp: the arranged windows: the keys the trees of the display states hold,
// worked out again only once the states were written, and their records in the window table,
// looked up again only once the keys or the table's records changed. The tick's rules ask them
// many times a beat.
#include "Arvelo/Coordinator/Coordinator.h"

#include <algorithm>

namespace arvelo {

std::set<std::string> Coordinator::managedHere() const { return arrangedKeys()->all; }

std::shared_ptr<const Coordinator::ArrangedKeys> Coordinator::arrangedKeys() const {
    if (arrangedKeys_ && arrangedKeysWrites_ == states.writes()) return arrangedKeys_;
    auto keys = std::make_shared<ArrangedKeys>();
    for (const auto& [id, state] : states.get()) {
        auto inTree = state.root.allWindows();
        keys->all.insert(inTree.begin(), inTree.end());
        keys->trees.emplace_back(id, std::move(inTree));
    }
    arrangedKeys_ = std::move(keys);
    arrangedKeysWrites_ = states.writes();
    return arrangedKeys_;
}

std::shared_ptr<const Coordinator::ArrangedRecords> Coordinator::arrangedRecords() const {
    const auto keys = arrangedKeys();
    const auto& records = access->records;
    if (arrangedRecords_ && arrangedRecords_->keys == keys && arrangedRecords_->table.size() == records.size() &&
        std::equal(records.begin(), records.end(), arrangedRecords_->table.begin(),
                   [](const auto& entry, const auto& record) { return entry.second == record; }))
        return arrangedRecords_;
    auto arranged = std::make_shared<ArrangedRecords>();
    arranged->keys = keys;
    arranged->table.reserve(records.size());
    for (const auto& [key, record] : records) arranged->table.push_back(record);
    const auto entry = [&](const std::string& key) {
        const auto found = records.find(key);
        return ArrangedRecords::Entry{key, found == records.end() ? nullptr : found->second};
    };
    for (const auto& [displayID, inTree] : keys->trees) {
        auto& tree = arranged->trees.emplace_back();
        for (const auto& key : inTree) tree.push_back(entry(key));
    }
    for (const auto& key : keys->all) {
        arranged->all.push_back(entry(key));
        if (arranged->all.back().record) arranged->byAddress.push_back(arranged->all.back().record.get());
    }
    std::sort(arranged->byAddress.begin(), arranged->byAddress.end());
    arrangedRecords_ = std::move(arranged);
    return arrangedRecords_;
}

}  // namespace arvelo
