// SPDX-License-Identifier: MIT
// RepaintAnswer: answers SIGUSR1 with the line "repainted <n>" on standard output once every
// window of the fixture shows what the X server last told it (its size, what was exposed) and
// the server holds those pixels, so a screenshot taken after the line never shows a window
// whose client had not painted yet. The signal is read through a signalfd watched by the event
// loop (it is blocked for every thread of the process).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace fixture {

class RepaintAnswer final : public QObject {
public:
    // Blocks SIGUSR1; call before any thread starts so every thread inherits it.
    static void blockSignal();

    explicit RepaintAnswer(QObject* parent = nullptr);
    ~RepaintAnswer() override;

private:
    void answer();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int answers_ = 0;
};

}  // namespace fixture
