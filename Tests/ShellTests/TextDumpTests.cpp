// SPDX-License-Identifier: MIT
// TextDumpTests.cpp: the debug switch that writes every shown window's texts: what it reads of
// a window (painted texts, custom-drawn ones included, tool tips, a menu's items with their
// submenus, hidden labels) and the file it writes only when something changed.
#include "Arvelo/Shell/TextDump.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace arvelo {
namespace {

// Draws its words itself, as the overview's canvas and the window map do.
class PaintedWords : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Drawn by hand"));
    }
};

bool holds(const QString& dump, const QString& line) { return dump.split('\n').contains(line); }

std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TextDump, ReadsPaintedHeldAndHiddenTextsOfAWindow) {
    QWidget window;
    window.setObjectName("sample");
    window.setWindowTitle("Sample Window");
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("First line\nsecond line");
    layout->addWidget(label);
    auto* button = new QPushButton("Press Me");
    button->setToolTip("Says what pressing does");
    layout->addWidget(button);
    auto* painted = new PaintedWords;
    painted->setMinimumSize(200, 40);
    layout->addWidget(painted);
    auto* hidden = new QLabel("Only shown on trouble");
    hidden->hide();
    layout->addWidget(hidden);
    window.resize(300, 200);
    window.show();

    const QString dump = TextDump::describe(&window);
    EXPECT_TRUE(dump.startsWith("window \"Sample Window\" class=QWidget name=sample frame=")) << dump.toStdString();
    EXPECT_TRUE(dump.endsWith("end\n"));
    for (const char* line : {"  painted: Press Me", "  painted: Drawn by hand", "  text: First line\\nsecond line",
                             "  text: Says what pressing does", "  text: Only shown on trouble"})
        EXPECT_TRUE(holds(dump, line)) << line << "\n" << dump.toStdString();
    // A hidden label is held but not painted.
    EXPECT_FALSE(holds(dump, "  painted: Only shown on trouble")) << dump.toStdString();
}

TEST(TextDump, GivesThePointAPressTakesOnEachShownButtonAndListRow) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Left");
    layout->addWidget(button);
    auto* hidden = new QPushButton("Hidden");
    hidden->hide();
    layout->addWidget(hidden);
    auto* list = new QListWidget;
    list->addItems({"xlogo\nxlogo", "xterm"});
    layout->addWidget(list);
    window.resize(300, 300);
    window.show();

    list->item(1)->setSelected(true);
    const QString dump = TextDump::describe(&window);
    const auto expected = [](QWidget* widget, const QRect& area, const char* text, const char* state = "") {
        const QPoint middle = widget->mapToGlobal(area.center());
        return QStringLiteral("  press at %1,%2%3: %4").arg(middle.x()).arg(middle.y()).arg(state).arg(text);
    };
    EXPECT_TRUE(holds(dump, expected(button, button->rect(), "Left"))) << dump.toStdString();
    EXPECT_TRUE(holds(dump, expected(list->viewport(), list->visualItemRect(list->item(0)), "xlogo\\nxlogo")))
        << dump.toStdString();
    EXPECT_TRUE(holds(dump, expected(list->viewport(), list->visualItemRect(list->item(1)), "xterm", ", selected")))
        << dump.toStdString();
    for (const QString& line : dump.split('\n'))
        EXPECT_FALSE(line.startsWith("  press at") && line.endsWith(": Hidden")) << line.toStdString();
}

TEST(TextDump, NamesTheShownTabOfATabWidget) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QLabel("General things"), "General");
    tabs->addTab(new QLabel("Keys"), "Shortcuts");
    layout->addWidget(tabs);
    window.show();
    EXPECT_TRUE(holds(TextDump::describe(&window), "  current tab: General"));
    tabs->setCurrentIndex(1);
    const QString dump = TextDump::describe(&window);
    EXPECT_TRUE(holds(dump, "  current tab: Shortcuts")) << dump.toStdString();
    EXPECT_TRUE(holds(dump, "  painted: Keys")) << dump.toStdString();
}

TEST(TextDump, AMenuListsItsItemsAndItsSubmenus) {
    QMenu menu;
    menu.addAction("Open\tCtrl+Alt+O");
    QMenu* inner = menu.addMenu("More");
    inner->addAction("Deeper Item");
    menu.popup(QPoint(10, 10));
    const QString dump = TextDump::describe(&menu);
    for (const char* line : {"  text: Open\tCtrl+Alt+O", "  text: More", "  text: Deeper Item"})
        EXPECT_TRUE(holds(dump, line)) << line << "\n" << dump.toStdString();
    EXPECT_TRUE(dump.contains("painted: Open")) << dump.toStdString();
    menu.hide();
}

TEST(TextDump, WritesTheShownWindowsOnlyWhenTheyChange) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("texts.txt");
    EXPECT_FALSE(TextDump::fromVariable(std::nullopt));
    EXPECT_FALSE(TextDump::fromVariable(std::string()));
    const auto dump = TextDump::fromVariable(path.toStdString());
    ASSERT_TRUE(dump);

    QWidget window;
    window.setWindowTitle("Watched");
    auto* label = new QLabel("Before", &window);
    window.show();
    dump->writeIfChanged();
    const std::string first = readAll(path);
    EXPECT_NE(first.find("window \"Watched\""), std::string::npos) << first;
    EXPECT_NE(first.find("text: Before"), std::string::npos) << first;

    // Nothing changed: the file is not written again.
    QFile::remove(path);
    dump->writeIfChanged();
    EXPECT_FALSE(QFile::exists(path));

    label->setText("After");
    dump->writeIfChanged();
    EXPECT_NE(readAll(path).find("text: After"), std::string::npos);

    window.hide();
    dump->writeIfChanged();
    EXPECT_EQ(readAll(path).find("Watched"), std::string::npos);
}

}  // namespace
}  // namespace arvelo
