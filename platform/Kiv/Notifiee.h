// Reactors: objects that hear of each change of one entity, synchronously and after the change is made.
// Derive from the entity's own `Notifiee` or `NotifieeConst` and override the hooks of interest:
//
//   struct Watcher : Routing::Bgp::PeerConfig::Notifiee {
//     void onWeight() override { std::cout << notifier()->weight() << '\n'; }
//   };
//   Watcher watcher;
//   watcher.observe(neighbor);
//
// A hook may change the entity, attach or detach reactors, drop the last handle to either, or throw. The other
// reactors hear of the change all the same, and the first exception then reaches whoever made it.
#pragma once

#include <Kiv/NboAttrLog/Flags.h>
#include <Kiv/Ptr.h>

#pragma GCC visibility push(default)
namespace Kiv {

class Entity;

class PtrInterface::NotifieeConst : public PtrInterface {
 public:
  using Kiv_BitSet = Kiv::Kiv_BitSet;

  /// How many entity classes deep the hooks of this reactor class reach.
  static constexpr U8 kivDepth = 0;

  KIV_TRACK_ALLOCATIONS

  ~NotifieeConst() override;

  /// Binds and registers in one step.
  void observe(Ptr<PtrInterface const> const& entity) {
    isRegisteredNotifieeIs(true);
    notifierIs(entity);
  }

  /// Binds the reactor. An empty handle, or an object of another type than its own entity's, unbinds it.
  void notifierIs(Ptr<PtrInterface const> const& entity);
  Entity* kivNotifierEntity() const { return notifier_; }

  /// A reactor hears of changes while it is bound, registered and active.
  bool isRegisteredNotifiee() const { return registered_; }
  void isRegisteredNotifieeIs(bool registered);

  /// Switching off takes the registration away; switching on gives it back, unless the reactor was registered or
  /// unregistered meanwhile: that choice stands.
  void hasNotificationActiveIs(bool active) override;

  /// A weak reactor does not keep its entity alive, and is unbound when that dies.
  bool isWeakReference() const { return weak_; }
  void isWeakReferenceIs(bool weak);

  /// The object that reacts: this one, or the stream adapter that it listens for.
  virtual PtrInterface* kivReactor() const { return const_cast<NotifieeConst*>(this); }

  /// One of this reactor's hooks has thrown.
  virtual void onNotificationException() {}

  /// The entity's last handle has gone, so only a weak reactor hears this.
  virtual void onZeroReferences() {}

 protected:
  NotifieeConst() { PtrInterface::hasNotificationActiveIs(true); }

  /// Where every hook that is not overridden ends. `key` is null unless a member changed.
  virtual void kivOnAttribute(AttributeId, [[maybe_unused]] void const* key) {}

  virtual bool kivAccepts(Entity const&) const { return true; }

  /// The entity is dead. Unlike a hook, this also reaches a reactor that is not listening.
  virtual void kivOnUnbound() {}

  U8 depth_ = kivDepth;

  /// Stream reactors run first, so that a change is on its way before a hook can make the next.
  bool feedsStream_ = false;

 private:
  friend class NotifieeList;

  void bind(Entity* entity);

  bool registered_ = false;
  bool registeredWhenInactive_ = false;
  bool weak_ = false;
  Entity* notifier_ = nullptr;
  NotifieeConst* previous_ = nullptr;
  NotifieeConst* next_ = nullptr;
};

/// All reactors bound to an entity, whether listening or not: those of streams first, then the others in the
/// order of their registration.
class NotifieeList {
 public:
  using Reactor = PtrInterface::NotifieeConst;
  using Visitor = void (*)(Reactor& reactor, void const* argument);

  bool empty() const { return !head_; }

  /// Calls `visitor` for each listening reactor that has hooks of `depth`. One that joins meanwhile is not
  /// called, nor is one that has left. The caller keeps the entity alive.
  void doVisit(U8 depth, Visitor visitor, void const* argument);

  /// The first stream reactor that `matches`, or null.
  template <class Predicate>
  Reactor* findStreamReactor(Predicate matches) const {
    for (Reactor* reactor = head_; reactor && reactor->feedsStream_; reactor = after(*reactor)) {
      if (matches(*reactor)) return reactor;
    }
    return nullptr;
  }

  void newMember(Reactor& reactor);
  void deleteMember(Reactor& reactor);

  /// Unbinds every reactor of an entity that is about to be destroyed.
  void deleteAll();

 private:
  struct Visit;

  Reactor* after(Reactor const& reactor) const { return reactor.next_ == head_ ? nullptr : reactor.next_; }

  Reactor* head_ = nullptr;  ///< Of a ring.
  Visit* innermostVisit_ = nullptr;
};

}  // namespace Kiv
#pragma GCC visibility pop
