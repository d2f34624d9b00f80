// SPDX-License-Identifier: MIT
// SettingsWindowTests.cpp: the settings window (one per controller, tabs by raw value, the
// polling claim) and the behaviour of each tab over the shared settings, activity and
// permissions objects.
#include "KitWindowsScene.h"
#include "TenvikKit/Gestures/GestureMonitor.h"
#include "TenvikKit/Views/ApplicationChooser.h"
#include "TenvikKit/Views/FocusSettingsTab.h"

#include <QScrollArea>
#include <QScrollBar>
#include "TenvikKit/Views/GeneralSettingsTab.h"
#include "TenvikKit/Views/KitWindow.h"
#include "TenvikKit/Views/PermissionsSettingsTab.h"
#include "TenvikKit/Views/PinSettingsTab.h"
#include "TenvikKit/Views/SettingsWindowController.h"
#include "TenvikKit/Views/ShortcutsSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tenvik {
namespace {

using Owner = PermissionsManager::PollingOwner;

// Shown as part of its window (hidden widgets of an unshown window count as hidden).
bool shown(const QWidget* widget) { return !widget->isHidden() && widget->isVisibleTo(widget->window()); }

class SettingsWindow : public ::testing::Test {
public:
    test::KitWindowsScene scene;
    SettingsWindowController controller{scene.context};
    PermissionsManager& permissions() { return *scene.context.shared.permissions; }
};

TEST_F(SettingsWindow, OneWindowBroughtBackOnTheTabAskedFor) {
    EXPECT_FALSE(controller.window());
    controller.show(std::nullopt);
    KitWindow* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(), "Vomira \u2014 Rev & Uzidu Settings");
    EXPECT_EQ(window->size(), QSize(560, 460));
    EXPECT_EQ(controller.tabs()->currentWidget()->objectName(), "general");
    EXPECT_TRUE(permissions().pollingOwners().contains(Owner::settings));
    QStringList titles;
    for (int i = 0; i < controller.tabs()->count(); ++i) titles << controller.tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"General", "Shortcuts", "Focus", "Pin", "Desktop"}));

    controller.show(SettingsTab::permissions);
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.tabs()->currentWidget()->objectName(), "permissions");

    // Closing releases the settings claim only; the guide's claim keeps the timer. The window
    // is only hidden: shown again, it is the same native window.
    const WId native = window->winId();
    permissions().startPolling(Owner::onboarding);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(permissions().pollingOwners().contains(Owner::settings));
    EXPECT_TRUE(permissions().isPolling());

    // Reopened without a tab: the same window on the tab it had.
    controller.show(std::nullopt);
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->winId(), native);
    EXPECT_EQ(controller.tabs()->currentWidget()->objectName(), "permissions");

    // Choosing a tab writes the shared state.
    controller.tabs()->setCurrentIndex(3);
    EXPECT_EQ(controller.state().selectedTab.get(), SettingsTab::pin);
    controller.show(SettingsTab::focus);
    EXPECT_EQ(controller.tabs()->currentWidget()->objectName(), "focus");
}

// Holds Qt's icon lookup to no theme at all while it lives, as on a desktop without one.
struct NoIconTheme {
    QString name = QIcon::themeName();
    QString fallback = QIcon::fallbackThemeName();
    QStringList paths = QIcon::themeSearchPaths();
    QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    NoIconTheme() {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName("vomira-test-no-theme");
        QIcon::setFallbackThemeName("vomira-test-no-theme");
    }
    ~NoIconTheme() {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackSearchPaths(fallbackPaths);
        QIcon::setThemeName(name);
        QIcon::setFallbackThemeName(fallback);
    }
};

// Pixels of the image something is drawn on.
int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
}

TEST_F(SettingsWindow, EveryTabOpensByTheNameItReadsAndThePermissionsTabByItsOldNameToo) {
    controller.show(std::nullopt);
    for (int i = 0; i < controller.tabs()->count(); ++i) {
        const std::string name = controller.tabs()->tabText(i).toLower().toStdString();
        const auto tab = settingsTabFromName(name);
        ASSERT_TRUE(tab) << "--open-settings=" << name;
        controller.show(*tab);
        EXPECT_EQ(controller.tabs()->currentIndex(), i) << name;
    }
    EXPECT_EQ(settingsTabFromName("permissions"), SettingsTab::permissions);
    EXPECT_EQ(settingsTabFromName("Desktop"), std::nullopt) << "lower case, as every command-line name";
}

TEST_F(SettingsWindow, EveryTabHasAnIconWithoutAnIconTheme) {
    const NoIconTheme noTheme;
    ASSERT_TRUE(QIcon::fromTheme("preferences-system").isNull());
    controller.show(std::nullopt);
    std::vector<QImage> drawn;
    for (int i = 0; i < controller.tabs()->count(); ++i) {
        const QIcon icon = controller.tabs()->tabIcon(i);
        const QString tab = controller.tabs()->tabText(i);
        ASSERT_FALSE(icon.isNull()) << tab.toStdString();
        const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(coveredPixels(image), 16 * 16 / 10) << tab.toStdString();
        drawn.push_back(image);
    }
    // Each tab's picture is its own.
    for (std::size_t a = 0; a < drawn.size(); ++a)
        for (std::size_t b = a + 1; b < drawn.size(); ++b) EXPECT_NE(drawn[a], drawn[b]) << a << " " << b;
}

TEST_F(SettingsWindow, ATabChosenBeforeTheFirstShowIsTheOneShown) {
    controller.state().selectedTab = SettingsTab::permissions;
    controller.show(std::nullopt);
    EXPECT_EQ(controller.tabs()->currentWidget()->objectName(), "permissions");
    EXPECT_EQ(settingsTabFromRawValue("Pin"), std::nullopt);
    EXPECT_EQ(settingsTabFromRawValue(" pin"), std::nullopt);
    EXPECT_EQ(settingsTabFromRawValue("pin"), SettingsTab::pin);
}

TEST_F(SettingsWindow, GeneralTabLaunchAtLoginAndTheGuide) {
    GeneralSettingsTab tab(scene.context);
    tab.show();
    auto* launch = tab.findChild<QCheckBox*>("launchAtLogin");
    auto* error = tab.findChild<QLabel*>("launchAtLoginError");
    EXPECT_FALSE(launch->isChecked());
    launch->click();
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(std::filesystem::exists(scene.autostart / "autostart" / platform::AutostartEntry::kFileName));
    EXPECT_TRUE(scene.settings().launchAtLoginRequested());
    EXPECT_FALSE(shown(error));
    EXPECT_FALSE(shown(tab.findChild<QLabel*>("launchAtLoginPending")));
    launch->click();
    EXPECT_FALSE(launch->isChecked());

    // A folder that cannot be written: the red text, and the switch shows the real status.
    std::filesystem::remove_all(scene.autostart / "autostart");
    std::ofstream(scene.autostart / "autostart") << "a file where the folder should be";
    launch->click();
    EXPECT_FALSE(launch->isChecked());
    EXPECT_TRUE(shown(error));
    EXPECT_EQ(error->text().toStdString(), GeneralSettingsTab::kLaunchAtLoginError);
    tab.hide();
    tab.show();  // shown again: the status is re-read, the error stays
    EXPECT_TRUE(shown(error));

    tab.findChild<QPushButton*>("showWelcomeGuide")->click();
    EXPECT_EQ(scene.onboardingRequests, 1);
    EXPECT_FALSE(scene.settings().hasCompletedOnboarding());
}

TEST_F(SettingsWindow, ShortcutsTabGesturesAndRegistrationErrors) {
    ShortcutsSettingsTab tab(scene.context);
    tab.show();
    ActivityMonitor& activity = *scene.context.shared.activity;
    auto* unavailable = tab.findChild<QWidget*>("gesturesUnavailableRow");
    activity.gesturesAvailable = false;
    activity.gesturesUnavailableReason = std::string("No touchpad was found.");
    EXPECT_TRUE(shown(unavailable));
    EXPECT_TRUE(tab.tapPicker()->isEnabled());
    QStringList options;
    for (int i = 0; i < tab.tapPicker()->count(); ++i) options << tab.tapPicker()->itemText(i);
    // The actions are named as the menu's items that do the same.
    EXPECT_EQ(options, (QStringList{"None", "Pin Current Window", "Focus Current App", "Release All"}));
    // Each shortcut's row is named as its action is among the gestures'.
    for (int i = 0; i < 3; ++i) {
        const QWidget* recorder = tab.recorder(i);
        EXPECT_EQ(recorder->objectName(), "recorder " + options[i + 1]);
        QStringList rowTexts;
        for (const QLabel* label : tab.findChildren<QLabel*>())
            if (shown(label) && label->text() == options[i + 1]) rowTexts << label->text();
        EXPECT_EQ(rowTexts.size(), 1) << options[i + 1].toStdString();
    }
    tab.tapPicker()->activated(3);
    tab.holdPicker()->activated(3);
    EXPECT_EQ(scene.settings().tapGestureAction(), GestureAction::releaseAll);
    EXPECT_EQ(scene.settings().pressGestureAction(), GestureAction::releaseAll);
    activity.gesturesAvailable = true;
    EXPECT_FALSE(shown(unavailable));

    EXPECT_EQ(tab.recorder(0)->hotKey(), AppSettings::kDefaultPinHotKey);
    scene.settings().setFocusHotKey(std::nullopt);
    EXPECT_EQ(tab.recorder(1)->displayedText(), "Click to record");
    tab.recorder(2)->onChange(HotKey{40, 0x300});
    EXPECT_EQ(scene.settings().releaseAllHotKey(), (HotKey{40, 0x300}));
    EXPECT_EQ(tab.recorder(2)->hotKey(), (HotKey{40, 0x300}));

    auto* error = tab.findChild<QLabel*>("hotKeyRegistrationError");
    auto* errorRow = tab.findChild<QWidget*>("hotKeyRegistrationErrorRow");
    EXPECT_FALSE(shown(errorRow));
    activity.hotKeyRegistrationError =
        std::string("Super+Alt+F is held by another program. Record another shortcut in Settings, Shortcuts.");
    EXPECT_TRUE(shown(errorRow));
    EXPECT_EQ(error->text().toStdString(),
              "Super+Alt+F is held by another program. Record another shortcut in Settings, Shortcuts.");
    activity.hotKeyRegistrationError = std::nullopt;
    EXPECT_FALSE(shown(errorRow));
}

TEST_F(SettingsWindow, PinTabShowsAndWritesTheThreeSettings) {
    struct Percent {
        double opacity;
        const char* text;
    };
    for (const Percent& p :
         {Percent{1.0, "100%"}, Percent{0.1, "10%"}, Percent{0.125, "13%"}, Percent{0.994, "99%"}, Percent{0.5, "50%"}})
        EXPECT_EQ(PinSettingsTab::percentText(p.opacity).toStdString(), p.text);

    // Out-of-range values from the defaults file come in clamped.
    scene.desktop.services().defaults->setValues(
        {{AppSettings::kPinOpacityKey, 7.0}, {AppSettings::kPinIdleFPSKey, 12}});
    test::KitWindowsScene fresh;
    fresh.desktop.services().defaults->setValues(
        {{AppSettings::kPinOpacityKey, -3.0}, {AppSettings::kPinIdleFPSKey, 12}});
    fresh.context.shared = KitShared::make(fresh.desktop.services(), std::string("org.vomira.Arvelo"));
    PinSettingsTab clamped(fresh.context);
    EXPECT_EQ(clamped.opacityLabel()->text(), "10%");
    EXPECT_EQ(clamped.frameRatePicker()->currentText(), "10 fps");

    PinSettingsTab tab(scene.context);
    EXPECT_EQ(tab.opacityLabel()->text(), "100%");
    tab.opacitySlider()->setValue(500);
    EXPECT_DOUBLE_EQ(scene.settings().pinOpacity(), 0.5);
    EXPECT_EQ(tab.opacityLabel()->text(), "50%");
    tab.opacitySlider()->setValue(0);  // the slider stops at 10 %
    EXPECT_DOUBLE_EQ(scene.settings().pinOpacity(), 0.1);
    QStringList rates;
    for (int i = 0; i < tab.frameRatePicker()->count(); ++i) rates << tab.frameRatePicker()->itemText(i);
    EXPECT_EQ(rates, (QStringList{"5 fps", "10 fps", "15 fps", "30 fps"}));
    tab.frameRatePicker()->activated(3);
    EXPECT_EQ(scene.settings().pinIdleFPS(), 30);
    tab.borderSwitch()->click();
    EXPECT_FALSE(scene.settings().pinShowsBorder());
    scene.settings().setPinShowsBorder(true);  // changed elsewhere: the tab follows
    EXPECT_TRUE(tab.borderSwitch()->isChecked());
}

TEST_F(SettingsWindow, PermissionsTabShowsTheDesktopAsItIs) {
    struct Case {
        const char* what;
        bool windowManager, compositing;
        const char* touchpadReason;  // none when null
        std::vector<std::string> states;
        std::vector<bool> remedies;
        // The marks: a missing requirement is a failure, an optional thing that is not there is not.
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {"all there",
         true,
         true,
         nullptr,
         {"This is an X11 session.", "An EWMH window manager is running.", "A compositing manager is running.",
          "The touchpad under /dev/input can be read."},
         {false, false, false, false},
         {"Available", "Available", "Available", "Available"}},
        {"bare X server, no access to /dev/input",
         false,
         false,
         GestureMonitor::kNoPermissionReason,
         {"This is an X11 session.", "No EWMH window manager is running.",
          "No compositing manager is running: panels are drawn opaque.", "No permission to read /dev/input."},
         {false, true, true, true},
         {"Available", "Missing", "Not in use", "Not in use"}},
        {"no touchpad",
         true,
         false,
         GestureMonitor::kNoTouchpadReason,
         {"This is an X11 session.", "An EWMH window manager is running.",
          "No compositing manager is running: panels are drawn opaque.", "No touchpad was found."},
         {false, false, true, true},
         {"Available", "Available", "Not in use", "Not in use"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::KitWindowsScene local;
        local.desktop.setTrusted(c.windowManager);
        local.desktop.panels().compositing = c.compositing;
        local.context.shared.permissions->refresh();
        local.context.shared.activity->gesturesAvailable = c.touchpadReason == nullptr;
        if (c.touchpadReason) local.context.shared.activity->gesturesUnavailableReason = std::string(c.touchpadReason);
        PermissionsSettingsTab tab(local.context);
        tab.show();
        std::vector<std::string> states;
        std::vector<bool> remedies;
        std::vector<std::string> marks;
        for (const RequirementRow* row : tab.requirements()->rows()) {
            states.push_back(row->stateLabel()->text().toStdString());
            remedies.push_back(shown(row->remedyLabel()));
            marks.push_back(row->icon()->accessibleName().toStdString());
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(remedies, c.remedies);
        EXPECT_EQ(marks, c.marks);
        EXPECT_TRUE(shown(tab.findChild<QLabel*>("noPromptNote")));
        EXPECT_TRUE(tab.findChildren<QPushButton*>().empty()) << "nothing to press";
    }
    // Polling flips a row while the window is open.
    controller.show(SettingsTab::permissions);
    scene.desktop.setTrusted(false);
    scene.desktop.advance(1.0);
    EXPECT_EQ(controller.permissionsTab()->requirements()->rows()[1]->icon()->accessibleName(), "Missing");
}

class FocusTab : public SettingsWindow {
public:
    std::vector<std::string> rowIDs(const FocusSettingsTab& tab) {
        std::vector<std::string> ids;
        for (const auto& app : tab.apps()) ids.push_back(app.id);
        return ids;
    }
};

TEST_F(FocusTab, RowsKeyedByTheNormalisedIdentifier) {
    scene.settings().setFocusAllowedApplicationIDs({" XTerm", "xterm", "org.gnome.Nautilus", "gone.App"});
    FocusSettingsTab tab(scene.context);
    tab.show();
    EXPECT_EQ(rowIDs(tab), (std::vector<std::string>{"org.gnome.Nautilus", "gone.App", "xterm"}));
    EXPECT_EQ(tab.apps()[1].name, "Unavailable app");
    EXPECT_FALSE(tab.apps()[1].installed);
    EXPECT_EQ(tab.apps()[2].name, "XTerm");
    auto* row = tab.findChild<QWidget*>("app xterm");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QPushButton*>("remove")->accessibleName(), "Remove XTerm from allowed apps");

    // Removing the row takes every stored form of it.
    tab.remove("xterm");
    EXPECT_EQ(scene.settings().focusAllowedApplicationIDs(),
              (std::vector<std::string>{"org.gnome.Nautilus", "gone.App"}));
    EXPECT_EQ(rowIDs(tab), (std::vector<std::string>{"org.gnome.Nautilus", "gone.App"}));

    scene.settings().setFocusAllowedApplicationIDs({});
    EXPECT_TRUE(tab.apps().empty());
    EXPECT_TRUE(shown(tab.findChild<QLabel*>("noApps")));
}

TEST_F(FocusTab, ALongListBuildsItsRowsAsItIsScrolled) {
    std::vector<std::string> allowed;
    for (int i = 0; i < 20000; ++i) allowed.push_back("org.example.App" + std::to_string(i));
    scene.settings().setFocusAllowedApplicationIDs(allowed);
    FocusSettingsTab tab(scene.context);
    tab.resize(600, 500);
    tab.show();
    // Laid out, and the rows a rebuild replaced gone.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tab.apps().size(), 20000u);
    EXPECT_EQ(tab.builtRows(), FocusSettingsTab::kRowBatch);
    EXPECT_EQ(tab.findChildren<QPushButton*>("remove").size(), FocusSettingsTab::kRowBatch);

    // Scrolled to the end of what is built: the next batch, and no more.
    auto* bar = tab.findChild<QScrollArea*>()->verticalScrollBar();
    for (int round = 0; round < 20 && bar->maximum() == 0; ++round) QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(tab.builtRows(), 2 * FocusSettingsTab::kRowBatch);
    EXPECT_TRUE(tab.findChild<QWidget*>(QString::fromStdString("app " + tab.apps()[150].id)));

    // A change of the list starts again from the first batch.
    tab.remove(tab.apps().front().id);
    EXPECT_EQ(tab.apps().size(), 19999u);
    EXPECT_EQ(tab.builtRows(), FocusSettingsTab::kRowBatch);
}

TEST_F(FocusTab, TheChooserAddsTheIdentifierTheWindowsReport) {
    scene.settings().setFocusAllowedApplicationIDs({" XTerm"});
    FocusSettingsTab tab(scene.context);
    tab.show();
    tab.chooseApp();
    ASSERT_TRUE(tab.chooser());
    EXPECT_TRUE(tab.isChoosingApp());
    EXPECT_FALSE(tab.addButton()->isEnabled());
    tab.chooseApp();  // a second request while it is up does nothing
    ApplicationChooser* chooser = tab.chooser();
    EXPECT_EQ(chooser->windowTitle(), "Add Allowed App");
    EXPECT_EQ(chooser->list()->count(), 3);
    chooser->searchField()->setText("fil");
    int visible = 0;
    for (int i = 0; i < chooser->list()->count(); ++i) visible += chooser->list()->item(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(visible, 1);
    ASSERT_TRUE(chooser->selected());
    EXPECT_EQ(chooser->selected()->name, "Files");
    chooser->addButton()->click();
    EXPECT_FALSE(tab.isChoosingApp());
    EXPECT_TRUE(tab.addButton()->isEnabled());
    EXPECT_EQ(scene.settings().focusAllowedApplicationIDs(),
              (std::vector<std::string>{" XTerm", "org.gnome.Nautilus"}));

    // XTerm is stored in a raw form already: adding it again changes nothing.
    tab.finishChoosing(scene.installed[0]);
    EXPECT_EQ(scene.settings().focusAllowedApplicationIDs(),
              (std::vector<std::string>{" XTerm", "org.gnome.Nautilus"}));
    EXPECT_EQ(rowIDs(tab), (std::vector<std::string>{"org.gnome.Nautilus", "xterm"}));

    // A running copy names the identifier stored: "UXTerm" from the program "uxterm".
    platform::RunningApplication uxterm;
    uxterm.pid = 42;
    uxterm.applicationID = "UXTerm";
    uxterm.name = "uxterm";
    scene.context.runningApplications = [uxterm] { return std::vector<platform::RunningApplication>{uxterm}; };
    FocusSettingsTab withRunning(scene.context);
    withRunning.finishChoosing(DesktopEntry{"debian-uxterm", "UXTerm", "", "debian-uxterm", "uxterm"});
    EXPECT_EQ(scene.settings().focusAllowedApplicationIDs(),
              (std::vector<std::string>{" XTerm", "org.gnome.Nautilus", "uxterm"}));

    // A 5,000-character name is shortened in its row.
    tab.finishChoosing(scene.installed[2]);
    auto* longRow = tab.findChild<QWidget*>("app long.App");
    ASSERT_TRUE(longRow);
    EXPECT_LT(longRow->findChild<QLabel*>("name")->text().size(), 200);

    // A cancelled chooser changes nothing and says nothing; an unusable pick says so.
    tab.chooseApp();
    tab.chooser()->reject();
    EXPECT_FALSE(tab.selectionError());
    tab.finishChoosing(DesktopEntry{"bad id", "Bad", "", "bad id"});
    EXPECT_EQ(tab.selectionError(), std::string(FocusSettingsTab::kSelectionError));
    EXPECT_TRUE(shown(tab.findChild<QLabel*>("selectionError")));
    tab.chooseApp();  // opening again clears it
    EXPECT_FALSE(tab.selectionError());
    tab.chooser()->reject();
}

TEST_F(FocusTab, TheChoosersRowsHoldIconsOfOneSizeThatDoNotOverlap) {
    // Icons of every kind: a large picture file, a tiny one, a theme name no theme has, none.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vomira-chooser-icons";
    std::filesystem::create_directories(folder);
    const auto picture = [&](const char* name, int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    };
    const std::vector<DesktopEntry> applications = {
        {"tiny", "Tiny", "", "tiny"},
        {"large", "Large", picture("large.png", 256), "large"},
        {"small", "Small", picture("small.png", 8), "small"},
        {"themed", "Themed", "vomira-no-such-icon", "themed"},
        {"dot", "Dot", picture("dot.png", 1), "dot"},
    };
    ApplicationChooser chooser(applications);
    chooser.show();
    QListWidget* list = chooser.list();
    const QSize side = list->iconSize();
    QRect previous;
    for (int row = 0; row < list->count(); ++row) {
        const QIcon icon = list->item(row)->icon();
        const std::string name = list->item(row)->text().toStdString();
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{side}) << name;
        const QRect rect = list->visualItemRect(list->item(row));
        EXPECT_GE(rect.height(), side.height()) << name;
        if (row > 0) {
            EXPECT_FALSE(rect.intersects(previous)) << name;
        }
        previous = rect;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(FocusTab, TheArrowKeysLeaveTheSearchFieldForTheList) {
    ApplicationChooser chooser(scene.installed);
    chooser.show();
    chooser.searchField()->setFocus();
    // Typing narrows the list; Down moves into it on the row already chosen, then through it.
    QTest::keyClicks(chooser.searchField(), "e");
    ASSERT_TRUE(chooser.selected());
    EXPECT_EQ(chooser.selected()->name, "XTerm");
    test::press(chooser.searchField(), Qt::Key_Down);
    EXPECT_EQ(chooser.focusWidget(), chooser.list());
    EXPECT_EQ(chooser.selected()->name, "XTerm");
    test::press(chooser.list(), Qt::Key_Down);
    EXPECT_EQ(chooser.selected()->name, "Files");

    // Up from the field goes into the list as well; other keys stay in the field.
    chooser.searchField()->setFocus();
    test::press(chooser.searchField(), Qt::Key_Left);
    EXPECT_EQ(chooser.focusWidget(), chooser.searchField());
    test::press(chooser.searchField(), Qt::Key_Up);
    EXPECT_EQ(chooser.focusWidget(), chooser.list());
    EXPECT_EQ(chooser.selected()->name, "Files");
}

TEST_F(FocusTab, ClosingTheWindowWithTheChooserUpCancelsIt) {
    controller.show(SettingsTab::focus);
    FocusSettingsTab* tab = controller.focusTab();
    tab->chooseApp();
    ASSERT_TRUE(tab->isChoosingApp());
    controller.window()->close();
    EXPECT_FALSE(tab->isChoosingApp());
    controller.show(std::nullopt);
    EXPECT_TRUE(tab->addButton()->isEnabled());
    EXPECT_EQ(scene.settings().focusAllowedApplicationIDs(), AppSettings::defaultFocusAllowedApplicationIDs());
}

}  // namespace
}  // namespace tenvik
