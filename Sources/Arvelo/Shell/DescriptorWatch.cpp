// SPDX-License-Identifier: MIT
// DescriptorWatch: the limit (raised, read), the count of open descriptors (/proc/self/fd), the
// reserve, and the looks: before a handover and soon after work.
#include "Arvelo/Shell/DescriptorWatch.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace arvelo {

std::size_t DescriptorWatch::raiseLimit() {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return 0;
    if (limits.rlim_cur < limits.rlim_max) {
        rlimit raised = limits;
        raised.rlim_cur = limits.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limits = raised;
    }
    return limits.rlim_cur == RLIM_INFINITY ? std::size_t(-1) : static_cast<std::size_t>(limits.rlim_cur);
}

std::size_t DescriptorWatch::limit() {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return 0;
    return limits.rlim_cur == RLIM_INFINITY ? std::size_t(-1) : static_cast<std::size_t>(limits.rlim_cur);
}

std::optional<std::size_t> DescriptorWatch::openCount() {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return std::nullopt;
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    // The folder's own descriptor was counted too.
    return count > 0 ? count - 1 : 0;
}

bool DescriptorWatch::exhausted(int error) { return error == EMFILE || error == ENFILE; }

std::string DescriptorWatch::tooFewToStart(std::size_t limit) {
    return "only " + std::to_string(limit) + " file descriptors may be open (ulimit -n), and Vomira needs at least " +
           std::to_string(kNeeded) + ": raise the limit (ulimit -n 1024) and start it again.";
}

std::string DescriptorWatch::shortageLine(std::size_t limit) {
    return "out of file descriptors (at most " + std::to_string(limit) +
           " may be open, ulimit -n): Vomira puts the windows back and ends. Raise the limit and start it again.";
}

std::shared_ptr<DescriptorWatch> DescriptorWatch::start(std::shared_ptr<platform::Dispatcher> dispatch,
                                                        std::function<void()> onShortage,
                                                        std::function<std::optional<std::size_t>()> open,
                                                        std::function<std::size_t()> limit) {
    return std::shared_ptr<DescriptorWatch>(
        new DescriptorWatch(std::move(dispatch), std::move(onShortage), std::move(open), std::move(limit)));
}

DescriptorWatch::DescriptorWatch(std::shared_ptr<platform::Dispatcher> dispatch, std::function<void()> onShortage,
                                 std::function<std::optional<std::size_t>()> open, std::function<std::size_t()> limit)
    : dispatch_(std::move(dispatch)),
      onShortage_(std::move(onShortage)),
      open_(std::move(open)),
      limit_(std::move(limit)) {
    for (std::size_t i = 0; i < kReserve; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        reserve_.push_back(fd);
    }
}

DescriptorWatch::~DescriptorWatch() {
    lookSoon_.invalidate();
    letReserveGo();
}

void DescriptorWatch::look() {
    const std::optional<std::size_t> open = open_();
    // Not even the list could be read: none is left.
    if (!open || *open + kLowWater > limit_()) ranOut();
}

bool DescriptorWatch::shortNow() {
    if (onShortage_) look();
    return !onShortage_;
}

void DescriptorWatch::noteWork() {
    if (!onShortage_ || lookSoon_.isValid()) return;
    lookSoon_ = dispatch_->after(kInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->look();
    });
}

void DescriptorWatch::ranOut() {
    if (!onShortage_) return;
    lookSoon_.invalidate();
    letReserveGo();
    // Told from the main queue: the caller may be in the middle of what ran out.
    dispatch_->async([told = std::exchange(onShortage_, {})] { told(); });
}

void DescriptorWatch::letReserveGo() {
    for (const int fd : reserve_) ::close(fd);
    reserve_.clear();
}

}  // namespace arvelo
