// SPDX-License-Identifier: MIT
// PreviewSwitch.h: the dashboard's switch of window pictures: turns them on and takes them, or
// says on the status line what they need.
#pragma once

namespace arvelo {

class PreviewSwitch {
public:
    virtual ~PreviewSwitch() = default;
    virtual void enable() = 0;
};

}  // namespace arvelo
