// SPDX-License-Identifier: MIT
// ShortcutsSettingsTab.cpp: the gesture pickers and the three shortcut rows.
#include "TenvikKit/Views/ShortcutsSettingsTab.h"

#include "TenvikKit/Settings/GestureAction.h"
#include "TenvikKit/Views/KitForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tenvik {

namespace {

int indexOf(GestureAction action) {
    for (std::size_t i = 0; i < kAllGestureActions.size(); ++i)
        if (kAllGestureActions[i] == action) return static_cast<int>(i);
    return 0;
}

}  // namespace

ShortcutsSettingsTab::ShortcutsSettingsTab(const KitWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* formView = new GroupedForm(this);
    layout->addWidget(formView);
    AppSettings& settings = *context_.shared.settings;

    FormSection* trackpad = formView->addSection("Touchpad");
    tapPicker_ = makePicker("tapGesture");
    holdPicker_ = makePicker("holdGesture");
    for (auto [title, picker] :
         {std::pair{"Three-finger tap", tapPicker_}, std::pair{"Three-finger hold", holdPicker_}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title));
        row->addStretch(1);
        row->addWidget(picker);
        trackpad->addRow(row);
    }
    QObject::connect(tapPicker_, &QComboBox::activated, this,
                     [this](int index) { context_.shared.settings->setTapGestureAction(kAllGestureActions[index]); });
    QObject::connect(holdPicker_, &QComboBox::activated, this,
                     [this](int index) { context_.shared.settings->setPressGestureAction(kAllGestureActions[index]); });
    auto* unavailable = new QVBoxLayout;
    unavailable->setSpacing(2);
    gesturesUnavailable_ = form::caption("Touchpad gestures are off.");
    gesturesUnavailable_->setObjectName("gesturesUnavailable");
    unavailable->addWidget(gesturesUnavailable_);
    gesturesReason_ = form::caption(QString());
    gesturesReason_->setObjectName("gesturesUnavailableReason");
    unavailable->addWidget(gesturesReason_);
    unavailableRow_ = trackpad->addRow(unavailable);
    unavailableRow_->setObjectName("gesturesUnavailableRow");

    FormSection* keyboard = formView->addSection("Keyboard");
    // Each shortcut is named as the menu item that does the same.
    const GestureAction actions[] = {GestureAction::togglePin, GestureAction::toggleFocus, GestureAction::releaseAll};
    for (int i = 0; i < 3; ++i) {
        const QString label = QString::fromUtf8(displayName(actions[i]));
        auto* recorder = new HotKeyRecorderView(context_.shared.recording, context_.dispatch);
        recorder->setLabel(label);
        recorder->setObjectName(QString("recorder ") + label);
        recorders_[static_cast<std::size_t>(i)] = recorder;
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label));
        row->addStretch(1);
        row->addWidget(recorder);
        keyboard->addRow(row);
    }
    recorders_[0]->onChange = [this](std::optional<HotKey> key) { context_.shared.settings->setPinHotKey(key); };
    recorders_[1]->onChange = [this](std::optional<HotKey> key) { context_.shared.settings->setFocusHotKey(key); };
    recorders_[2]->onChange = [this](std::optional<HotKey> key) { context_.shared.settings->setReleaseAllHotKey(key); };
    registrationError_ = form::errorCaption(QString());
    registrationError_->setObjectName("hotKeyRegistrationError");
    errorRow_ = keyboard->addRow(registrationError_);
    errorRow_->setObjectName("hotKeyRegistrationErrorRow");

    const auto redraw = [this] { refresh(); };
    settingsLink_ = settings.didChange.connect(redraw);
    ActivityMonitor& activity = *context_.shared.activity;
    availableLink_ = activity.gesturesAvailable.didChange.connect(redraw);
    reasonLink_ = activity.gesturesUnavailableReason.didChange.connect(redraw);
    errorLink_ = activity.hotKeyRegistrationError.didChange.connect(redraw);
    refresh();
}

QComboBox* ShortcutsSettingsTab::makePicker(const char* name) {
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    for (GestureAction action : kAllGestureActions) picker->addItem(QString::fromUtf8(displayName(action)));
    return picker;
}

void ShortcutsSettingsTab::refresh() {
    const AppSettings& settings = *context_.shared.settings;
    {
        const QSignalBlocker tap(tapPicker_), hold(holdPicker_);
        tapPicker_->setCurrentIndex(indexOf(settings.tapGestureAction()));
        holdPicker_->setCurrentIndex(indexOf(settings.pressGestureAction()));
    }
    recorders_[0]->setHotKey(settings.pinHotKey());
    recorders_[1]->setHotKey(settings.focusHotKey());
    recorders_[2]->setHotKey(settings.releaseAllHotKey());
    const ActivityMonitor& activity = *context_.shared.activity;
    const bool available = activity.gesturesAvailable.get();
    unavailableRow_->setVisible(!available);
    const auto& reason = activity.gesturesUnavailableReason.get();
    gesturesReason_->setText(reason ? QString::fromStdString(*reason) : QString());
    gesturesReason_->setVisible(reason.has_value());
    const auto& error = activity.hotKeyRegistrationError.get();
    registrationError_->setText(error ? QString::fromStdString(*error) : QString());
    errorRow_->setVisible(error.has_value());
}

}  // namespace tenvik
