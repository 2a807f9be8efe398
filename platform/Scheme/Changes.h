// How an entity changes. A write that changes nothing tells nobody; any other changes the data first and then
// has the reactors hear of it. A hook may drop the last handle to the entity, so nothing here touches it after
// a notification unless it holds one itself.
#pragma once

#include <Kiv/Entity.h>
#include <Kiv/Map.h>
#include <Kiv/Value.h>
#include <Scheme/Table.h>

#include <cfloat>
#include <new>
#include <vector>

namespace Kiv::Scheme {

/// Stands for the hook of an object that has no reactors.
struct Silent {};

inline void notify(PtrInterface const&, Silent, auto const&...) {}

template <class Reactor>
void notify(Entity const& entity, void (Reactor::*hook)()) {
  if (entity.notifieeList().empty()) return;
  auto const call = [](Entity::NotifieeConst& reactor, void const* argument) {
    (static_cast<Reactor&>(reactor).**static_cast<decltype(hook) const*>(argument))();
  };
  entity.kivNotify(Reactor::kivDepth, call, &hook);
}

template <class Reactor, class KeyParam, class Key>
void notify(Entity const& entity, void (Reactor::*hook)(KeyParam), Key const& key) {
  if (entity.notifieeList().empty()) return;
  std::pair<decltype(hook), Key const&> const change(hook, key);
  auto const call = [](Entity::NotifieeConst& reactor, void const* argument) {
    auto const& [keyedHook, changedKey] = *static_cast<decltype(change)*>(argument);
    (static_cast<Reactor&>(reactor).*keyedHook)(changedKey);
  };
  entity.kivNotify(Reactor::kivDepth, call, &change);
}

/// The setter of a single value. As NaN equals nothing, it always notifies. A value that its type can check is
/// checked first, in case it was made past the checks of its constructors: no receiver would take it.
template <class Owner, class T, class V, class Hook>
void assign(Owner const& owner, T& field, V&& value, Hook hook) {
  checkValue(static_cast<T const&>(value));
  if constexpr (std::is_floating_point_v<T> && FLT_EVAL_METHOD != 0) {
    // The x87 may keep more digits of a computed value than the field can, until it is stored in memory.
    T const volatile rounded = value;
    if (field == rounded) return;
  } else if (field == value) {
    return;
  }
  field = std::forward<V>(value);
  notify(owner, hook);
}

/// A child that leaves its parent leaves its parent's connections too, at once and on this thread. Whoever still
/// holds it may then drop it on any thread, and the peer's records under its old id reach nothing.
/// Without memory to walk the entities below it, it stays until it dies, as a removal must not fail for want of it.
inline void leave(Entity& child) {
  child.parentIs(nullptr);
  try {
    child.kivNboAttrLogSaDelAsChild();
  } catch (std::bad_alloc const&) {
  }
}

/// One collection of one owner, with the owner's operation that tells the reactors of a key.
template <class Owner, class Map>
class Members {
 public:
  using Key = typename Map::Key;
  using Member = typename Map::MemberType;
  using Result = typename Map::Result;

  Members(Owner& owner, Map& map, void (Owner::*notifier)(Param<Key>))
      : owner_(owner), map_(map), notifier_(notifier) {}

  /// Stores a new entry, in place of one with the same key, and tells nobody. A key or a value that no receiver
  /// would take, as `assign` checks it, changes nothing.
  Ptr<Member> insert(Key const& key, Result const& value) const {
    check(key, value);
    return put(key, value);
  }

  void store(Key const& key, Result const& value) const {
    check(key, value);
    Ptr<Member> member = map_.find(key);
    if (!member) {
      member = put(key, value);
    } else if (member->value() == value) {
      return;
    } else {
      member->valueIs(value);
    }
    tell(*member);
  }

  /// Makes and stores a child, in place of one with the same key, and tells nobody.
  template <class... Args>
  Ptr<Member> newChild(AttributeId id, Args const&... args) const {
    (checkValue(args), ...);
    Ptr<Member> child = allocate<Member>(args...);
    child->parentAttrIdIs(id);
    Ptr<Member> const displaced = map_.insert(*child);
    child->parentIs(&owner_);
    if (displaced) leave(*displaced);
    return child;
  }

  template <class... Args>
  Ptr<Member> childIs(AttributeId id, Key const& key, Args const&... args) const {
    if (Member* const existing = map_.find(key)) return existing;
    Ptr<Member> child = newChild(id, key, args...);
    tell(*child);
    return child;
  }

  Result remove(Key const& key) const { return take(map_.find(key)); }

  Result remove(typename Map::Iterator const& it) const { return take(map_.holds(it) ? it.member() : nullptr); }

  /// One at a time and in order. A member that a hook adds with a greater key goes too.
  ///
  /// Removed children die only once all their removals have been told, the last first: an allocator that reuses
  /// freed memory last-in first-out then hands it out in order again, and a tree built anew in order lies in order.
  /// Without that, a tree of 100,000 neighbors made after another was dropped takes several times as long. A child
  /// that a hook removes itself, or one beyond those present at the start, dies at once, and so do all of them if
  /// there is no memory to keep them in: this runs when an entity dies, and must not throw for want of it.
  void removeAll() const {
    Handle const keepAlive(&owner_);
    std::vector<Ptr<Member>> removed;
    ScopeExit const releaseLastFirst([&] {
      while (!removed.empty()) removed.pop_back();
    });
    if constexpr (Map::holdsChildren) {
      try {
        removed.reserve(map_.size());
      } catch (std::bad_alloc const&) {
      }
    }
    for (auto it = map_.begin(); it; ++it) {
      if (removed.size() < removed.capacity()) removed.push_back(it.member());
      remove(it);
    }
  }

 private:
  static void check(Key const& key, Result const& value) {
    checkValue(key);
    checkValue(value);
  }

  Ptr<Member> put(Key const& key, Result const& value) const {
    Ptr<Member> member = allocate<Member>(key, value);
    map_.insert(*member);
    return member;
  }

  void tell(Member const& member) const { (owner_.*notifier_)(member.kivKey()); }

  Result take(Ptr<Member> const& member) const {
    if (member) {
      map_.erase(*member);
      if constexpr (Map::holdsChildren) leave(*member);
      tell(*member);
    }
    return Map::resultOf(member.get());
  }

  Owner& owner_;
  Map& map_;
  void (Owner::*notifier_)(Param<Key>);
};

/// Makes a single child under `parent` without storing it.
template <class Child, class Key>
Ptr<Child> newChild(Entity& parent, AttributeId id, [[maybe_unused]] Key const& key) {
  Ptr<Child> child;
  if constexpr (std::is_same_v<Key, NoKey>) {
    child = allocate<Child>();
  } else {
    checkValue(key);
    child = allocate<Child>(key);
  }
  child->parentAttrIdIs(id);
  child->parentIs(&parent);
  return child;
}

/// Puts `child`, which may be none, in the place of the present one, and returns that.
template <class Child, class Hook>
Ptr<Child> replaceChild(Entity& parent, Ptr<Child>& field, Ptr<Child> const& child, Hook hook) {
  Ptr<Child> old = std::exchange(field, child);
  if (old) leave(*old);
  if (old || child) notify(parent, hook);
  return old;
}

/// The single child of that key: the present one, or a new one in its place.
template <class Child, class Key, class Hook>
Ptr<Child> childIs(Entity& parent, Ptr<Child>& field, AttributeId id, Key const& key, Hook hook) {
  if constexpr (std::is_same_v<Key, NoKey>) {
    if (field) return field;
  } else {
    if (field && field->kivKey() == key) return field;
  }
  Ptr<Child> child = newChild<Child>(parent, id, key);
  replaceChild(parent, field, child, hook);
  return child;
}

}  // namespace Kiv::Scheme
