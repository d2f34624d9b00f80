// SPDX-License-Identifier: MIT
// QuitPutBack: what the quit's deadline puts back before it ends the process (QuitDeadline's
// put-back): the windows the recovery file names, read from the file at that moment (the
// file is the snapshot: it is replaced whole, and it names every window before it is first
// moved and until it is confirmed back), shown and sent their original frames on an X
// connection of its own (platform::x11::putBackAtExit). The main thread's logic is never
// touched; its later window writes are refused from the moment the put-back begins. The file
// is left as it is: what was not confirmed back keeps its entry, and the next start finishes it.
#pragma once

#include "Arvelo/Shell/QuitDeadline.h"

#include <filesystem>
#include <functional>
#include <string>

namespace arvelo {

struct QuitPutBack {
    QuitDeadline::PutBack putBack;
    // Makes the put-back's X connection while the quit still runs.
    std::function<void()> prepare;
};

// The put-back of the windows `recoveryFile` names, on the X server of `display`.
QuitPutBack quitPutBack(std::filesystem::path recoveryFile, std::string display);

}  // namespace arvelo
