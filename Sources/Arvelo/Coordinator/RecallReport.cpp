// SPDX-License-Identifier: MIT
// RecallReport.cpp: the status line after a saved layout is recalled.
#include "Arvelo/Coordinator/RecallReport.h"

namespace arvelo {
namespace {

std::string windows(std::size_t count) { return std::to_string(count) + (count == 1 ? " window" : " windows"); }

}  // namespace

std::string recallStatus(const std::string& name, const RecallCount& count) {
    const std::size_t missing = count.saved > count.placed ? count.saved - count.placed : 0;
    if (missing == 0 && count.shownAgain == 0 && count.added == 0) return name + " recalled.";
    std::string text = name + " recalled: ";
    text += missing > 0 ? std::to_string(count.placed) + " of its " + windows(count.saved) + " placed"
                        : windows(count.placed) + " placed";
    if (count.shownAgain > 0) text += ", " + std::to_string(count.shownAgain) + " of them shown again";
    if (missing > 0) text += ", " + std::to_string(missing) + " not found on this desktop";
    if (count.added > 0)
        text += "; " + std::to_string(count.added) + (count.added == 1 ? " other window" : " other windows") + " added";
    return text + ".";
}

}  // namespace arvelo
