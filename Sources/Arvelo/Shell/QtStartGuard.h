// SPDX-License-Identifier: MIT
// QtStartGuard.h: while Qt builds its application object it connects to the X server and reads
// its screens without checking every reply; an X server that goes away in that moment can crash
// it. While a guard lives, such a crash ends the program with the lost-server line and exit
// status 1 when the program's own connection to that server has ended too; any other crash
// crashes as it would.
#pragma once

namespace arvelo {

class QtStartGuard {
public:
    // `serverSocket`: a socket of the program's own connection to the X server, kept open for
    // the guard's life.
    explicit QtStartGuard(int serverSocket);
    ~QtStartGuard();

    QtStartGuard(const QtStartGuard&) = delete;
    QtStartGuard& operator=(const QtStartGuard&) = delete;
};

}  // namespace arvelo
