// SPDX-License-Identifier: MIT
// TextDump.cpp: the paint device that records painted texts, the walk over a window's widgets
// for the texts they hold, and the file written atomically.
#include "Arvelo/Shell/TextDump.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <climits>
#include <set>

namespace arvelo {

namespace {

// Keeps the texts painted through it and draws nothing.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        const QString text = item.text().trimmed();
        if (!text.isEmpty()) texts.push_back(text);
    }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size.expandedTo(QSize(1, 1))) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / 960;
            case PdmHeightMM:
                return size_.height() * 254 / 960;
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

// The texts a widget holds, in the order met, each once.
class HeldTexts {
public:
    void add(const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || seen_.count(trimmed)) return;
        seen_.insert(trimmed);
        list_.push_back(trimmed);
    }
    void addActions(const QList<QAction*>& actions, int depth = 0) {
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            add(action->text());
            add(action->toolTip() == action->text().remove(QLatin1Char('&')) ? QString() : action->toolTip());
            if (action->menu() && depth < 4) {
                add(action->menu()->title());
                addActions(action->menu()->actions(), depth + 1);
            }
        }
    }
    void addWidget(QWidget* widget) {
        add(widget->toolTip());
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        add(widget->statusTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(edit->text());
            add(edit->placeholderText());
        }
        if (auto* edit = qobject_cast<QTextEdit*>(widget)) add(edit->toPlainText());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) add(edit->toPlainText());
        if (auto* box = qobject_cast<QGroupBox*>(widget)) add(box->title());
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(tabs->tabText(i));
                add(tabs->tabToolTip(i));
            }
        }
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count() && i < 200; ++i) {
                add(list->item(i)->text());
                add(list->item(i)->toolTip());
            }
        }
        addActions(widget->actions());
    }
    const QStringList& list() const { return list_; }

private:
    std::set<QString> seen_;
    QStringList list_;
};

// The middle of each shown button and list row of the window, in root coordinates, and which
// rows are selected.
QStringList pressPoints(QWidget* window) {
    QStringList lines;
    const auto add = [&](QWidget* widget, const QRect& area, const QString& text, bool selected = false) {
        const QPoint middle = widget->mapToGlobal(area.center());
        lines.push_back(QStringLiteral("  press at %1,%2%3: %4")
                            .arg(middle.x())
                            .arg(middle.y())
                            .arg(selected ? QStringLiteral(", selected") : QString())
                            .arg(oneLine(text)));
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty()) add(button, button->rect(), button->text());
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        if (!list->isVisible()) continue;
        for (int i = 0; i < list->count() && i < 200; ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            if (!row.isEmpty() && list->viewport()->rect().intersects(row))
                add(list->viewport(), row, list->item(i)->text(), list->item(i)->isSelected());
        }
    }
    return lines;
}

}  // namespace

TextDump::TextDump(std::filesystem::path file) : file_(std::move(file)) {
    timer_.setInterval(kIntervalMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { writeIfChanged(); });
    timer_.start();
}

std::unique_ptr<TextDump> TextDump::fromVariable(const std::optional<std::string>& value) {
    if (!value || value->empty()) return nullptr;
    return std::make_unique<TextDump>(std::filesystem::path(*value));
}

QString TextDump::describe(QWidget* window) {
    const QRect frame = window->frameGeometry();
    QString text = QStringLiteral("window \"%1\" class=%2 name=%3 frame=%4,%5,%6x%7\n")
                       .arg(oneLine(window->windowTitle()), QString::fromUtf8(window->metaObject()->className()),
                            window->objectName())
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height());
    TextRecorder recorder(window->size());
    window->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QString& painted : recorder.texts()) text += QStringLiteral("  painted: ") + oneLine(painted) + '\n';
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (tabs->isVisible() && tabs->currentIndex() >= 0)
            text += QStringLiteral("  current tab: ") + oneLine(tabs->tabText(tabs->currentIndex())) + '\n';
    HeldTexts held;
    held.addWidget(window);
    for (QWidget* child : window->findChildren<QWidget*>()) held.addWidget(child);
    for (const QString& one : held.list()) text += QStringLiteral("  text: ") + oneLine(one) + '\n';
    for (const QString& line : pressPoints(window)) text += line + '\n';
    text += QStringLiteral("end\n");
    return text;
}

QString TextDump::describeShownWindows() {
    QString text;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) text += describe(window);
    return text;
}

void TextDump::writeIfChanged() {
    const QString text = describeShownWindows();
    if (text == written_) return;
    QSaveFile file(QString::fromStdString(file_.string()));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text.toUtf8());
    if (file.commit()) written_ = text;
}

}  // namespace arvelo
