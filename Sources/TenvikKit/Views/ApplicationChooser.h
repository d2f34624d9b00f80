// SPDX-License-Identifier: MIT
// ApplicationChooser.h: the "Add Allowed App" dialog of the Focus tab: the applications
// installed on this desktop (names and icons from their desktop entries) in a list that a
// search field narrows, and "Add App". Opened over the settings window without blocking the
// program; its answer comes through onFinished (nothing when cancelled). Opened before the
// installed applications are read, it says it is looking for them until they are given.
#pragma once

#include "TenvikKit/Applications/DesktopEntry.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tenvik {

class ApplicationChooser : public QDialog {
public:
    static constexpr int kMaximumShownNameLength = 120;
    static constexpr const char* kLoadingText = "Looking for installed apps\u2026";

    // None: the installed applications are still being read.
    ApplicationChooser(std::optional<std::vector<DesktopEntry>> applications, QWidget* parent = nullptr);

    std::function<void(std::optional<DesktopEntry>)> onFinished;

    // Shows only the applications whose name or identifier holds the text (letter case ignored).
    void setFilter(const QString& text);
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    std::optional<DesktopEntry> selected() const;
    // The installed applications as read (again): the search and the row chosen stay.
    void setApplications(std::vector<DesktopEntry> applications);
    bool isLoading() const { return !applications_; }
    QLabel* loadingLabel() const { return loading_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    const DesktopEntry& entryOf(const QListWidgetItem* item) const;

    std::optional<std::vector<DesktopEntry>> applications_;
    QLabel* loading_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace tenvik
