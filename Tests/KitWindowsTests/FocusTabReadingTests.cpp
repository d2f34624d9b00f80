// SPDX-License-Identifier: MIT
// FocusTabReadingTests.cpp: the Focus tab and its chooser while the installed applications are
// read on a real background thread that hangs until the test lets it go: the tab shows its
// rows and takes input meanwhile, a result made stale by a newer request never shows, and the
// entries show once the fresh read returns.
#include "KitWindowsScene.h"
#include "Platform/Qt/QtDispatcher.h"
#include "TenvikKit/Views/ApplicationChooser.h"
#include "TenvikKit/Views/FocusSettingsTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tenvik {
namespace {

// Reads that each wait for the test's release and answer the next of the given results (the
// last one for any read after it: the program coming back to the front asks for one more). The
// reads share their state, and a test that ends early lets them all go, so a read never
// outlives what it waits on; each waits kHang at most, so a fault fails rather than hangs.
class HeldReads {
public:
    static constexpr std::chrono::seconds kHang{20};
    static constexpr std::size_t kEveryRead = 1000;
    static constexpr int kWait = 20'000;  // milliseconds a test waits for a condition at most

    explicit HeldReads(std::vector<std::vector<DesktopEntry>> answers) { state_->answers = std::move(answers); }
    ~HeldReads() { release(kEveryRead); }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    InstalledApplicationsReader::Read read() const {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            const std::size_t index = state->started++;
            state->threads.push_back(std::this_thread::get_id());
            state->changed.wait_for(lock, kHang, [&] { return state->released > index; });
            return state->answers.at(std::min(index, state->answers.size() - 1));
        };
    }
    void release(std::size_t count = 1) {
        std::lock_guard lock(state_->mutex);
        state_->released += count;
        state_->changed.notify_all();
    }
    std::size_t started() const {
        std::lock_guard lock(state_->mutex);
        return state_->started;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(state_->mutex);
        return state_->threads;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::vector<DesktopEntry>> answers;
        std::size_t started = 0;
        std::size_t released = 0;
        std::vector<std::thread::id> threads;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::vector<std::string> rowNames(const FocusSettingsTab& tab) {
    std::vector<std::string> names;
    for (const auto& app : tab.apps()) names.push_back(app.name);
    return names;
}

TEST(FocusTabReading, TheTabAndChooserStayResponsiveWhileAReadHangsAndShowTheEntriesOnceRead) {
    test::KitWindowsScene scene;
    const std::vector<DesktopEntry> stale = {{"org.example.Stale", "Stale", "", "org.example.Stale"}};
    HeldReads reads({stale, scene.installed});
    scene.context.installedApplications =
        std::make_shared<InstalledApplicationsReader>(std::make_shared<platform::qt::QtDispatcher>(), reads.read());
    scene.settings().setFocusAllowedApplicationIDs({"xterm", "org.gnome.Nautilus"});

    FocusSettingsTab tab(scene.context);
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.started() == 1; }, HeldReads::kWait));
    // The rows are there at once, named by their identifiers and not said to be missing.
    EXPECT_EQ(rowNames(tab), (std::vector<std::string>{"org.gnome.Nautilus", "xterm"}));
    EXPECT_TRUE(tab.findChild<QWidget*>("app xterm"));
    for (const QLabel* label : tab.findChildren<QLabel*>()) EXPECT_NE(label->text(), "Not installed");

    // The chooser opens at once, says it is looking, and takes typing; opening it asked for a
    // newer read, so the one under way is stale.
    tab.chooseApp();
    ApplicationChooser* chooser = tab.chooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isLoading());
    EXPECT_TRUE(chooser->loadingLabel()->isVisibleTo(chooser));
    QTest::keyClicks(chooser->searchField(), "fil");
    EXPECT_EQ(chooser->searchField()->text(), "fil");

    // The stale result is dropped on the main thread, and the fresh read begins.
    reads.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.started() >= 2; }, HeldReads::kWait));
    QCoreApplication::processEvents();
    EXPECT_TRUE(chooser->isLoading());
    EXPECT_EQ(rowNames(tab), (std::vector<std::string>{"org.gnome.Nautilus", "xterm"}));

    // The fresh result fills the rows and the chooser, the search kept.
    reads.release(HeldReads::kEveryRead);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser->isLoading(); }, HeldReads::kWait));
    EXPECT_EQ(rowNames(tab), (std::vector<std::string>{"Files", "XTerm"}));
    EXPECT_EQ(chooser->list()->count(), 3);
    ASSERT_TRUE(chooser->selected());
    EXPECT_EQ(chooser->selected()->name, "Files");
    chooser->reject();

    for (const std::thread::id thread : reads.threads()) EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace tenvik
