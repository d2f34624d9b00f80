// SPDX-License-Identifier: MIT
// OverviewWindow.cpp: the overview window's rows and its ways out.
#include "Arvelo/Views/Overview/OverviewWindow.h"

#include "Arvelo/Commands/ShortcutHints.h"

#include "Arvelo/Views/HostedWidget.h"
#include "Arvelo/Views/Overview/CanvasLabel.h"
#include "Arvelo/Views/Overview/CanvasPainter.h"
#include "Arvelo/Views/Overview/SpatialCanvasWidget.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace arvelo::views {

namespace {

constexpr int kPadding = 24;
constexpr int kSpacing = 16;
constexpr double kCanvasRadius = 16;
constexpr const char* kHeadline = "Your workspace";
constexpr const char* kExplanation =
    "Click a small window to open it. Drag to an edge to split; drop in the middle for tabs.";

}  // namespace

OverviewWindow::OverviewWindow(std::shared_ptr<DashboardHost> arranger) : arranger_(arranger) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setObjectName(QStringLiteral("overview"));
    // Titled, closable and minimisable; its size is fixed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(kWidth, kHeight);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    root->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(canvasLabel(QString::fromUtf8(kHeadline), 1.4, QFont::Bold));
    titles->addWidget(canvasLabel(QString::fromUtf8(kExplanation), 0.95, QFont::Normal, true));
    header->addLayout(titles);
    header->addStretch(1);
    auto* stepOut = new QPushButton(QStringLiteral("Step out"));
    connect(stepOut, &QPushButton::clicked, this, [this] {
        if (auto c = arranger_.lock()) c->zoomOut();
    });
    auto* doneButton = new QPushButton(QStringLiteral("Done"));
    connect(doneButton, &QPushButton::clicked, this, [this] { done(); });
    header->addWidget(stepOut);
    header->addWidget(doneButton);
    root->addLayout(header);

    switcherRow_ = new QHBoxLayout;
    switcherRow_->setSpacing(0);
    switcher_ = new QButtonGroup(this);
    switcher_->setExclusive(true);
    root->addLayout(switcherRow_);

    canvas_ = new SpatialCanvasWidget(arranger, kCanvasRadius);
    root->addWidget(canvas_, 1);

    auto* footer = new QHBoxLayout;
    keysHint_ = canvasLabel(QString::fromStdString(overviewKeysHint(arranger->model().heldShortcuts.get())), 0.85,
                            QFont::Normal, true);
    keysHint_->setObjectName("overviewKeysHint");
    keysHint_->setToolTip(QString::fromUtf8(kManagerHeldKeysNote));
    footer->addWidget(keysHint_);
    footer->addStretch(1);
    auto* restore = new QPushButton(QStringLiteral("Free All Windows"));
    connect(restore, &QPushButton::clicked, this, [this] {
        if (auto c = arranger_.lock()) c->restore();
    });
    footer->addWidget(restore);
    root->addLayout(footer);

    rebuildSwitcher();
    subscription_ = arranger->model().didChange.connect([this] { modelChanged(); });
}

OverviewWindow::~OverviewWindow() = default;

std::shared_ptr<HostedWindow> OverviewWindow::make(const std::shared_ptr<DashboardHost>& arranger) {
    auto window = std::make_shared<OverviewWindow>(arranger);
    // The window lives as long as the arranger keeps its face.
    auto hosted = hostCentred(window, QSize(kWidth, kHeight));
    window->hosted_ = hosted;
    return hosted;
}

void OverviewWindow::done() {
    const bool wasVisible = isVisible();
    hide();
    if (!wasVisible) return;
    if (auto arranger = arranger_.lock()) arranger->restoreChrome();
}

void OverviewWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; the arranger's close action runs first.
    if (auto hosted = hosted_.lock(); hosted && hosted->onClose) hosted->onClose();
    event->accept();
}

void OverviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverviewWindow::showEvent(QShowEvent* event) {
    rebuildSwitcher();
    QWidget::showEvent(event);
}

void OverviewWindow::modelChanged() {
    auto arranger = arranger_.lock();
    // A hidden overview catches up when it is shown again.
    if (!arranger || !isVisible()) return;
    const QString keys = QString::fromStdString(overviewKeysHint(arranger->model().heldShortcuts.get()));
    if (keysHint_->text() != keys) keysHint_->setText(keys);
    std::vector<std::pair<std::string, std::string>> displays;
    for (const DisplayInfo& display : arranger->model().displays.get()) displays.emplace_back(display.id, display.name);
    if (displays == shownDisplays_ && arranger->model().selectedDisplay.get() == shownSelection_) return;
    rebuildSwitcher();
}

void OverviewWindow::rebuildSwitcher() {
    auto arranger = arranger_.lock();
    if (!arranger) return;
    shownDisplays_.clear();
    for (const DisplayInfo& display : arranger->model().displays.get())
        shownDisplays_.emplace_back(display.id, display.name);
    shownSelection_ = arranger->model().selectedDisplay.get();
    for (QAbstractButton* button : switcher_->buttons()) {
        switcher_->removeButton(button);
        delete button;
    }
    while (QLayoutItem* item = switcherRow_->takeAt(0)) delete item;
    switcherRow_->addStretch(1);
    for (const auto& [id, name] : shownDisplays_) {
        auto* segment = new QPushButton(QString::fromStdString(name));
        segment->setCheckable(true);
        segment->setChecked(id == shownSelection_);
        segment->setAccessibleName(QStringLiteral("Display ") + QString::fromStdString(name));
        switcher_->addButton(segment);
        switcherRow_->addWidget(segment);
        connect(segment, &QPushButton::clicked, this, [this, id = id] {
            if (auto c = arranger_.lock()) c->selectDisplay(id);
        });
    }
    switcherRow_->addStretch(1);
}

}  // namespace arvelo::views
