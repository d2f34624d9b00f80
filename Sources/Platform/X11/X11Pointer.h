// SPDX-License-Identifier: MIT
// X11Pointer: the pointer's location (in the bottom-left-origin space), from a query of the X
// server (unanswered in time: where the pointer was last seen, by this or the mouse monitor,
// PointerPlace), and the pressed mouse buttons: from the raw button events once a query anchored them
// (HeldButtons), else from a query; buttons the server did not tell in time count as the left
// button held.
#pragma once

#include "Platform/Pointer.h"
#include "Platform/X11/Connection.h"
#include "Platform/X11/HeldButtons.h"
#include "Platform/X11/PointerPlace.h"

#include <atomic>
#include <memory>

namespace platform::x11 {

class X11Pointer final : public Pointer {
public:
    // `held` may be null (no raw input): every read of the buttons asks the server. `place` is
    // shared with the mouse monitor; without one the pointer keeps its own.
    explicit X11Pointer(std::shared_ptr<Connection> connection, std::shared_ptr<HeldButtons> held = nullptr,
                        std::shared_ptr<PointerPlace> place = nullptr)
        : connection_(std::move(connection)),
          held_(std::move(held)),
          place_(place ? std::move(place) : std::make_shared<PointerPlace>()) {}
    arvelo::Point location() override;
    std::uint32_t pressedMouseButtons() override;

private:
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<HeldButtons> held_;
    std::shared_ptr<PointerPlace> place_;
    // The primary monitor's bottom (root coordinates) as last read, for the flip when the
    // monitors are not read in time; 0 before any read.
    std::atomic<double> primaryMaxY_{0};
};

}  // namespace platform::x11
