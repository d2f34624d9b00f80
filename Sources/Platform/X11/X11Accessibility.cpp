// SPDX-License-Identifier: MIT
// X11Accessibility: reads through AttributeAnswers, writes and actions through window manager
// transactions, hit testing over the clients' outer frames.
#include "Platform/X11/X11Accessibility.h"

#include "Platform/X11/PutBackAtExit.h"
#include "Platform/X11/SizeHints.h"
#include "Platform/X11/WindowManagerRequests.h"
#include "Platform/X11/WindowRoles.h"
#include "Platform/X11/X11Observer.h"

#include <cmath>

namespace platform::x11 {

namespace {
// The trust check answers within this bound whatever the caller's time-out.
constexpr double kTrustTimeout = 1.0;
}  // namespace

X11Accessibility::X11Accessibility(std::shared_ptr<Connection> connection, std::shared_ptr<EventHub> events,
                                   std::shared_ptr<ManagerTurnover> turnover)
    : connection_(std::move(connection)),
      events_(std::move(events)),
      turnover_(std::move(turnover)),
      manager_(connection_, *events_) {}

WindowManagerTurnover X11Accessibility::windowManagerTurnover() {
    return turnover_ ? turnover_->current() : WindowManagerTurnover{};
}

DesktopContext X11Accessibility::context() const { return {*connection_->ewmh(), connection_->root()}; }

bool X11Accessibility::isProcessTrusted() {
    if (connection_->broken()) return false;
    FactBatch batch(*connection_, rootfact::kWindowManager, {}, 0);
    const RootFacts& root = batch.root(Deadline::in(kTrustTimeout));
    // A check that timed out says nothing of the window manager.
    if (root.answered) lastTrust_ = root.windowManager;
    return lastTrust_;
}

std::string X11Accessibility::windowManagerName() {
    if (connection_->broken()) return {};
    return manager_.facts(Deadline::in(kTrustTimeout)).name;
}

bool X11Accessibility::isProcessTrustedWithOptions(bool) {
    // There is nobody to ask on X11: trust is the presence of a window manager.
    return isProcessTrusted();
}

std::optional<std::uint64_t> X11Accessibility::changeStamp(const AccessElement& element) {
    if (connection_->broken()) return std::nullopt;
    FactCache& cache = connection_->cache();
    // Taken before the check: a window followed from now on may have changed before.
    const std::uint64_t generation = cache.generation();
    if (element.kind != AccessElementKind::application && !cache.follows(element.window)) return std::nullopt;
    return generation;
}

ClientTable X11Accessibility::read(const std::vector<AccessElement>& elements, const Needs& needs, Deadline deadline,
                                   bool fresh, bool afterFrames, std::map<xcb_window_t, arvelo::Rect>* unapplied) {
    std::vector<xcb_window_t> windows;
    for (const AccessElement& e : elements)
        if (e.kind != AccessElementKind::application) windows.push_back(e.window);
    // Every read of a window includes its state. The cache forgets a window on its
    // DestroyNotify, so a window that was destroyed is asked of the server again and reads as
    // gone (-25202), even when everything else asked for is kept.
    const unsigned windowFacts = needs.windowFacts | (windows.empty() ? 0 : fact::kState);
    // A window just written is read once the window manager has applied the write.
    if (afterFrames) {
        auto late = writes_.await(windows, needs.everyClient, deadline);
        if (unapplied) *unapplied = std::move(late);
    }
    if (needs.everyClient) return ClientTable::read(*connection_, needs.rootFacts, windowFacts, deadline);
    return ClientTable::readSome(*connection_, needs.rootFacts, windows, windowFacts, deadline, fresh);
}

AccessResult X11Accessibility::copyAttributeValue(const AccessElement& element, std::string_view attribute,
                                                  double timeout) {
    const ClientTable table = read({element}, needsOf(element, attribute), Deadline::in(timeout));
    return answer(table, element, attribute, context());
}

std::vector<AccessResult> X11Accessibility::copyMultipleAttributeValues(const AccessElement& element,
                                                                        const std::vector<std::string>& attributes,
                                                                        double timeout) {
    return copyAttributeValues({element}, attributes, timeout).front();
}

std::vector<std::vector<AccessResult>> X11Accessibility::copyAttributeValues(const std::vector<AccessElement>& elements,
                                                                             const std::vector<std::string>& attributes,
                                                                             double timeout) {
    // One picture of the desktop with everything any of the answers needs.
    Needs needs;
    for (const AccessElement& element : elements)
        for (const std::string& attribute : attributes) needs |= needsOf(element, attribute);
    const ClientTable table = read(elements, needs, Deadline::in(timeout));
    std::vector<std::vector<AccessResult>> results;
    results.reserve(elements.size());
    for (const AccessElement& element : elements) {
        auto& row = results.emplace_back();
        row.reserve(attributes.size());
        for (const std::string& attribute : attributes) row.push_back(answer(table, element, attribute, context()));
    }
    return results;
}

std::optional<arvelo::Size> X11Accessibility::fittedSize(const AccessElement& element, arvelo::Size size,
                                                         double timeout) {
    const ClientTable table = read({element}, {fact::kGeometry | fact::kHints, 0, false}, Deadline::in(timeout));
    if (validate(table, element, context()) != AccessError::success || element.kind != AccessElementKind::window)
        return std::nullopt;
    const WindowFacts& facts = *table.find(element.window);
    if (!facts.normalHints) return size;
    // The hints speak of the client: the frame's decorations come off first and go on again
    // after, and a client-side-decorated window's shadow the other way round.
    const FrameExtents& e = facts.extents;
    const FrameExtents& s = facts.shadow;
    const std::int64_t decorationWidth = std::int64_t(e.left) + e.right - std::int64_t(s.left) - s.right;
    const std::int64_t decorationHeight = std::int64_t(e.top) + e.bottom - std::int64_t(s.top) - s.bottom;
    // A size smaller than the decorations asks for the least the client takes.
    const ClientSize asked{std::max<std::int64_t>(1, std::llround(size.width) - decorationWidth),
                           std::max<std::int64_t>(1, std::llround(size.height) - decorationHeight)};
    const ClientSize fitted = fitClientSize(*facts.normalHints, asked);
    if (fitted == asked) return size;
    return arvelo::Size{double(fitted.width + decorationWidth), double(fitted.height + decorationHeight)};
}

AccessSettable X11Accessibility::isAttributeSettable(const AccessElement& element, std::string_view attribute,
                                                     double timeout) {
    const ClientTable table = read({element}, needsOfSettable(element, attribute), Deadline::in(timeout));
    return settable(table, element, attribute, context());
}

std::vector<AccessSettable> X11Accessibility::areAttributesSettable(const std::vector<AccessElement>& elements,
                                                                    std::string_view attribute, double timeout) {
    // One picture of the desktop with what every answer needs.
    Needs needs;
    for (const AccessElement& element : elements) needs |= needsOfSettable(element, attribute);
    const ClientTable table = read(elements, needs, Deadline::in(timeout));
    std::vector<AccessSettable> answers;
    answers.reserve(elements.size());
    for (const AccessElement& element : elements) answers.push_back(settable(table, element, attribute, context()));
    return answers;
}

AccessError X11Accessibility::setAttributeValue(const AccessElement& element, std::string_view attribute,
                                                const AccessValue& value, double timeout) {
    return setAttributeValues({element}, attribute, {value}, timeout).front();
}

std::vector<AccessError> X11Accessibility::setAttributeValues(const std::vector<AccessElement>& elements,
                                                              std::string_view attribute,
                                                              const std::vector<AccessValue>& values, double timeout) {
    const Deadline deadline = Deadline::in(timeout);
    // The process is ending and its last put-back has the windows (PutBackAtExit): nothing
    // moves them again.
    if (windowWritesHalted()) return std::vector<AccessError>(elements.size(), AccessError::cannotComplete);
    std::vector<AccessError> errors(elements.size(), AccessError::success);
    if (elements.empty()) return errors;
    connection_->cache().touch();
    // One read of every window. A frame write first waits for the answer to the window's last
    // frame request (it starts from where the window stands). A state write (minimise, show,
    // full screen, activate) does not: the window manager takes requests in the order they
    // come, so a minimise sent right after a move is applied after it, and a move the manager
    // answers late or not at all (a park it keeps as it was) would hold every minimise of an
    // apply until the settle bound ran out.
    const bool frame = attribute == ax::kPosition || attribute == ax::kSize;
    // A request the manager has not applied yet is not in what the read shows: a frame write
    // starts from the frame it asked for, or it would send the window back where it stood.
    std::map<xcb_window_t, arvelo::Rect> unapplied;
    const ClientTable table =
        read(elements, {fact::kState | fact::kGeometry | fact::kHints | fact::kAttributes, rootfact::kActive, false},
             deadline, true, frame, &unapplied);
    std::vector<std::unique_ptr<WindowManagerTransaction>> transactions(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto late = unapplied.find(elements[i].window);
        errors[i] = prepareWrite(table, elements[i], attribute, values[i], deadline,
                                 late != unapplied.end() ? std::optional(late->second) : std::nullopt, transactions[i]);
    }
    // Every request goes out before any answer is waited for, and the answers are waited for
    // within one settle bound: many windows cost one wait, not one each.
    connection_->flush();
    const Deadline bound = deadline.earlier(Deadline::in(WindowManagerTransaction::kSettleBound));
    std::vector<AccessElement> unconfirmedRestores;
    std::vector<EdgeTileWrite> edgeTiles;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!transactions[i]) continue;
        const bool confirmed = transactions[i]->commit(bound);
        if (auto pending = transactions[i]->takePendingFrame()) writes_.add(elements[i].window, std::move(*pending));
        if (!confirmed && attribute == ax::kMinimized && values[i].boolean() == false)
            unconfirmedRestores.push_back(elements[i]);
        if (confirmed && transactions[i]->clearedAxis() != XCB_ATOM_NONE && transactions[i]->frameAsked())
            edgeTiles.push_back({elements[i], transactions[i]->clearedAxis(), *transactions[i]->frameAsked()});
    }
    restoreAgainIfLost(unconfirmedRestores, deadline);
    releaseKeptTiles(edgeTiles, deadline);
    if (connection_->broken())
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (transactions[i]) errors[i] = AccessError::cannotComplete;
    return errors;
}

AccessError X11Accessibility::prepareWrite(const ClientTable& table, const AccessElement& element,
                                           std::string_view attribute, const AccessValue& value, Deadline deadline,
                                           const std::optional<arvelo::Rect>& unapplied,
                                           std::unique_ptr<WindowManagerTransaction>& prepared) {
    if (const AccessError error = validate(table, element, context()); error != AccessError::success) return error;
    if (element.kind != AccessElementKind::window) return AccessError::attributeUnsupported;
    const WindowFacts& facts = *table.find(element.window);
    const xcb_ewmh_connection_t& e = *connection_->ewmh();

    auto transaction = std::make_unique<WindowManagerTransaction>(*connection_, facts);
    if (attribute == ax::kPosition || attribute == ax::kSize) {
        const bool position = attribute == ax::kPosition;
        const auto point = value.point();
        const auto size = value.size();
        if (position ? !point : !size) return AccessError::illegalArgument;
        if (!(position ? positionSettable(facts, e) : sizeSettable(facts, e))) return AccessError::attributeUnsupported;
        const auto current = unapplied ? unapplied : facts.frame();
        if (!current) return AccessError::cannotComplete;
        // The whole frame goes in one request: the new origin with the current size, or the
        // current origin with the new size.
        const arvelo::Rect target = position ? arvelo::Rect(point->x, point->y, current->width, current->height)
                                             : arvelo::Rect(current->x, current->y, size->width, size->height);
        // A window whose own size rules make it larger than the screens whatever it is asked
        // (a minimum of 32767) is not asked at all: the manager would grow it past the screens.
        const arvelo::Rect bounds = WindowManagerTransaction::screensBounds(*connection_);
        if (outgrows(facts, boundedFrame(target, bounds), bounds)) return AccessError::illegalArgument;
        const auto manager = manager_.facts(deadline);
        // A manager that lists nothing (or does not answer) is asked the EWMH way.
        const bool moveResize =
            !manager.answered || manager.supported.empty() || manager.supports(e._NET_MOVERESIZE_WINDOW);
        transaction->unmaximise();
        transaction->setFrame(target, moveResize);
    } else {
        const auto flag = value.boolean();
        if (attribute == ax::kMinimized && flag) {
            transaction->setMinimised(*flag);
        } else if (attribute == ax::kFullScreen && flag) {
            transaction->setFullScreen(*flag);
        } else if ((attribute == ax::kMain || attribute == ax::kFocused) && flag) {
            if (*flag) transaction->activate(table.root.active == element.window);
        } else {
            const bool known =
                settable(table, element, attribute, context()).error != AccessError::attributeUnsupported;
            return known ? AccessError::illegalArgument : AccessError::attributeUnsupported;
        }
    }
    prepared = std::move(transaction);
    return AccessError::success;
}

// A restore is a map request, and one that reaches the window manager while it is still
// iconifying the window (the window still mapped) changes nothing: the manager then unmaps it
// and it stays minimised. Once the window is unmapped, the same request restores it.
void X11Accessibility::restoreAgainIfLost(const std::vector<AccessElement>& elements, Deadline deadline) {
    if (elements.empty()) return;
    const ClientTable table = read(elements, {fact::kState | fact::kAttributes, 0, false}, deadline, true);
    std::vector<std::unique_ptr<WindowManagerTransaction>> transactions;
    for (const AccessElement& element : elements) {
        const WindowFacts* facts = table.find(element.window);
        if (!facts || !facts->hasState(connection_->ewmh()->_NET_WM_STATE_HIDDEN) ||
            facts->mapState != XCB_MAP_STATE_UNMAPPED)
            continue;
        transactions.push_back(std::make_unique<WindowManagerTransaction>(*connection_, *facts));
        transactions.back()->setMinimised(false);
    }
    if (transactions.empty()) return;
    connection_->flush();
    const Deadline bound = deadline.earlier(Deadline::in(WindowManagerTransaction::kSettleBound));
    for (const auto& transaction : transactions) transaction->commit(bound);
}

// metacity answers every request to take a window out of its edge tile (the state's removal,
// a move or a resize, a maximise and back, full screen and back, minimising and back) by tiling
// it again, and lets the tile go only when the window is withdrawn. A window that still has the
// one maximised state whose removal the manager has just answered is therefore unmapped and at
// once mapped again, as its client does when it withdraws a window and shows it again: the
// manager lets it go and takes it anew, a new window without the tile, and the frame is asked
// for again. The client sees what it sees when a manager iconifies the window and restores it.
// Managers that clear the state when asked (all the others) never come here.
void X11Accessibility::releaseKeptTiles(const std::vector<EdgeTileWrite>& writes, Deadline deadline) {
    if (writes.empty()) return;
    std::vector<AccessElement> elements;
    for (const EdgeTileWrite& write : writes) elements.push_back(write.element);
    const ClientTable now = read(elements, {fact::kState | fact::kAttributes, 0, false}, deadline, true, false);
    const xcb_atom_t wmState = connection_->atom(Atom::WmState);
    std::vector<const EdgeTileWrite*> kept;
    std::vector<std::unique_ptr<Connection::PropertyWatch>> watches;
    for (const EdgeTileWrite& write : writes) {
        if (validate(now, write.element, context()) != AccessError::success) continue;
        const WindowFacts& facts = *now.find(write.element.window);
        if (!facts.hasState(write.axis) || facts.mapState != XCB_MAP_STATE_VIEWABLE) continue;
        // Watching before the requests go out, so neither answer can be missed.
        watches.push_back(std::make_unique<Connection::PropertyWatch>(*connection_, write.element.window, wmState));
        xcb_unmap_window(connection_->xcb(), write.element.window);
        xcb_map_window(connection_->xcb(), write.element.window);
        kept.push_back(&write);
    }
    if (kept.empty()) return;
    connection_->flush();
    // The manager writes WM_STATE as it lets the window go (withdrawn) and again once it has
    // framed it anew (normal).
    const Deadline bound = deadline.earlier(Deadline::in(WindowManagerTransaction::kSettleBound));
    for (const auto& watch : watches) watch->waitForCount(2, bound);
    elements.clear();
    for (const EdgeTileWrite* write : kept) elements.push_back(write->element);
    const ClientTable table = read(
        elements, {fact::kState | fact::kGeometry | fact::kHints | fact::kAttributes, 0, false}, deadline, true, false);
    const xcb_ewmh_connection_t& e = *connection_->ewmh();
    const auto manager = manager_.facts(deadline);
    const bool moveResize =
        !manager.answered || manager.supported.empty() || manager.supports(e._NET_MOVERESIZE_WINDOW);
    std::vector<std::pair<xcb_window_t, std::unique_ptr<WindowManagerTransaction>>> transactions;
    for (const EdgeTileWrite* write : kept) {
        if (validate(table, write->element, context()) != AccessError::success) continue;
        const WindowFacts& facts = *table.find(write->element.window);
        // Not taken again in time: the next write finds where the manager put it.
        if (facts.mapState != XCB_MAP_STATE_VIEWABLE || !facts.frame()) continue;
        auto transaction = std::make_unique<WindowManagerTransaction>(*connection_, facts);
        transaction->unmaximise();
        transaction->setFrame(write->frame, moveResize);
        transactions.emplace_back(write->element.window, std::move(transaction));
    }
    connection_->flush();
    for (auto& [window, transaction] : transactions) {
        transaction->commit(bound);
        if (auto pending = transaction->takePendingFrame()) writes_.add(window, std::move(*pending));
    }
}

AccessError X11Accessibility::performAction(const AccessElement& element, std::string_view action, double timeout) {
    const Deadline deadline = Deadline::in(timeout);
    connection_->cache().touch();
    const ClientTable table = read({element}, {fact::kState | fact::kHints, 0, false}, deadline, true);
    if (const AccessError error = validate(table, element, context()); error != AccessError::success) return error;
    if (element.kind == AccessElementKind::window && action == ax::kRaiseAction) {
        WindowManagerTransaction transaction(*connection_, *table.find(element.window));
        transaction.raise();
        transaction.commit(deadline);
    } else if (element.kind == AccessElementKind::closeButton && action == ax::kPressAction) {
        // The application decides whether it closes; there is nothing to wait for.
        WindowManagerTransaction transaction(*connection_, *table.find(element.window));
        transaction.close();
        connection_->flush();
    } else {
        return AccessError::actionUnsupported;
    }
    return connection_->broken() ? AccessError::cannotComplete : AccessError::success;
}

AccessResult X11Accessibility::elementAtPosition(const AccessElement& application, arvelo::Point point,
                                                 double timeout) {
    writes_.await({}, true, Deadline::in(timeout));
    const ClientTable table = ClientTable::read(*connection_, rootfact::kStacking, fact::kGeometry | fact::kAttributes,
                                                Deadline::in(timeout));
    if (const AccessError error = validate(table, application, context()); error != AccessError::success)
        return {error, {}};
    for (std::size_t i : table.clientsOf(application.pid)) {
        const WindowFacts& facts = table.clients[i];
        const auto frame = facts.frame();
        if (facts.mapState == XCB_MAP_STATE_VIEWABLE && frame && frame->contains(point))
            return {AccessError::success, AccessElement::windowOf(application.pid, facts.window)};
    }
    return {AccessError::noValue, {}};
}

std::uint32_t X11Accessibility::windowNumber(const AccessElement& element) {
    return element.kind == AccessElementKind::application ? 0 : element.window;
}

AccessObserverResult X11Accessibility::createObserver(std::int32_t pid) {
    const ClientTable table = ClientTable::read(*connection_, 0, 0, Deadline::in(kTrustTimeout));
    if (const AccessError error = validate(table, AccessElement::application(pid), context());
        error != AccessError::success)
        return {AccessError::invalidUIElement, nullptr};
    return {AccessError::success, std::make_unique<X11Observer>(connection_, events_, pid)};
}

}  // namespace platform::x11
