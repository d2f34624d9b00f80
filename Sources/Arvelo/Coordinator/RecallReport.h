// SPDX-License-Identifier: MIT
// RecallReport.h: what recalling a saved layout did, counted, and the status line that says so.
#pragma once

#include <cstddef>
#include <string>

namespace arvelo {

struct RecallCount {
    std::size_t saved = 0;       // windows in the layout's saved trees
    std::size_t placed = 0;      // live windows that took a saved window's place
    std::size_t shownAgain = 0;  // of those and the added ones: hidden by the arranger before, shown now
    std::size_t added = 0;       // windows the layout does not name, docked beside it
};

// "<name> recalled." when the layout came back exactly as saved (every saved window found,
// nothing brought back from hiding, nothing added); otherwise the counts, as in "Layout 1
// recalled: 5 of its 6 windows placed, 2 of them shown again, 1 not found on this desktop; 1
// other window added."
std::string recallStatus(const std::string& name, const RecallCount& count);

}  // namespace arvelo
