// SPDX-License-Identifier: MIT
// EntryIcons.cpp: the table of entry icons, rebuilt from each read that brings news.
#include "Arvelo/Shell/EntryIcons.h"

#include <cctype>

namespace arvelo {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

EntryIcons::EntryIcons(std::shared_ptr<tenvik::InstalledApplicationsReader> reader, std::function<void()> onChange)
    : reader_(std::move(reader)), onChange_(std::move(onChange)) {
    subscription_ = reader_->didChange.connect([this] {
        rebuild();
        if (onChange_) onChange_();
    });
    rebuild();
}

std::string EntryIcons::icon(const std::string& identity) {
    reader_->readIfUnknown();
    const auto it = icons_.find(lower(identity));
    return it == icons_.end() ? std::string() : it->second;
}

std::function<std::string(const std::string&)> EntryIcons::lookup() {
    return [weak = weak_from_this()](const std::string& identity) {
        const auto self = weak.lock();
        return self ? self->icon(identity) : std::string();
    };
}

void EntryIcons::rebuild() {
    icons_.clear();
    if (!reader_->entries()) return;
    for (const auto& entry : *reader_->entries()) {
        if (entry.icon.empty()) continue;
        icons_.emplace(lower(entry.identifier), entry.icon);
        icons_.emplace(lower(entry.desktopID), entry.icon);
    }
}

}  // namespace arvelo
