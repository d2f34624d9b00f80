// SPDX-License-Identifier: MIT
// DesktopQueries.cpp: the virtual desktop queries over the platform's service, with the answers
// for a missing service or an unknown screen.
#include "Arvelo/Windows/DesktopQueries.h"

namespace arvelo::DesktopQueries {

std::uint64_t current(platform::VirtualDesktops* service, const platform::Screen& screen) {
    if (!service || !screen.number) return 0;
    return service->currentDesktop(*screen.number);
}

std::set<std::uint64_t> of(platform::VirtualDesktops* service, std::uint32_t windowNumber) {
    if (windowNumber == 0 || !service) return {};
    return service->desktopsOfWindow(windowNumber);
}

}  // namespace arvelo::DesktopQueries
