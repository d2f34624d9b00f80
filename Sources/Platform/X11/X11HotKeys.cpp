// SPDX-License-Identifier: MIT
// X11HotKeys.cpp: key grabs on the root window for the hot-key service, forwarding presses and
// mapping changes from the connection's event thread to the main queue, and moving the grabs
// after a change. Every reply is awaited through the connection, each until a deadline.
#include "Platform/X11/X11HotKeys.h"

#include "Platform/KeyCodeTable.h"
#include "Platform/X11/StockBindings.h"
#include "Platform/X11/WindowManagerInfo.h"

#include <algorithm>
#include <iterator>

namespace platform::x11 {

namespace {

constexpr std::uint8_t kBadAccess = 10;
// The longest opening the connection may take.
constexpr double kConnectTimeout = 5.0;

constexpr xcb_keysym_t kAltL = 0xFFE9, kAltR = 0xFFEA, kMetaL = 0xFFE7, kMetaR = 0xFFE8;
constexpr xcb_keysym_t kSuperL = 0xFFEB, kSuperR = 0xFFEC, kNumLock = 0xFF7F;

}  // namespace

std::shared_ptr<X11HotKeys> X11HotKeys::open(std::shared_ptr<Dispatcher> dispatch, Logger logger, const char* display) {
    auto connection = Connection::open(display, kConnectTimeout, Connection::Events::own);
    if (!connection) {
        logger.error("global hot keys unavailable: no X server answered");
        return nullptr;
    }
    std::shared_ptr<X11HotKeys> keys(new X11HotKeys(std::move(connection), std::move(dispatch), std::move(logger)));
    X11HotKeys* raw = keys.get();
    // The connection's event thread ends in the destructor, before any member goes.
    raw->connection_->start(
        [raw, weak = std::weak_ptr(keys)](const xcb_generic_event_t& event) { raw->forward(event, weak); },
        [raw] { raw->logger_.error("global hot keys stopped: the X connection was lost"); }, "x11-hotkeys");
    return keys;
}

X11HotKeys::X11HotKeys(std::shared_ptr<Connection> connection, std::shared_ptr<Dispatcher> dispatch, Logger logger)
    : connection_(std::move(connection)), dispatch_(std::move(dispatch)), logger_(std::move(logger)) {
    readKeyboard();
}

X11HotKeys::~X11HotKeys() {
    // The event thread waits on the socket and on a descriptor of the connection's own: no
    // round trip to the server is needed to end it, so a server that stopped answering cannot
    // hold this up.
    connection_->stop();
    for (const Grab& grab : grabs_) ungrabCombos(grab.combos);
}

void X11HotKeys::forward(const xcb_generic_event_t& event, const std::weak_ptr<X11HotKeys>& weak) {
    switch (event.response_type & 0x7F) {
        case XCB_KEY_PRESS: {
            const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
            dispatch_->async([weak, keycode = press.detail, state = press.state] {
                if (auto self = weak.lock()) self->keyPressed(keycode, state);
            });
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            dispatch_->async([weak, mapping] {
                if (auto self = weak.lock()) self->mappingChanged(mapping);
            });
            break;
        }
        default:
            break;
    }
}

void X11HotKeys::readKeyboard() {
    const xcb_setup_t* setup = xcb_get_setup(connection_->xcb());
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const auto keyboardCookie = xcb_get_keyboard_mapping(connection_->xcb(), setup->min_keycode, count);
    const auto modifierCookie = xcb_get_modifier_mapping(connection_->xcb());
    const Deadline deadline = Deadline::in(kReplyTimeout);
    auto keyboard = connection_->await<xcb_get_keyboard_mapping_reply_t>(keyboardCookie, deadline);
    auto modifiers = connection_->await<xcb_get_modifier_mapping_reply_t>(modifierCookie, deadline);
    if (keyboard) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(keyboard.value.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(keyboard.value.get());
        keyboard_ = {setup->min_keycode, keyboard->keysyms_per_keycode, {symbols, symbols + length}};
    } else {
        logger_.error("the X server did not give its keyboard mapping in time; hot keys keep the last one");
    }
    if (!modifiers) return;

    ModifierBits bits;
    bool alt = false, super = false, numLock = false;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.value.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    // Modifier indices 3 to 7 are Mod1 to Mod5; Shift, Lock and Control are fixed.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto bit = static_cast<std::uint16_t>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode == 0) continue;
            const xcb_keysym_t symbol = keyboard_.keysym(keycode, 0);
            if (!alt && (symbol == kAltL || symbol == kAltR || symbol == kMetaL || symbol == kMetaR)) {
                bits.alt = bit;
                alt = symbol == kAltL || symbol == kAltR;
            } else if (!super && (symbol == kSuperL || symbol == kSuperR)) {
                bits.super = bit;
                super = true;
            } else if (!numLock && symbol == kNumLock) {
                bits.numLock = bit;
                numLock = true;
            }
        }
    }
    bits_ = bits;
}

bool X11HotKeys::resolve(Grab& grab) const {
    grab.keycodes.clear();
    grab.mask = 0;
    if (grab.modifiers & kShiftKeyMask) grab.mask |= XCB_MOD_MASK_SHIFT;
    if (grab.modifiers & kControlKeyMask) grab.mask |= XCB_MOD_MASK_CONTROL;
    if (grab.modifiers & kAltKeyMask) grab.mask |= bits_.alt;
    if (grab.modifiers & kSuperKeyMask) grab.mask |= bits_.super;
    const auto symbol = keysymForKeyCode(grab.keyCode);
    if (!symbol) return false;
    grab.keycodes = keyboard_.keycodes(*symbol);
    return !grab.keycodes.empty();
}

std::set<X11HotKeys::Combo> X11HotKeys::combosFor(const Grab& grab) const {
    const std::uint16_t caps = XCB_MOD_MASK_LOCK;
    const std::uint16_t locks[] = {0, caps, bits_.numLock, static_cast<std::uint16_t>(caps | bits_.numLock)};
    std::set<Combo> combos;
    for (const xcb_keycode_t keycode : grab.keycodes)
        for (const std::uint16_t lock : locks) combos.insert({keycode, static_cast<std::uint16_t>(grab.mask | lock)});
    return combos;
}

StatusCode X11HotKeys::grabCombos(const std::set<Combo>& combos, std::set<Combo>& taken) {
    std::vector<std::pair<Combo, xcb_void_cookie_t>> requests;
    for (const Combo& combo : combos)
        requests.emplace_back(combo, xcb_grab_key_checked(connection_->xcb(), 1, connection_->root(), combo.state,
                                                          combo.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (requests.empty()) return kStatusOK;
    // Once the server has answered a request sent after the grabs, each grab's error (if any)
    // is there to be picked up without waiting.
    if (!connection_->sync(Deadline::in(kReplyTimeout))) {
        // No answer in time: none of these grabs can be counted on, and one the server
        // carries out later is released right after it.
        for (const auto& [combo, cookie] : requests) {
            xcb_discard_reply(connection_->xcb(), cookie.sequence);
            xcb_ungrab_key(connection_->xcb(), combo.keycode, connection_->root(), combo.state);
        }
        connection_->flush();
        logger_.debug("the X server did not answer a hot-key grab in time");
        grabUnanswered_ = true;
        return kStatusInvalidKey;
    }
    StatusCode status = kStatusOK;
    for (const auto& [combo, cookie] : requests) {
        auto check = connection_->await<xcb_generic_reply_t>(cookie, Deadline::in(0));
        if (check.error) {
            if (status == kStatusOK) status = check.errorCode() == kBadAccess ? kStatusKeyTaken : kStatusInvalidKey;
        } else {
            taken.insert(combo);
        }
    }
    return status;
}

void X11HotKeys::ungrabCombos(const std::set<Combo>& combos) {
    for (const Combo& combo : combos)
        xcb_ungrab_key(connection_->xcb(), combo.keycode, connection_->root(), combo.state);
    connection_->flush();
}

StatusCode X11HotKeys::grab(std::uint32_t keyCode, std::uint32_t modifiers) {
    Grab grab{keyCode, modifiers, {}, 0, {}};
    unanswered_.reset();
    grabUnanswered_ = false;
    if (!resolve(grab)) {
        reportFailure(grab, kStatusInvalidKey);
        return kStatusInvalidKey;
    }
    const StatusCode status = grabCombos(combosFor(grab), grab.combos);
    // A combination held by another client in any lock state is not ours: release the rest.
    if (status != kStatusOK) {
        ungrabCombos(grab.combos);
        if (grabUnanswered_) unanswered_ = std::pair{keyCode, modifiers};
        reportFailure(grab, status);
        return status;
    }
    grabs_.push_back(std::move(grab));
    return kStatusOK;
}

void X11HotKeys::ungrab(std::uint32_t keyCode, std::uint32_t modifiers) {
    const auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& grab) {
        return grab.keyCode == keyCode && grab.modifiers == modifiers;
    });
    if (it == grabs_.end()) return;
    ungrabCombos(it->combos);
    grabs_.erase(it);
}

void X11HotKeys::keyPressed(xcb_keycode_t keycode, std::uint16_t state) {
    const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | bits_.alt | bits_.super;
    const std::uint16_t mask = state & relevant;
    for (const Grab& grab : grabs_) {
        if (grab.mask == mask &&
            std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end()) {
            pressed(grab.keyCode, grab.modifiers);
            return;
        }
    }
}

void X11HotKeys::mappingChanged(const xcb_mapping_notify_event_t& event) {
    if (event.request != XCB_MAPPING_KEYBOARD && event.request != XCB_MAPPING_MODIFIER) return;
    readKeyboard();
    for (Grab& grab : grabs_) {
        resolve(grab);
        const std::set<Combo> wanted = combosFor(grab);
        std::set<Combo> missing, stale;
        std::set_difference(wanted.begin(), wanted.end(), grab.combos.begin(), grab.combos.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(grab.combos.begin(), grab.combos.end(), wanted.begin(), wanted.end(),
                            std::inserter(stale, stale.end()));
        if (missing.empty() && stale.empty()) continue;
        // New grabs first, so the combination is never without one while it moves.
        std::set<Combo> taken;
        if (const StatusCode status = grabCombos(missing, taken); status != kStatusOK)
            logger_.info(hotKeyName(grab.keyCode, grab.modifiers) + " stopped working after a keyboard mapping change" +
                         (status == kStatusKeyTaken ? ": another program holds it now" : ""));
        ungrabCombos(stale);
        for (const Combo& combo : stale) grab.combos.erase(combo);
        grab.combos.insert(taken.begin(), taken.end());
    }
}

void X11HotKeys::reportFailure(const Grab& grab, StatusCode status) {
    // The registering owner writes the one line a user reads; this one is for debugging.
    logger_.debug(hotKeyName(grab.keyCode, grab.modifiers) + ": grab refused, status " + std::to_string(status));
}

std::optional<std::string> X11HotKeys::invalidReason(std::uint32_t keyCode, std::uint32_t modifiers) {
    if (unanswered_ != std::pair{keyCode, modifiers}) return std::nullopt;
    return "the X server did not answer in time";
}

std::optional<std::string> X11HotKeys::holderOf(std::uint32_t keyCode, std::uint32_t modifiers) {
    const auto owner = stockBindingOwner(windowManagerName(), keyCode, modifiers);
    if (!owner) return std::nullopt;
    return *owner + "'s default key bindings";
}

const std::string& X11HotKeys::windowManagerName() {
    if (windowManager_) return *windowManager_;
    windowManager_ = readWindowManagerFacts(*connection_, Deadline::in(kReplyTimeout)).name;
    return *windowManager_;
}

}  // namespace platform::x11
