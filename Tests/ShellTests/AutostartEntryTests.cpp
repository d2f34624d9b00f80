// SPDX-License-Identifier: MIT
// AutostartEntryTests.cpp: "Open at Login" as an XDG autostart entry: written with the program's
// path quoted for its Exec line, read back as enabled, switched off, and removed.
#include "Platform/AutostartEntry.h"

#include "Platform/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using platform::AutostartEntry;

namespace {

std::string execLine(const std::string& text) {
    const auto start = text.find("\nExec=");
    return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

}  // namespace

TEST(AutostartEntry, ProgramPathsAreQuotedForTheExecLine) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/arvelo", "Exec=/usr/bin/arvelo"},
        {"/opt/My Apps/arvelo", "Exec=\"/opt/My Apps/arvelo\""},
        {"/tmp/a\"b$c`d/arvelo", "Exec=\"/tmp/a\\\\\"b\\\\$c\\\\`d/arvelo\""},
        {"/tmp/back\\slash/arvelo", "Exec=\"/tmp/back\\\\\\\\slash/arvelo\""},
        {"/tmp/100%/arvelo", "Exec=/tmp/100%%/arvelo"},
    };
    for (const auto& c : cases) {
        const auto text = AutostartEntry::entryText(c.path);
        ASSERT_TRUE(text) << c.path;
        EXPECT_EQ(execLine(*text), c.exec) << c.path;
    }
    EXPECT_FALSE(AutostartEntry::entryText("/tmp/line\nbreak/arvelo"));
    EXPECT_FALSE(AutostartEntry::entryText(""));
}

TEST(AutostartEntry, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
    QTemporaryDir home;
    const std::filesystem::path folder = home.path().toStdString() + "/config/autostart";
    AutostartEntry item(folder, "/usr/bin/arvelo");
    EXPECT_FALSE(item.enabled());
    EXPECT_EQ(item.remove(), std::nullopt);  // nothing to remove is no failure

    EXPECT_EQ(item.write(), std::nullopt);
    EXPECT_EQ(item.entryPath(), folder / "org.vomira.Arvelo.desktop");
    EXPECT_EQ(platform::readFile(item.entryPath()), AutostartEntry::entryText("/usr/bin/arvelo"));
    EXPECT_TRUE(item.enabled());

    EXPECT_EQ(item.remove(), std::nullopt);
    EXPECT_FALSE(item.enabled());
}

TEST(AutostartEntry, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    QTemporaryDir home;
    AutostartEntry item(home.path().toStdString(), "/usr/bin/arvelo");
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false", " Hidden = true "}) {
        ASSERT_TRUE(platform::writeFileAtomically(item.entryPath(),
                                                  std::string("[Desktop Entry]\nType=Application\n") + line + "\n"));
        EXPECT_FALSE(item.enabled()) << line;
    }
    // The same keys in another group do not count.
    ASSERT_TRUE(
        platform::writeFileAtomically(item.entryPath(), "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n"));
    EXPECT_TRUE(item.enabled());
}

TEST(AutostartEntry, AFailedWriteIsReportedWithItsReason) {
    QTemporaryDir home;
    const std::filesystem::path blocker = home.path().toStdString() + "/autostart";
    ASSERT_TRUE(platform::writeFileAtomically(blocker, "a file where the folder should be"));
    AutostartEntry item(blocker, "/usr/bin/arvelo");
    const auto error = item.write();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(item.enabled());
}
