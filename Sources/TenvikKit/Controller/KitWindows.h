// SPDX-License-Identifier: MIT
// KitWindows.h: what the kit controller uses of the kit's settings and onboarding windows: the
// settings tabs by raw value and by the name each tab reads, showing either window, and whether
// a shortcut is being recorded (told on `didChange` when it changes). The windows are set by the
// shell once they exist; until then showing them only logs.
#pragma once

#include "Platform/Signal.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tenvik {

enum class SettingsTab { general, shortcuts, focus, pin, permissions };

// Every tab, in the order the window shows them.
inline constexpr std::array<SettingsTab, 5> kSettingsTabs = {
    SettingsTab::general, SettingsTab::shortcuts, SettingsTab::focus, SettingsTab::pin, SettingsTab::permissions};

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw);
std::string_view rawValue(SettingsTab tab);
// What the tab reads in the settings window ("Desktop" for `permissions`).
std::string_view label(SettingsTab tab);
// The tab a command line names: what the tab reads, in lower case ("desktop"), or its raw value
// ("permissions"); none for anything else.
std::optional<SettingsTab> settingsTabFromName(std::string_view name);

struct KitWindows {
    std::function<void(std::optional<SettingsTab>)> showSettings;
    std::function<void()> showOnboarding;
};

class ShortcutRecordingState {
public:
    bool isRecording() const { return isRecording_; }
    void setRecording(bool recording) {
        if (recording == isRecording_) return;
        isRecording_ = recording;
        didChange.notify();
    }

    platform::Signal<> didChange;

private:
    bool isRecording_ = false;
};

}  // namespace tenvik
