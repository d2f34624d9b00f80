// SPDX-License-Identifier: MIT
// DescriptorWatch: the process's file descriptors, kept from running out. Out of descriptors,
// nothing works any more and nothing says why: Qt's X connection waits for good for a
// descriptor the server sends it (a shared-memory picture), state files cannot be written and
// later launches cannot be answered. So the soft limit is raised to the hard one at the start,
// a start with too few to run on is refused, a reserve is held from the start, and the count
// is looked at before a later launch's arguments are acted on and within a second of work
// that may open descriptors (an arrangement, a pin's capture), at most once a second while
// such work goes on; a program with nothing to do is not woken for it. Once few are left (or a
// later launch's connection could not be taken for want of one) the reserve is let go, so the
// quit that puts the windows back has room, and the shortage is told once.
#pragma once

#include "Platform/Dispatch.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arvelo {

class DescriptorWatch : public std::enable_shared_from_this<DescriptorWatch> {
public:
    // Fewer than this many may be open: the program does not start.
    static constexpr std::size_t kNeeded = 64;
    // Held from the start, let go at a shortage.
    static constexpr std::size_t kReserve = 16;
    // Fewer than this many left (the reserve counted as open) is a shortage.
    static constexpr std::size_t kLowWater = 8;
    // The longest a look waits after work was noted.
    static constexpr double kInterval = 1.0;

    // Raises the soft limit on open descriptors to the hard one; answers the limit in force.
    static std::size_t raiseLimit();
    // The limit in force.
    static std::size_t limit();
    // How many descriptors are open now; none when they cannot be counted (none left to look).
    static std::optional<std::size_t> openCount();
    // Whether an error number says that no descriptor was left.
    static bool exhausted(int error);
    // The line a start with too few descriptors ends with.
    static std::string tooFewToStart(std::size_t limit);
    // The line a shortage while running is told with.
    static std::string shortageLine(std::size_t limit);

    // Starts the watch: the reserve is taken, and `onShortage` is called once, on the main
    // thread, at the first shortage. `open` counts the open descriptors and `limit` reads the
    // limit (another process may lower it): openCount and limit by default.
    static std::shared_ptr<DescriptorWatch> start(std::shared_ptr<platform::Dispatcher> dispatch,
                                                  std::function<void()> onShortage,
                                                  std::function<std::optional<std::size_t>()> open = openCount,
                                                  std::function<std::size_t()> limit = DescriptorWatch::limit);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // Main thread: a descriptor was wanted and none was left (a later launch's connection).
    void ranOut();
    // Main thread: work is under way that may open descriptors: a look comes within kInterval
    // (one look for all the work noted meanwhile).
    void noteWork();
    // Main thread: looks now, before work that opens several at once (a later launch's
    // arguments); answers whether there is a shortage (told, or told before).
    bool shortNow();
    // Whether the reserve is still held.
    bool holdsReserve() const { return !reserve_.empty(); }

private:
    DescriptorWatch(std::shared_ptr<platform::Dispatcher> dispatch, std::function<void()> onShortage,
                    std::function<std::optional<std::size_t>()> open, std::function<std::size_t()> limit);
    void look();
    void letReserveGo();

    std::shared_ptr<platform::Dispatcher> dispatch_;
    std::function<void()> onShortage_;
    std::function<std::optional<std::size_t>()> open_;
    std::function<std::size_t()> limit_;
    std::vector<int> reserve_;
    // The look that noted work asked for.
    platform::TimerHandle lookSoon_;
};

}  // namespace arvelo
