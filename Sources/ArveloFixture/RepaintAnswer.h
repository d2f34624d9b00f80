// SPDX-License-Identifier: MIT
// RepaintAnswer: answers SIGUSR1 with the line "repainted <n>" on standard output once every
// window of the fixture shows what the X server last told it (its size, what was exposed) and
// the server holds those pixels, so a screenshot taken after the line never shows a window
// whose client had not painted yet. The signal comes through a SignalWatch.
#pragma once

#include "SignalWatch.h"

namespace fixture {

class RepaintAnswer final {
public:
    // Blocks SIGUSR1; call before any thread starts so every thread inherits it.
    static void blockSignal();

    RepaintAnswer();

private:
    void answer();

    int answers_ = 0;
    SignalWatch watch_;
};

}  // namespace fixture
