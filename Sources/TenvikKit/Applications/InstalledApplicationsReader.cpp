// SPDX-License-Identifier: MIT
// InstalledApplicationsReader.cpp: one read at a time, stale results dropped.
#include "TenvikKit/Applications/InstalledApplicationsReader.h"

namespace tenvik {

InstalledApplicationsReader::InstalledApplicationsReader(std::shared_ptr<platform::Dispatcher> dispatch, Read read)
    : read_(std::move(read)), queue_(std::move(dispatch), kQueueLabel) {}

void InstalledApplicationsReader::refresh() {
    ++generation_;
    if (!reading_) start();
}

void InstalledApplicationsReader::readIfUnknown() {
    if (!entries_ && !reading_) refresh();
}

void InstalledApplicationsReader::start() {
    reading_ = true;
    // `this` is followed only on the main thread, where the queue answers while it exists.
    queue_.async([this, read = read_, generation = generation_]() -> std::function<void()> {
        auto entries = std::make_shared<std::vector<DesktopEntry>>(read());
        return [this, generation, entries] { arrive(generation, std::move(*entries)); };
    });
}

void InstalledApplicationsReader::arrive(std::uint64_t generation, std::vector<DesktopEntry> entries) {
    reading_ = false;
    // A read asked for after this one began may see what this one missed.
    if (generation != generation_) {
        start();
        return;
    }
    if (entries_ == entries) return;
    entries_ = std::move(entries);
    didChange.notify();
}

}  // namespace tenvik
