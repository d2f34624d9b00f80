// SPDX-License-Identifier: MIT
// HelperPlaceTests.cpp: where arvelo finds its private press helper: installed, in the libexec
// folder's "vomira" beside the program's bin folder; in the build folder, beside the program.
#include "Platform/X11/PressGrabLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::x11::PressGrabLink;

namespace {

void makeProgram(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
}

TEST(HelperPlace, InstalledInLibexecElseBesideTheProgram) {
    const fs::path root = fs::temp_directory_path() / ("vomira-helper-place-" + std::to_string(::getpid()));
    fs::remove_all(root);
    struct Case {
        const char* name;
        fs::path program;
        std::vector<fs::path> helpers;
        fs::path expected;
    };
    const Case cases[] = {
        {"installed",
         root / "usr/bin/arvelo",
         {root / "usr/libexec/vomira/arvelo-press-grab"},
         root / "usr/libexec/vomira/arvelo-press-grab"},
        {"installed, and a stray copy beside",
         root / "opt/bin/arvelo",
         {root / "opt/libexec/vomira/arvelo-press-grab", root / "opt/bin/arvelo-press-grab"},
         root / "opt/libexec/vomira/arvelo-press-grab"},
        {"the build folder",
         root / "build/Sources/ArveloLauncher/arvelo",
         {root / "build/Sources/ArveloLauncher/arvelo-press-grab"},
         root / "build/Sources/ArveloLauncher/arvelo-press-grab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeProgram(c.program);
        for (const fs::path& helper : c.helpers) makeProgram(helper);
        EXPECT_EQ(PressGrabLink::helperOf(c.program, "arvelo-press-grab"), c.expected.string());
    }
    fs::remove_all(root);
}

}  // namespace
