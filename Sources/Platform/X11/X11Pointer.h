// SPDX-License-Identifier: MIT
// X11Pointer: the pointer's location (in the bottom-left-origin space), from a query of the X
// server, and the pressed mouse buttons: from the raw button events once a query anchored them
// (HeldButtons), else from a query; buttons the server did not tell in time count as the left
// button held.
#pragma once

#include "Platform/Pointer.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/HeldButtons.h"

#include <memory>

namespace platform::x11 {

class X11Pointer final : public Pointer {
public:
    // `held` may be null (no raw input): every read of the buttons asks the server.
    explicit X11Pointer(std::shared_ptr<Connection> connection, std::shared_ptr<HeldButtons> held = nullptr)
        : connection_(std::move(connection)), held_(std::move(held)) {}
    arvelo::Point location() override;
    std::uint32_t pressedMouseButtons() override;

private:
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<HeldButtons> held_;
};

}  // namespace platform::x11
