// SPDX-License-Identifier: MIT
// InstalledApplicationsReaderTests.cpp: the installed applications are read on their own
// background queue and arrive through the main queue, on the virtual clock: one read at a
// time, a result made stale by a newer request is dropped, and only news is told.
#include "Platform/Sim/VirtualClock.h"
#include "TenvikKit/Applications/InstalledApplicationsReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tenvik {
namespace {

struct ReaderScene {
    ReaderScene() {
        subscription = reader.didChange.connect([this] { ++changes; });
    }
    // Runs the reads waiting on the reader's queue; their results wait for the main queue.
    void runReads() { clock->runBackground(InstalledApplicationsReader::kQueueLabel); }
    std::size_t pendingReads() const { return clock->pendingBackground(InstalledApplicationsReader::kQueueLabel); }

    const DesktopEntry xterm{"debian-xterm", "XTerm", "utilities-terminal", "xterm"};
    const DesktopEntry files{"org.gnome.Nautilus", "Files", "system-file-manager", "org.gnome.Nautilus"};
    std::shared_ptr<platform::sim::VirtualClock> clock = std::make_shared<platform::sim::VirtualClock>();
    std::vector<DesktopEntry> onDisk = {xterm};
    int reads = 0;
    int changes = 0;
    InstalledApplicationsReader reader{clock, [this] {
                                           ++reads;
                                           return onDisk;
                                       }};
    platform::Subscription subscription;
};

TEST(InstalledApplicationsReader, ReadsOnItsQueueAndAnswersThroughTheMainQueue) {
    ReaderScene scene;
    scene.reader.refresh();
    EXPECT_EQ(scene.reads, 0) << "nothing is read on the caller's turn";
    EXPECT_TRUE(scene.reader.isReading());
    EXPECT_EQ(scene.pendingReads(), 1u);
    scene.runReads();
    EXPECT_EQ(scene.reads, 1);
    EXPECT_FALSE(scene.reader.entries()) << "the result waits for the main queue";
    EXPECT_EQ(scene.changes, 0);
    scene.clock->drain();
    EXPECT_EQ(scene.reader.entries(), scene.onDisk);
    EXPECT_EQ(scene.changes, 1);
    EXPECT_FALSE(scene.reader.isReading());

    // A read that finds the same says nothing; one that finds more tells.
    scene.reader.refresh();
    scene.runReads();
    scene.clock->drain();
    EXPECT_EQ(scene.reads, 2);
    EXPECT_EQ(scene.changes, 1);
    scene.onDisk.push_back(scene.files);
    scene.reader.refresh();
    scene.runReads();
    scene.clock->drain();
    EXPECT_EQ(scene.reader.entries(), scene.onDisk);
    EXPECT_EQ(scene.changes, 2);
}

TEST(InstalledApplicationsReader, OneReadAtATimeAndAStaleResultIsDropped) {
    ReaderScene scene;
    scene.reader.refresh();
    scene.reader.refresh();
    EXPECT_EQ(scene.pendingReads(), 1u) << "no second read beside the one under way";
    // The first read sees only XTerm; Files is installed while its result is on its way.
    scene.runReads();
    scene.onDisk.push_back(scene.files);
    scene.clock->drain();
    EXPECT_FALSE(scene.reader.entries()) << "the stale result is dropped";
    EXPECT_EQ(scene.changes, 0);
    EXPECT_TRUE(scene.reader.isReading());
    EXPECT_EQ(scene.pendingReads(), 1u) << "a fresh read follows";
    scene.runReads();
    scene.clock->drain();
    EXPECT_EQ(scene.reads, 2);
    EXPECT_EQ(scene.reader.entries(), scene.onDisk);
    EXPECT_EQ(scene.changes, 1);
}

TEST(InstalledApplicationsReader, ReadIfUnknownReadsOnlyWhileNothingIsKnownOrUnderWay) {
    ReaderScene scene;
    scene.reader.readIfUnknown();
    scene.reader.readIfUnknown();
    EXPECT_EQ(scene.pendingReads(), 1u);
    scene.runReads();
    scene.clock->drain();
    scene.reader.readIfUnknown();
    EXPECT_EQ(scene.pendingReads(), 0u);
    EXPECT_EQ(scene.reads, 1);
    EXPECT_EQ(scene.changes, 1);
}

}  // namespace
}  // namespace tenvik
