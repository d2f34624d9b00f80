// SPDX-License-Identifier: MIT
// TextDump.h: a debug switch for end-to-end tests and for reviewing the program's wording:
// with ARVELO_TEXT_DUMP naming a file, every shown window of the program is written to that
// file: its title, class, object name and frame, each text it paints (read from the paint calls
// themselves, so texts drawn by custom views count too) and the texts it holds that are not
// painted at that moment (tool tips, accessible names, a menu's items and its submenus, labels of
// hidden parts). The file is rewritten, whole and at once, at most four times a second and only
// when something changed. Without the variable nothing runs. Shown buttons and list rows are
// written with the point a press on them takes, so an end-to-end test can press them.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

class QWidget;

namespace arvelo {

class TextDump : public QObject {
public:
    static constexpr const char* kVariable = "ARVELO_TEXT_DUMP";
    static constexpr int kIntervalMilliseconds = 250;

    // A dump into `file`, running from now on.
    explicit TextDump(std::filesystem::path file);
    // The dump the environment asks for, or none.
    static std::unique_ptr<TextDump> fromVariable(const std::optional<std::string>& value);

    // The texts of one window, as the file holds them:
    //   window "<title>" class=<class> name=<object name> frame=<x>,<y>,<width>x<height>
    //     painted: <a text it paints>
    //     current tab: <the shown tab of a tab widget>
    //     text: <a text it holds>
    //     press at <x>,<y>: <text>   (the middle of a shown button or list row, in root
    //                                 coordinates, for a test that presses it as a user would;
    //                                 "press at <x>,<y>, selected: <text>" for a selected row)
    //   end
    // Line breaks inside a text are written as "\n".
    static QString describe(QWidget* window);
    // Every shown top-level window, in Qt's order.
    static QString describeShownWindows();

    // Writes the file now when the texts changed since the last write.
    void writeIfChanged();

private:
    std::filesystem::path file_;
    QTimer timer_;
    QString written_;
};

}  // namespace arvelo
