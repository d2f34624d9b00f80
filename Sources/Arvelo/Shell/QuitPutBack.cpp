// SPDX-License-Identifier: MIT
// QuitPutBack.cpp: the recovery file read into the windows to put back, and the words for how
// far the put-back got.
#include "Arvelo/Shell/QuitPutBack.h"

#include "Arvelo/State/RestoreEntry.h"
#include "Arvelo/State/StateFiles.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/PutBackAtExit.h"

#include <mutex>

namespace arvelo {

namespace {

std::string windowsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " window" : " windows"); }

// What the put-back did so far, for the deadline's line.
std::string said(std::size_t named, const platform::x11::PutBackCount& count) {
    std::string text = "restore.json named " + windowsText(named);
    if (!count.connected) return text + "; no X connection of its own was made yet to put them back";
    text += ", put back on an X connection of its own: " + std::to_string(count.shown) + " shown again, " +
            std::to_string(count.sent) + " sent their original frames; " + std::to_string(count.confirmed) +
            " confirmed back";
    const std::size_t away = named - std::min(named, count.confirmed + count.gone);
    if (away > 0) text += ", " + std::to_string(away) + " not yet (their entries stay)";
    if (count.gone > 0) text += ", " + std::to_string(count.gone) + " no longer there";
    return text;
}

}  // namespace

QuitPutBack quitPutBack(std::filesystem::path recoveryFile, std::string display) {
    // The connection made once the quit began, if it is there by the time it is needed.
    struct Ready {
        std::mutex mutex;
        std::shared_ptr<platform::x11::Connection> connection;
    };
    const auto ready = std::make_shared<Ready>();
    QuitPutBack result;
    result.prepare = [ready, display] {
        auto connection =
            platform::x11::Connection::open(display.empty() ? nullptr : display.c_str(), QuitDeadline::kQuitBound,
                                            platform::x11::Connection::Events::none);
        std::lock_guard lock(ready->mutex);
        ready->connection = std::move(connection);
    };
    result.putBack = [ready, recoveryFile = std::move(recoveryFile), display = std::move(display)](
                         QuitDeadline::Clock::time_point until, const QuitDeadline::Say& say) {
        // Whatever the main thread does next, it moves no window any more.
        platform::x11::haltWindowWrites();
        const auto read = StateFiles::readRestoreAt(recoveryFile);
        // No file: every window is confirmed back, or none was ever moved.
        if (!read.value) {
            if (!read.problem.empty())
                say("restore.json could not be read to put the windows back (" + read.problem + ")", false);
            return;
        }
        std::vector<platform::x11::WindowToPutBack> windows;
        for (const RestoreEntry& entry : *read.value)
            if (entry.window) windows.push_back({*entry.window, entry.pid, entry.frame});
        if (windows.empty()) return;
        const std::size_t named = windows.size();
        say(said(named, {}), false);
        // Progress: the connection made, or windows the window manager changed since the last read.
        platform::x11::PutBackCount last;
        const auto left = std::chrono::duration<double>(until - QuitDeadline::Clock::now()).count();
        std::shared_ptr<platform::x11::Connection> connection;
        {
            std::lock_guard lock(ready->mutex);
            connection = ready->connection;
        }
        platform::x11::putBackAtExit(
            display, windows, platform::x11::Deadline::in(left),
            [&](const platform::x11::PutBackCount& count) {
                const bool progress = count.connected != last.connected || count.changes != last.changes ||
                                      count.confirmed != last.confirmed;
                last = count;
                say(said(named, count), progress);
            },
            connection);
    };
    return result;
}

}  // namespace arvelo
