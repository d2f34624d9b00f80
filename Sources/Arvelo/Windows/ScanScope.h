// SPDX-License-Identifier: MIT
// ScanScope.h: which windows the window table's scans take, as the fixture runs switch it:
// every application's but the fixture's, or the fixture application's alone (then each scan
// leaves its diagnostics). The next refresh scans by the new choice.
#pragma once

namespace arvelo {

class ScanScope {
public:
    virtual ~ScanScope() = default;
    virtual void setIncludeFixture(bool on) = 0;
};

}  // namespace arvelo
