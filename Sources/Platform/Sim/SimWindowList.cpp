// SPDX-License-Identifier: MIT
// SimWindowList.cpp: listing the simulated windows in stacking order.
#include "Platform/Sim/SimWindowList.h"

namespace platform::sim {

SimWindowList::SimWindowList(std::shared_ptr<World> world) : world_(std::move(world)) {
    const std::weak_ptr<int> alive = alive_;
    worldObservers_.push_back(world_->windowDidShow.connect([this, alive] {
        world_->clock().async([this, alive] {
            if (!alive.expired()) windowDidAppear.notify();
        });
    }));
    worldObservers_.push_back(world_->windowDidClose.connect([this, alive](std::uint32_t number) {
        world_->clock().async([this, alive, number] {
            if (!alive.expired()) windowDidClose.notify(number);
        });
    }));
    worldObservers_.push_back(world_->windowDidChange.connect([this, alive](std::uint32_t number) {
        world_->clock().async([this, alive, number] {
            if (!alive.expired()) windowDidChange_.notify(number);
        });
    }));
    // The world says nothing of most changes: its news stamp is looked at whenever time passes,
    // and news is told once it moved, on the main queue.
    world_->clock().observeSteps([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired() || !newsArrived.hasObservers()) return;
        const std::uint64_t stamp = world_->newsStamp();
        if (stamp == toldNews_) return;
        toldNews_ = stamp;
        world_->clock().async([this, alive] {
            if (!alive.expired()) newsArrived.notify();
        });
    });
}

SimWindowList::~SimWindowList() { world_->clock().observeSteps(nullptr); }

WindowInfo SimWindowList::describe(std::uint32_t number, const Window& window) {
    const App* owner = world_->app(window.pid);
    return {number,       window.pid,   owner->name.value_or(""), window.layer,
            window.frame, window.title, world_->onScreen(window), window.titleBarHeight};
}

std::vector<WindowInfo> SimWindowList::windows(const WindowListOptions& options) {
    return readWindows(options).windows;
}

WindowListRead SimWindowList::readWindows(const WindowListOptions& options) {
    world_->settle();
    if (world_->windowServerStalled) return {{}, false};
    WindowListRead read;
    for (auto number : world_->stacking()) {
        const Window* window = world_->liveWindow(number);
        if (!window) continue;
        if (world_->unansweredWindows.contains(number)) {
            read.complete = false;
            continue;
        }
        WindowInfo info = describe(number, *window);
        if (options.onScreenOnly && !info.onScreen) continue;
        if (options.excludeDesktopElements && window->desktopElement) continue;
        read.windows.push_back(std::move(info));
    }
    return read;
}

WindowLookup SimWindowList::lookUp(std::uint32_t number) {
    world_->settle();
    if (world_->windowServerStalled || world_->unansweredWindows.contains(number)) return {};
    const Window* window = world_->liveWindow(number);
    if (!window && world_->unmanagedWindows.contains(number)) {
        const Window* held = world_->window(number);
        const App* owner = held ? world_->app(held->pid) : nullptr;
        if (held && held->alive && owner && owner->running) return {WindowLookup::Answer::unlisted, std::nullopt};
    }
    if (!window) return {WindowLookup::Answer::destroyed, std::nullopt};
    return {WindowLookup::Answer::listed, describe(number, *window)};
}

std::optional<Subscription> SimWindowList::watch(std::uint32_t number, std::function<void()> onChange) {
    return windowDidChange_.connect([number, onChange = std::move(onChange)](std::uint32_t changed) {
        if (changed == number && onChange) onChange();
    });
}

}  // namespace platform::sim
