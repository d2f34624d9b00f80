// SPDX-License-Identifier: MIT
// StatusSeverity.h: how much a status line asks of the user, decided where the line is written:
// the dashboard's dot shows it.
#pragma once

#include <string_view>

namespace arvelo {

enum class StatusSeverity {
    ok,       // what was asked was done, or a hint about what can be done next
    notice,   // nothing went wrong, but what was asked did nothing ("Layout 5 is empty.")
    trouble,  // something failed or cannot work here; the text says what the user can do
};

constexpr std::string_view rawValue(StatusSeverity severity) {
    switch (severity) {
        case StatusSeverity::ok:
            return "ok";
        case StatusSeverity::notice:
            return "notice";
        case StatusSeverity::trouble:
            return "trouble";
    }
    return "ok";
}

}  // namespace arvelo
