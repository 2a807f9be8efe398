/*
 * Keeps the bond between a reactor and its entity, and calls the reactors when the entity changes.
 * Being bound puts a reactor in the entity's ring; being registered and active only decides
 * whether a visit calls it. Each running visit is chained from the list, so that removals made by
 * a hook can correct the visits under way, nested ones included.
 */
#include <Kiv/Entity.h>
#include <Kiv/Notifiee.h>

namespace Kiv {

using Reactor = PtrInterface::NotifieeConst;

Reactor::~NotifieeConst() { bind(nullptr); }

void Reactor::notifierIs(Ptr<PtrInterface const> const& object) {
  auto* const entity = dynamic_cast<Entity*>(object.object());
  bind(entity && kivAccepts(*entity) ? entity : nullptr);
}

void Reactor::bind(Entity* entity) {
  if (entity == notifier_) return;
  Entity* const old = std::exchange(notifier_, entity);
  if (old) old->notifieeList().deleteMember(*this);
  if (entity) entity->notifieeList().newMember(*this);
  if (weak_) return;
  if (entity) entity->referencesInc();
  // Comes last, because it may destroy the old entity, and by then the reactor is fully bound to
  // the new one.
  if (old) old->referencesDec();
}

void Reactor::isRegisteredNotifieeIs(bool registered) {
  // Made while switched off, the choice stands over the registration that switching off put aside.
  if (!hasNotificationActive()) registeredWhenInactive_ = false;
  // Only a change from unregistered to registered moves the reactor; a repeated call keeps its
  // place.
  if (std::exchange(registered_, registered) || !registered || !notifier_) return;
  // Reactors are called in the order of their registration.
  notifier_->notifieeList().deleteMember(*this);
  notifier_->notifieeList().newMember(*this);
}

void Reactor::hasNotificationActiveIs(bool active) {
  if (active == hasNotificationActive()) return;
  PtrInterface::hasNotificationActiveIs(active);
  if (!active) {
    registeredWhenInactive_ = std::exchange(registered_, false);
  } else if (std::exchange(registeredWhenInactive_, false)) {
    // This counts as a new registration, so the reactor goes to the back of its group.
    isRegisteredNotifieeIs(true);
  }
}

void Reactor::isWeakReferenceIs(bool weak) {
  if (std::exchange(weak_, weak) == weak || !notifier_) return;
  weak ? notifier_->referencesDec() : notifier_->referencesInc();
}

/// The reactors that a visit has yet to reach: from `next` to `last`, or none.
struct NotifieeList::Visit {
  Reactor* next;
  Reactor* last;
  Visit* outer;

  void step() { next = next == last ? nullptr : next->next_; }
};

void NotifieeList::doVisit(U8 depth, Visitor visitor, void const* argument) {
  if (empty()) return;
  auto const stillBound = [this](Reactor const* wanted) {
    // Compares addresses only, since `wanted` may already be destroyed.
    Reactor const* reactor = head_;
    while (reactor && reactor != wanted) reactor = after(*reactor);
    return reactor != nullptr;
  };
  // The end is fixed at the start: with A, B, C in the ring, a D that A's hook appends lies beyond
  // `last` and is not reached.
  Visit visit{head_, head_->previous_, innermostVisit_};
  innermostVisit_ = &visit;
  FirstError error;
  while (Reactor* const reactor = visit.next) {
    // Steps on before the call, as the hook may destroy this reactor and its `next_`.
    visit.step();
    if (!reactor->registered_ || !reactor->hasNotificationActive() || reactor->depth_ < depth) continue;
    Handle const keepAlive(reactor->diesWithLastHandle() ? reactor : nullptr);
    try {
      visitor(*reactor, argument);
    } catch (...) {
      error.keep();
      // A reactor that has an owner instead of handles may have been destroyed in its hook.
      if (keepAlive || stillBound(reactor)) error.attempt([&] { reactor->onNotificationException(); });
    }
  }
  // The visit lives on this stack frame, so it must leave the chain before anything is rethrown.
  innermostVisit_ = visit.outer;
  error.rethrow();
}

void NotifieeList::newMember(Reactor& reactor) {
  if (empty()) {
    head_ = reactor.next_ = reactor.previous_ = &reactor;
    return;
  }
  Reactor* firstBehind = reactor.feedsStream_ ? head_ : nullptr;
  while (firstBehind && firstBehind->feedsStream_) firstBehind = after(*firstBehind);

  // Without a `firstBehind` the reactor goes before the head, which in a ring is the tail. With
  // S1, A in the ring, a stream reactor S2 gives S1, S2, A.
  reactor.next_ = firstBehind ? firstBehind : head_;
  reactor.previous_ = std::exchange(reactor.next_->previous_, &reactor);
  reactor.previous_->next_ = &reactor;
  if (firstBehind == head_) head_ = &reactor;
}

void NotifieeList::deleteMember(Reactor& reactor) {
  for (Visit* visit = innermostVisit_; visit; visit = visit->outer) {
    // Must precede the change of `last`: if the reactor is both, `step` ends the visit, whereas
    // with `last` already moved back it would go round to the head.
    if (visit->next == &reactor) visit->step();
    if (visit->last == &reactor) visit->last = reactor.previous_;
  }
  if (head_ == &reactor) head_ = after(reactor);
  reactor.previous_->next_ = reactor.next_;
  reactor.next_->previous_ = reactor.previous_;
}

void NotifieeList::deleteAll() {
  while (Reactor* const reactor = head_) {
    deleteMember(*reactor);
    // No count is given back to the dying entity, and the reactor's own destructor then finds
    // nothing to unbind.
    reactor->notifier_ = nullptr;
    reactor->kivOnUnbound();
  }
}

}  // namespace Kiv
