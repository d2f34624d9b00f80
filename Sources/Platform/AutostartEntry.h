// SPDX-License-Identifier: MIT
// AutostartEntry.h: launch at login on a Linux desktop: the XDG autostart entry
// "<configuration>/autostart/org.vomira.Arvelo.desktop" that starts this program when the
// user logs in. It is enabled while it exists and is neither hidden nor switched off. The
// shell's "Open at Login" and the kit's launch at login share this one entry.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class AutostartEntry {
public:
    static constexpr const char* kFileName = "org.vomira.Arvelo.desktop";

    // `autostartFolder` is usually "$XDG_CONFIG_HOME/autostart"; `executable` the program to start.
    AutostartEntry(std::filesystem::path autostartFolder, std::filesystem::path executable);

    // The entry exists and is neither hidden nor switched off (read at each call).
    bool enabled() const;

    // Each answers an error's description when it fails, nothing when it worked. Removing an
    // entry that is not there works.
    std::optional<std::string> write();
    std::optional<std::string> remove();

    std::filesystem::path entryPath() const { return folder_ / kFileName; }

    // The entry's text for a program path; absent when the path cannot be written in an
    // Exec line (it holds a line break).
    static std::optional<std::string> entryText(const std::filesystem::path& executable);

private:
    std::filesystem::path folder_;
    std::filesystem::path executable_;
};

}  // namespace platform
