// SPDX-License-Identifier: MIT
// WindowTableView.h: a read-only view of a window table (records by window key) for those who
// read records and never write one: finding, testing and walking it yield const records. It
// refers to the table, which outlives it (the coordinator's, or a test's own).
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Arvelo/Windows/WindowRecord.h"

namespace arvelo {

class WindowTableView {
public:
    using Table = std::map<std::string, std::shared_ptr<WindowRecord>>;

    // Walks the table in its keys' order; each entry is the key and the record, as const.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<const std::string&, std::shared_ptr<const WindowRecord>>;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        Iterator() = default;
        explicit Iterator(Table::const_iterator at) : at_(at) {}
        value_type operator*() const { return {at_->first, at_->second}; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Table::const_iterator at_;
    };

    // A view of the table, which must outlive it (a temporary table is refused).
    WindowTableView(const Table& table) : table_(&table) {}
    WindowTableView(Table&&) = delete;

    // The record of the window with this key; null when the table holds none.
    std::shared_ptr<const WindowRecord> find(const std::string& key) const {
        const auto it = table_->find(key);
        return it == table_->end() ? nullptr : it->second;
    }
    // The same, for a key the table must hold (std::out_of_range otherwise).
    std::shared_ptr<const WindowRecord> at(const std::string& key) const { return table_->at(key); }
    bool contains(const std::string& key) const { return table_->contains(key); }
    std::size_t size() const { return table_->size(); }
    bool empty() const { return table_->empty(); }
    Iterator begin() const { return Iterator(table_->begin()); }
    Iterator end() const { return Iterator(table_->end()); }

private:
    const Table* table_;
};

}  // namespace arvelo
